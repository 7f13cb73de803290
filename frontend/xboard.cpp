// Placeholder until the xboard interpreter lands.
#include "frontend/xboard.h"
#include "frontend/protocol.h"

ProtocolHandler* createXboardProtocol(Engine& engine, Application& app) { return new ProtocolHandler(engine, app); }
