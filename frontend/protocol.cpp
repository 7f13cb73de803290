#include "frontend/protocol.h"

#include <poll.h>

#include <cerrno>

#include "frontend/application.h"
#include "frontend/commandtext.h"
#include "frontend/engine.h"
#include "frontend/linereader.h"

void ProtocolHandler::attachListener(ProtocolListener& listener) {
    listener.engine = engine;
    listener.owner = this;
    listener.app = app;
    engine->searcher.listener = &listener;
}

void ProtocolHandler::searchFinished() { engine->wait(); }

void ProtocolHandler::replayWaiting() {
    std::deque<std::string> lines;
    lines.swap(waiting);
    while (!lines.empty() && !app->quit) {
        const std::string line = lines.front();
        lines.pop_front();
        if (handleCommand(line.c_str()) == 0) app->quit = true;
        if (engine->searching() && engine->stopping()) searchFinished();
        if (engine->busyWith() == EngineWork::Task) {
            while (!lines.empty() && waiting.size() < WaitingCapacity) {
                waiting.push_back(lines.front());
                lines.pop_front();
            }
        }
    }
}

void runProtocolLoop(Application& app, int inputFd, void (*afterCommand)(Application&)) {
    Engine& engine = *app.engine;
    LineReader reader(inputFd);
    while (!app.quit) {
        // A search that has ended is collected before the next command, so
        // that its answer comes first as it did.
        if (engine.searching() && engine.finished()) {
            engine.takeDoneEvent();
            app.protocol->searchFinished();
            continue;
        }
        if (char* line = reader.next()) {
            normaliseCommandLine(line);
            if (line[0] == '\0') continue;
            if (app.protocol->handleCommand(line) == 0) app.quit = true;
            // A command that stopped the search: its end is acted on before
            // the next line, as the GUI expects (bestmove after stop comes
            // before readyok).
            if (!app.quit && engine.searching() && engine.stopping()) app.protocol->searchFinished();
            if (afterCommand) afterCommand(app);
            continue;
        }
        if (reader.ended()) {
            // End of input or a read error: nothing more will come (a script
            // piping "go depth 12" has sent its last line). The handler
            // decides how a running search ends; then the program ends as
            // after quit.
            app.quit = true;
            app.protocol->endOfInput();
            break;
        }
        pollfd watched[2] = {{inputFd, POLLIN, 0}, {engine.doneFd(), POLLIN, 0}};
        const int ready = poll(watched, engine.searching() ? 2 : 1, -1);
        if (ready < 0 && errno != EINTR) {
            app.quit = true;
            app.protocol->endOfInput();
            break;
        }
        if (ready > 0 && (watched[0].revents & (POLLIN | POLLHUP | POLLERR | POLLNVAL))) reader.fill();
    }
    // A search still running answers before the program ends (quit aborts
    // it; after the end of input one with limits of its own runs them out).
    while (engine.searching()) app.protocol->searchFinished();
}
