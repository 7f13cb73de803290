#include "frontend/toolcommands.h"

#include <cstdio>
#include <cstring>

#include "frontend/output.h"

namespace {

const ToolCommand* commands = nullptr;
int commandCount = 0;

}  // namespace

void setToolCommands(const ToolCommand* table, int count) {
    commands = table;
    commandCount = count;
}

const ToolCommand* findToolCommand(const char* line) {
    for (int i = 0; i < commandCount; ++i) {
        const ToolCommand& command = commands[i];
        const size_t length = strlen(command.word);
        if (strncmp(line, command.word, length) != 0) continue;
        if (command.wholeWord && line[length] != '\0' && line[length] != ' ') continue;
        return &command;
    }
    return nullptr;
}

void writeToStandardOutput(const char* text, size_t length) { writeOutput(text, length); }
