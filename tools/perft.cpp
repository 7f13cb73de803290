#include "tools/perft.h"

#include <sys/time.h>

#include <climits>

#include "board/legality.h"
#include "board/makemove.h"
#include "board/movegen.h"
#include "frontend/output.h"
#include "search/engine.h"

void freshListStack(PerftState& state) {
    dropListStack(state);
    state.listStack = new MoveList[PerftMaxDepth + 1]();
}

void dropListStack(PerftState& state) {
    delete[] state.listStack;
    state.listStack = nullptr;
}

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

u64 perft(Engine& engine, int depth) {
    if (!perftDepthAllowed(depth)) return 0;
    PerftState& state = engine.perft;
    if (state.listStack) return perftCount(engine.position, state.listStack, depth);
    // Called outside a tool run: hold a stack just for this count.
    freshListStack(state);
    u64 count = perftCount(engine.position, state.listStack, depth);
    dropListStack(state);
    return count;
}

int perftSpeed(u64 nodes, double elapsedMicros) {
    double speed = double(nodes * 1000000ULL) / (elapsedMicros == 0 ? 16000.0 : elapsedMicros);
    float rounded = float(speed);
    if (!(rounded < float(INT_MAX))) return INT_MAX;  // also catches NaN
    return int(rounded);
}

namespace {

double microsSince(const timeval& start) {
    timeval now;
    gettimeofday(&now, nullptr);
    return double(now.tv_sec - start.tv_sec) * 1000000.0 + double(now.tv_usec - start.tv_usec);
}

}  // namespace

void runPerft(Engine& engine, int depth) {
    if (!perftDepthAllowed(depth)) return;
    PerftState& state = engine.perft;
    freshListStack(state);
    timeval start;
    gettimeofday(&start, nullptr);
    state.leafNodes = 0;
    state.leafNodes += perftCount(engine.position, state.listStack, depth);
    double elapsed = microsSince(start);
    char time[32];
    formatElapsed(elapsed, time);
    dropListStack(state);
    printLine("Depth %d", depth);
    printLine("Nodes = %llu", static_cast<unsigned long long>(state.leafNodes));
    printLine("Time = %s", time);
    printLine("Speed = %d", perftSpeed(state.leafNodes, elapsed));
}
