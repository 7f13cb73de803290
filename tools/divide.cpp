// Divide: perft per legal root move, in generation order.
#include <sys/time.h>

#include "board/legality.h"
#include "board/makemove.h"
#include "board/movegen.h"
#include "board/movetext.h"
#include "frontend/output.h"
#include "search/engine.h"
#include "tools/perft.h"

namespace {
constexpr int DivideCapacity = 256;
}

void runDivide(Engine& engine, int depth) {
    if (!perftDepthAllowed(depth)) return;
    PerftState& state = engine.perft;
    Position& pos = engine.position;
    timeval start;
    gettimeofday(&start, nullptr);

    delete[] state.divideEntries;
    state.divideEntries = new DivideEntry[DivideCapacity]();
    state.divideCount = 0;
    freshListStack(state);

    MoveEntry* list = state.listStack[depth].entries;
    const int n = generateMoves(pos, list, sideToMoveInCheck(pos));
    for (int i = 0; i < n && state.divideCount < DivideCapacity; ++i) {
        const Move m = list[i].move;
        makeMove(pos, m);
        if (!moverLeftInCheck(pos)) {
            DivideEntry& entry = state.divideEntries[state.divideCount++];
            entry.count = depth < 2 ? 1 : perftCount(pos, state.listStack, depth - 1);
            moveToLongText(m, entry.text);
        }
        unmakeMove(pos, m);
    }

    timeval end;
    gettimeofday(&end, nullptr);
    double elapsed = double(end.tv_sec - start.tv_sec) * 1000000.0 + double(end.tv_usec - start.tv_usec);

    // The blank flag of "% 16llu" means nothing for an unsigned conversion;
    // "%16llu" prints the same text.
    u64 total = 0;
    for (int i = 0; i < state.divideCount; ++i) {
        const DivideEntry& entry = state.divideEntries[i];
        printLine("%10s : %16llu", entry.text, static_cast<unsigned long long>(entry.count));
        total += entry.count;
    }
    printLine("\n     total : %16llu", static_cast<unsigned long long>(total));
    char time[32];
    formatElapsed(elapsed, time);
    printLine("\nTime = %s", time);
    printLine("Speed = %d", perftSpeed(total, elapsed));

    dropListStack(state);
    delete[] state.divideEntries;
    state.divideEntries = nullptr;
    state.divideCount = 0;
}
