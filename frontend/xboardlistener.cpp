// Search output for the xboard interpreter: thinking lines, the move line and
// what follows the end of a search (moves-left bookkeeping, the hint and the
// ponder search).
#include <cstring>

#include "board/movetext.h"
#include "frontend/output.h"
#include "frontend/xboard.h"
#include "search/engine.h"
#include "search/reset.h"

namespace {

XboardProtocol& protocolOf(SearchListener& listener) { return *static_cast<XboardProtocol*>(listener.owner); }

// xboard shows a score of 100000 + N as a mate in N moves and -100000 - N as
// being mated in N moves; other scores are centipawns.
constexpr int XboardMateBase = 100000;

int xboardScore(int score) {
    if (score > MateThreshold - 1) return XboardMateBase + (MateScore - score) / 2 + 1;
    if (score < -(MateThreshold - 1)) return -XboardMateBase - (score + MateScore) / 2;
    return score;
}

}  // namespace

void XboardListener::printThinking(int depth, const PvLine& pv, u64 nodes, double elapsedMicros) {
    if (!protocolOf(*this).postThinking) return;
    char text[PvCapacity * 6 + 1];
    pvToText(*engine, pv, text);
    const int score = xboardScore(pv.length > 0 ? pv.pairs[0].score : 0);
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

void XboardListener::onSearchEnd(int stopCode) {
    XboardProtocol& xb = protocolOf(*this);
    Engine& e = *engine;
    Application& a = *app;
    const XboardSearch kind = xb.running;
    xb.endReported = true;

    if (xb.silentEnd) {
        // The interpreter stopped this search to apply a command first.
        if (kind == XboardSearch::Ponder) xb.takeBackHintMove();
        return;
    }

    if (stopCode == StopAbort) {
        if (a.newGamePending) {
            a.newGamePending = 0;
            newGame(e);
            xb.resetGameState();
            return;
        }
        // An aborted search ends quietly: its best move was not played, and
        // a ponder search's hint move must leave the board.
        if (kind == XboardSearch::Ponder) xb.takeBackHintMove();
        if (a.infiniteSearch && !xb.analysing) a.infiniteSearch = 0;
        return;
    }

    // An analysis only shows its lines; it never moves.
    if (kind == XboardSearch::Analyse) return;

    if (stopCode == StopWhilePondering) {
        // The search has taken the hint move back.
        xb.hintOnBoard = false;
        if (a.ponderEnabled) {
            // The opponent played another move than the expected one: answer it.
            if (xb.pendingMoveSet) {
                xb.pendingMoveSet = false;
                if (playMoveText(e, xb.pendingMove)) {
                    a.ponderRequested = 0;
                    e.pondering = 0;
                    e.searching = 1;
                    e.movesToGo = a.movesLeft;
                    xb.startSearch(XboardSearch::Think);
                }
            }
        } else {
            a.ponderRequested = 0;
        }
        return;
    }

    if (e.suiteMode) return;
    // Without a best move the search played nothing: there is nothing to announce.
    if (e.position.hashKey == xb.searchStartKey) return;

    char text[8];
    moveToCoordinate(e, e.bestMove, text);
    a.expectedPonderMove = a.ponderEnabled ? e.ponderMove : NoMove;
    // Every move played counts toward the time control: book moves and
    // searches that ended on their own included.
    if (a.movesPerControl != 0) {
        if (--a.movesLeft <= 0) a.movesLeft = a.movesPerControl;
    }
    printLine("move %s", text);

    if (!a.ponderEnabled) return;
    a.ponderRequested = 0;
    if (a.expectedPonderMove == NoMove) return;
    char hint[8];
    moveToCoordinate(e, a.expectedPonderMove, hint);
    printLine("Hint: %s", hint);
    if (!e.ponderOption) return;
    if (playMoveText(e, hint)) {
        xb.hintOnBoard = true;
        a.ponderRequested = 1;
        e.pondering = 1;
        e.searching = 1;
        e.movesToGo = a.movesLeft;
        xb.startSearch(XboardSearch::Ponder);
    }
}
