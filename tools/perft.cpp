#include "tools/perft.h"

#include <climits>

#include "board/legality.h"
#include "board/makemove.h"
#include "board/movegen.h"
#include "frontend/output.h"
#include "tools/liststack.h"
#include "tools/rate.h"

// Every move of the last ply is made and tested too: no bulk counting.
u64 perftCount(Position& pos, MoveList* lists, int depth) {
    MoveEntry* list = lists[depth].entries;
    const int n = generateMoves(pos, list, sideToMoveInCheck(pos));
    u64 total = 0;
    for (int i = 0; i < n; ++i) {
        const Move m = list[i].move;
        makeMove(pos, m);
        if (!moverLeftInCheck(pos)) total += depth <= 1 ? 1 : perftCount(pos, lists, depth - 1);
        unmakeMove(pos, m);
    }
    return total;
}

u64 perft(Position& pos, int depth) {
    if (!perftDepthAllowed(depth)) return 0;
    PerftState state = {};
    freshListStack(state);
    u64 count = perftCount(pos, state.listStack, depth);
    releaseListStack(state);
    return count;
}

int perftSpeed(u64 nodes, double elapsedMicros) {
    // A run too short for the clock counts as 16 ms, its resolution.
    return scaledRate(nodes, 1000000, elapsedMicros == 0 ? 16000.0 : elapsedMicros);
}

void runPerft(Position& pos, int depth) {
    if (!perftDepthAllowed(depth)) return;
    PerftState state = {};
    freshListStack(state);
    const double start = toolClockMicros();
    state.leafNodes = 0;
    state.leafNodes += perftCount(pos, state.listStack, depth);
    const double elapsed = toolClockMicros() - start;
    char time[32];
    formatElapsed(elapsed, time);
    releaseListStack(state);
    printLine("Depth %d", depth);
    printLine("Nodes = %llu", static_cast<unsigned long long>(state.leafNodes));
    printLine("Time = %s", time);
    printLine("Speed = %d", perftSpeed(state.leafNodes, elapsed));
}
