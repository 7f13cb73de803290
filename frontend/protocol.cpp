#include "frontend/protocol.h"

#include <cstdio>
#include <cstring>

#include "frontend/application.h"
#include "search/engine.h"

void ProtocolHandler::attachListener(ProtocolListener& listener) {
    listener.engine = engine;
    listener.owner = this;
    listener.app = app;
    listener.quitFlag = &app->quit;
    engine->listener = &listener;
}

void readPendingInput(ProtocolListener& listener) {
    Application& app = *listener.app;
    char* buffer = app.inputBuffer;
    if (!fgets(buffer, InputBufferSize, stdin)) {
        // End of input or a read error: the GUI is gone. Treat it as quit, and
        // abort a running search, otherwise the poll would find the input
        // "ready" again at every check and the search would never hear a stop.
        buffer[0] = '\0';
        app.quit = true;
        app.ponderEnabled = 0;
        Engine& engine = *listener.engine;
        if (engine.searching) engine.stopCode = StopAbort;
        return;
    }
    char* newline = strchr(buffer, '\n');
    if (newline) *newline = '\0';
    if (buffer[0] == '\0') return;
    if (listener.owner->handleCommand(buffer) == 0) app.quit = true;
}
