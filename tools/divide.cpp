// Divide: perft per legal root move, in generation order.
#include "board/legality.h"
#include "board/makemove.h"
#include "board/movegen.h"
#include "board/movetext.h"
#include "tools/report.h"
#include "tools/liststack.h"
#include "tools/perft.h"

namespace {
constexpr int DivideCapacity = MoveListCapacity;  // every root move of any position
}

void runDivide(Position& pos, int depth, Report& out, const std::atomic<int>* stop) {
    if (!perftDepthAllowed(depth)) return;
    PerftState state = {};
    const double start = toolClockMicros();

    delete[] state.divideEntries;
    state.divideEntries = new DivideEntry[DivideCapacity]();
    state.divideCount = 0;
    freshListStack(state);

    MoveEntry* list = state.listStack[depth].entries;
    // Depth 0 counts the position itself: no root move, a total of 1.
    const int n = depth == 0 ? 0 : generateMoves(pos, list, sideToMoveInCheck(pos));
    for (int i = 0; i < n && state.divideCount < DivideCapacity; ++i) {
        const Move m = list[i].move;
        makeMove(pos, m);
        if (!moverLeftInCheck(pos)) {
            DivideEntry& entry = state.divideEntries[state.divideCount++];
            entry.count = depth < 2 ? 1 : perftCount(pos, state.listStack, depth - 1, stop);
            moveToLongText(m, entry.text);
        }
        unmakeMove(pos, m);
    }

    const double elapsed = toolClockMicros() - start;
    if (perftStopped(stop)) {
        releaseListStack(state);
        delete[] state.divideEntries;
        state.divideEntries = nullptr;
        state.divideCount = 0;
        return;
    }

    // (No blank flag: it has no effect on an unsigned conversion.)
    u64 total = depth == 0 ? 1 : 0;
    for (int i = 0; i < state.divideCount; ++i) {
        const DivideEntry& entry = state.divideEntries[i];
        out.line("%10s : %16llu", entry.text, static_cast<unsigned long long>(entry.count));
        total += entry.count;
    }
    out.line("\n     total : %16llu", static_cast<unsigned long long>(total));
    out.elapsedLine("\nTime = ", elapsed);
    out.line("Speed = %d", perftSpeed(total, elapsed));

    releaseListStack(state);
    delete[] state.divideEntries;
    state.divideEntries = nullptr;
    state.divideCount = 0;
}
