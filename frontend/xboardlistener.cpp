// Search output for the xboard interpreter: thinking lines, the move line and
// what follows the end of a search (moves-left bookkeeping, the hint and the
// ponder search).
#include <cstdio>
#include <cstring>

#include "board/movetext.h"
#include "frontend/matescore.h"
#include "frontend/output.h"
#include "frontend/xboard.h"
#include "frontend/engine.h"
#include "search/reset.h"
#include "search/rootsearch.h"
#include "search/syzygy.h"
#include "frontend/game.h"

namespace {

XboardProtocol& protocolOf(ProtocolListener& listener) { return *static_cast<XboardProtocol*>(listener.owner); }

// xboard shows a score of 100000 + N as a mate in N moves and -100000 - N as
// being mated in N moves; other scores are centipawns.
constexpr int XboardMateBase = 100000;

int xboardScore(int score) {
    if (!isMateScore(score)) return score;
    return (score > 0 ? XboardMateBase : -XboardMateBase) + mateInMoves(score);
}

}  // namespace

void XboardListener::printThinking(int depth, const PvLine& pv, u64 nodes, double elapsedMicros) {
    if (!protocolOf(*this).postThinking.load(std::memory_order_relaxed)) return;
    char text[PvCapacity * 6 + 1];
    pvToText(pv, castle, text);
    const int score = xboardScore(reportedRootScore(engine->searcher, pv.length > 0 ? pv.pairs[0].score : 0));
    const int centiseconds = int(elapsedMicros * 0.0001);
    std::lock_guard<std::mutex> lock(lineMutex);
    if (silenced) return;
    snprintf(lastLine, sizeof lastLine, "%d %d %d %llu %s", depth, score, centiseconds,
             static_cast<unsigned long long>(nodes), text);
    if (expectedText[0] != '\0') {
        // The score stays the engine's: the root is the engine's move after the expected one.
        printLine("%d %d %d %llu %s%s%s", depth, score, centiseconds, static_cast<unsigned long long>(nodes),
                  expectedText, text[0] ? " " : "", text);
    } else {
        printLine("%s", lastLine);
    }
    linePrintedSinceHit = true;
}

void XboardListener::searchStarting(const char* expected) {
    std::lock_guard<std::mutex> lock(lineMutex);
    snprintf(expectedText, sizeof expectedText, "%s", expected);
    silenced = false;
    linePrintedSinceHit = false;
    lastLine[0] = '\0';
}

void XboardListener::ponderHit() {
    std::lock_guard<std::mutex> lock(lineMutex);
    expectedText[0] = '\0';
    linePrintedSinceHit = false;
}

void XboardListener::silence() {
    std::lock_guard<std::mutex> lock(lineMutex);
    silenced = true;
}

void XboardListener::repeatLastLineAfterHit(const SearchResult& result) {
    std::lock_guard<std::mutex> lock(lineMutex);
    if (linePrintedSinceHit) return;
    if (lastLine[0] != '\0') {
        printLine("%s", lastLine);
        return;
    }
    char best[8], reply[8] = "";
    moveToCoordinate(result.best, castle, best);
    if (result.ponder != NoMove) moveToCoordinate(result.ponder, castle, reply);
    printLine("%d %d 0 %llu %s%s%s", result.completedDepth, xboardScore(result.score),
              static_cast<unsigned long long>(result.nodes), best, reply[0] ? " " : "", reply);
}

void XboardListener::onPvLine(int depth, const PvLine& pv, u64 nodes, int, int, double elapsedMicros) {
    printThinking(depth, pv, nodes, elapsedMicros);
}

void XboardListener::onMultiPvLine(int, int depth, const PvLine& pv, u64 nodes, int, int, double elapsedMicros) {
    printThinking(depth, pv, nodes, elapsedMicros);
}

void XboardListener::onNotice(const char* text) { printLine("# %s", text); }
