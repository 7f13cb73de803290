// Command interpreters. handleCommand returns 1 to go on, 0 to end the program.
// They run on the protocol thread; a search runs on the Engine's search
// thread meanwhile, and its end comes back through searchFinished.
#pragma once
#include <deque>
#include <string>

#include "board/movetext.h"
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
    // How the running search's moves are written: set when it starts, so
    // that a variant change meanwhile does not touch what it prints.
    CastleText castle = CastleText::KingStep;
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
    // The Engine's search thread has finished its work: the handler collects
    // it (Engine::wait) and alone decides what to print and what follows.
    virtual void searchFinished();

    Engine* engine;
    Application* app;
    Options options;

protected:
    // Lines that wait for the search thread while it runs a tool command
    // (perft, divide, perftd, bench): all but the few each protocol answers
    // at once. Replayed in order when the task is done; beyond the capacity
    // a line is dropped.
    static constexpr size_t WaitingCapacity = 256;
    std::deque<std::string> waiting;
    void keepForLater(const char* line) {
        if (waiting.size() < WaitingCapacity) waiting.emplace_back(line);
    }
    // Hands the waiting lines to handleCommand in order. A replayed stop's
    // search answers before the next line, as it would have; what follows a
    // replayed tool command waits for it again.
    void replayWaiting();
    // Makes `listener` the Engine's, reporting to this handler.
    void attachListener(ProtocolListener& listener);
};

// The protocol thread: reads the lines of `inputFd` and hands them to the
// Application's protocol, and hands it the end of each search, until quit or
// the end of input (a search still running then is finished first).
// `afterCommand`, when given, is called after each command line.
void runProtocolLoop(Application& app, int inputFd, void (*afterCommand)(Application&) = nullptr);
