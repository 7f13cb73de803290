#include "frontend/console.h"

#include <cstring>

#include "frontend/application.h"
#include "frontend/uci.h"
#include "frontend/xboard.h"
#include "frontend/engine.h"

void ConsoleProtocol::attach() { attachListener(listener); }

int ConsoleProtocol::handleCommand(const char* line) {
    bool uci = strcmp(line, "uci") == 0;
    if (uci || strcmp(line, "xboard") == 0) {
        Engine& e = *engine;
        Application& a = *app;
        // The Engine must not point at our listener once we are gone.
        e.searcher.listener = &e.searcher.nullListener;
        delete this;  // nothing of this object is touched below
        ProtocolHandler* next = uci ? createUciProtocol(e, a) : createXboardProtocol(e, a);
        a.protocol = next;
        next->attach();
        return next->handleCommand(uci ? "uci" : "xboard");
    }
    if (strncmp(line, "setvalue ", 9) == 0) return 1;  // accepted from some GUIs before the protocol line; no effect
    return 0;
}
