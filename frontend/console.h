// The interpreter in force before the first protocol command, and the
// listener whose lines the command-line tools show while they search.
#pragma once
#include "frontend/protocol.h"

struct PvLine;

class ConsoleListener : public ProtocolListener {
public:
    void onPvLine(int depth, const PvLine& pv, u64 nodes, int selDepth, int bound, double elapsedMicros) override;
    void onMultiPvLine(int index, int depth, const PvLine& pv, u64 nodes, int selDepth, int bound,
                       double elapsedMicros) override;
};

class ConsoleProtocol : public ProtocolHandler {
public:
    ConsoleProtocol(Engine& e, Application& a) : ProtocolHandler(e, a) {}
    void attach() override;
    // "uci" and "xboard" replace this handler (it is destroyed inside the
    // call); a "setvalue " line is ignored; any other line ends the program.
    int handleCommand(const char* line) override;

    ConsoleListener listener;
};
