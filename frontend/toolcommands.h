// Developer commands that run a tool (perft, perftd, divide, bench). The
// program fills this one table at start-up; the protocols look their lines
// up in it and decide whether the command may run now.
#pragma once
#include <atomic>
#include <cstddef>
#include <functional>

struct Engine;

// Where a command's text goes; each call is written (and flushed) whole.
using CommandOutput = std::function<void(const char* text, size_t length)>;

struct ToolCommand {
    const char* word;  // the line starts with it
    bool wholeWord;    // ... and then ends or goes on with a blank
    bool xboard;       // also an xboard command, where a blank must follow the word
    // Runs the command line on the Engine's game (on the search thread);
    // once `stop` turns non-zero it ends, printing nothing more.
    void (*run)(Engine& engine, const char* line, const CommandOutput& output, const std::atomic<int>* stop);
};

// The table the program runs with (the entries outlive the run).
void setToolCommands(const ToolCommand* table, int count);
// The first command of the table that the line names, or nullptr.
const ToolCommand* findToolCommand(const char* line);
// The protocols' writer for a tool's text: standard output, through the
// writer the protocol's own lines go through (they never interleave).
void writeToStandardOutput(const char* text, size_t length);
