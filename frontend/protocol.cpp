#include "frontend/protocol.h"

#include <cstdio>
#include <cstring>

#include "frontend/application.h"
#include "frontend/engine.h"

void ProtocolHandler::attachListener(ProtocolListener& listener) {
    listener.engine = engine;
    listener.owner = this;
    listener.app = app;
    listener.quitFlag = &app->quit;
    engine->searcher.listener = &listener;
}

void readPendingInput(ProtocolListener& listener) {
    Application& app = *listener.app;
    char* buffer = app.inputBuffer;
    if (!fgets(buffer, InputBufferSize, stdin)) {
        // End of input or a read error: nothing more will come (a script
        // piping "go depth 12" has sent its last line). The poll stops
        // looking at the input, which would be "ready" at every check; the
        // handler decides how the running search ends; then the program ends
        // as after quit.
        buffer[0] = '\0';
        app.quit = true;
        listener.engine->searcher.inputClosed = 1;
        listener.owner->endOfInput();
        return;
    }
    char* newline = strchr(buffer, '\n');
    if (newline) *newline = '\0';
    if (buffer[0] == '\0') return;
    if (listener.owner->handleCommand(buffer) == 0) app.quit = true;
}
