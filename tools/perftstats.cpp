// Perft with move statistics: leaf counts split into captures, en passant
// captures, promotions, castlings, checks and mates, as published next to
// perft figures for checking a move generator.
#include <climits>

#include "board/legality.h"
#include "board/makemove.h"
#include "board/movegen.h"
#include "search/elapsed.h"
#include "tools/report.h"
#include "tools/liststack.h"
#include "tools/perft.h"
#include "tools/rate.h"

namespace {

// True when the side to move has at least one legal evasion; uses list 0,
// which is free at the leaf level.
bool hasLegalEvasion(Position& pos, MoveEntry* list) {
    const int count = generateEvasions(pos, list);
    for (int i = 0; i < count; ++i) {
        const Move m = list[i].move;
        makeMove(pos, m);
        const bool legal = !moverLeftInCheck(pos);
        unmakeMove(pos, m);
        if (legal) return true;
    }
    return false;
}

void perftDetailed(Position& pos, PerftState& state, int depth) {
    MoveEntry* list = state.listStack[depth].entries;
    const int count = generateMoves(pos, list, sideToMoveInCheck(pos));
    for (int i = 0; i < count; ++i) {
        const Move m = list[i].move;
        makeMove(pos, m);
        if (!moverLeftInCheck(pos)) {
            if (depth <= 1) {
                ++state.leafNodes;
                if (moveCaptured(m) != 0) ++state.captures;
                if (isEnPassant(m)) ++state.enPassantCaptures;
                if (movePromotion(m) != 0) ++state.promotions;
                if (isCastle(m)) ++state.castles;
                if (sideToMoveInCheck(pos)) {
                    ++state.checks;
                    if (!hasLegalEvasion(pos, state.listStack[0].entries)) ++state.mates;
                }
            } else if (depth < 3 || !perftStopped(state.stop)) {
                perftDetailed(pos, state, depth - 1);
            }
        }
        unmakeMove(pos, m);
    }
}

}  // namespace

void runPerftStats(Position& pos, int depth, PerftState& state, Report& out) {
    // The recursion has no leaf level below depth 1, and the list stack holds
    // 128 lists: anything else is refused before a move is generated.
    if (depth < 1 || depth > PerftMaxDepth) return;
    freshListStack(state);
    const double start = toolClockMicros();
    state.leafNodes = state.captures = state.enPassantCaptures = 0;
    state.promotions = state.castles = state.checks = state.mates = 0;
    perftDetailed(pos, state, depth);
    const double elapsed = toolClockMicros() - start;
    char timeText[32];
    formatElapsed(elapsed, timeText);
    releaseListStack(state);
    if (perftStopped(state.stop)) return;

    // Nodes per millisecond.
    const int speed = scaledRate(state.leafNodes, 1000, elapsed == 0.0 ? 16000.0 : elapsed);

    out.line("Depth %d", depth);
    out.line("Nodes = %llu", (unsigned long long)state.leafNodes);
    out.line("Nodes captures = %llu", (unsigned long long)state.captures);
    out.line("Nodes e.p = %llu", (unsigned long long)state.enPassantCaptures);
    out.line("Nodes check = %llu", (unsigned long long)state.checks);
    out.line("Nodes mate = %llu", (unsigned long long)state.mates);
    out.line("Nodes promotion = %llu", (unsigned long long)state.promotions);
    out.line("Nodes castle = %llu", (unsigned long long)state.castles);
    out.line("Time = %s", timeText);
    out.line("Speed = %d", speed);
}
