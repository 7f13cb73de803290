// Search output for the xboard interpreter: thinking lines, the move line and
// what follows the end of a search (moves-left bookkeeping, the hint and the
// ponder search).
#include <cstring>

#include "board/movetext.h"
#include "frontend/output.h"
#include "frontend/xboard.h"
#include "search/engine.h"
#include "search/reset.h"
#include "search/gamerecord.h"

namespace {

XboardProtocol& protocolOf(ProtocolListener& listener) { return *static_cast<XboardProtocol*>(listener.owner); }

}  // namespace

void XboardListener::printThinking(int depth, const PvLine& pv, u64 nodes, double elapsedMicros) {
    if (!protocolOf(*this).postThinking) return;
    char text[PvCapacity * 6 + 1];
    pvToText(pv, engine->chess960, text);
    const int score = pv.length > 0 ? pv.pairs[0].score : 0;
    const int centiseconds = int(elapsedMicros * 0.0001);
    printLine("%d %d %d %llu %s", depth, score, centiseconds, static_cast<unsigned long long>(nodes), text);
}

void XboardListener::onPvLine(int depth, const PvLine& pv, u64 nodes, int, int, double elapsedMicros) {
    printThinking(depth, pv, nodes, elapsedMicros);
}

void XboardListener::onMultiPvLine(int, int depth, const PvLine& pv, u64 nodes, int, int, double elapsedMicros) {
    printThinking(depth, pv, nodes, elapsedMicros);
}

void XboardListener::onInputAvailable() { readPendingInput(*this); }
