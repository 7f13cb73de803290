// Command interpreters. handleCommand returns 1 to go on, 0 to end the program.
#pragma once
#include "frontend/options.h"
#include "search/listener.h"

struct Engine;
struct Application;
class ProtocolHandler;

// A protocol's search listener: reports to the handler that owns it.
class ProtocolListener : public SearchListener {
public:
    Engine* engine = nullptr;
    ProtocolHandler* owner = nullptr;
    Application* app = nullptr;
};

class ProtocolHandler {
public:
    ProtocolHandler(Engine& e, Application& a) : engine(&e), app(&a), options(e, a) {}
    virtual ~ProtocolHandler() = default;
    virtual void attach() {}
    virtual int handleCommand(const char* /*line*/) { return 1; }
    // Standard input has ended (the program then ends as after quit). A
    // search with a limit of its own finishes and answers; the handler stops
    // the searches that only a command could end, and prints an answer it
    // still holds.
    virtual void endOfInput() {}

    Engine* engine;
    Application* app;
    Options options;

protected:
    // Makes `listener` the Engine's, reporting to this handler.
    void attachListener(ProtocolListener& listener);
};

// Reads one line into the Application's input buffer and hands it to the
// owning handler; shared by the UCI and xboard listeners.
void readPendingInput(ProtocolListener& listener);
