#include "tools/perft.h"

#include <climits>

#include "board/legality.h"
#include "board/makemove.h"
#include "board/movegen.h"
#include "search/elapsed.h"
#include "tools/report.h"
#include "tools/liststack.h"
#include "tools/rate.h"

namespace {

// The last ply: every move is made, tested and taken back like at any other
// ply (no bulk counting). Its loop stands apart so that nothing is live across
// a recursive call there, and the inlined make and take-back get the registers.
// The take-back reads the move from the list again: decoding it afresh costs
// less than keeping the decoded fields through the attack test.
u64 perftLastPly(Position& pos, const MoveEntry* list, int n) {
    u64 total = 0;
    for (int i = 0; i < n; ++i) {
        makeMoveInline(pos, list[i].move);
        total += !moverLeftInCheck(pos);
        unmakeMoveInline(pos, list[i].move);
    }
    return total;
}

}  // namespace

u64 perftCount(Position& pos, MoveList* lists, int depth, const std::atomic<int>* stop) {
    MoveEntry* list = lists[depth].entries;
    const int n = generateMoves(pos, list, sideToMoveInCheck(pos));
    if (depth <= 1) return perftLastPly(pos, list, n);
    // Looked at above the last two plies only: a few loads per thousand nodes.
    if (depth >= 3 && perftStopped(stop)) return 0;
    u64 total = 0;
    for (int i = 0; i < n; ++i) {
        makeMoveInline(pos, list[i].move);
        if (!moverLeftInCheck(pos)) total += perftCount(pos, lists, depth - 1, stop);
        unmakeMoveInline(pos, list[i].move);
    }
    return total;
}

u64 perft(Position& pos, int depth) {
    if (!perftDepthAllowed(depth)) return 0;
    if (depth == 0) return 1;  // the position itself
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

void runPerft(Position& pos, int depth, Report& out, const std::atomic<int>* stop) {
    if (!perftDepthAllowed(depth)) return;
    PerftState state = {};
    freshListStack(state);
    const double start = toolClockMicros();
    state.leafNodes = 0;
    state.leafNodes += depth == 0 ? 1 : perftCount(pos, state.listStack, depth, stop);
    const double elapsed = toolClockMicros() - start;
    if (perftStopped(stop)) {
        releaseListStack(state);
        return;
    }
    char time[32];
    formatElapsed(elapsed, time);
    releaseListStack(state);
    out.line("Depth %d", depth);
    out.line("Nodes = %llu", static_cast<unsigned long long>(state.leafNodes));
    out.line("Time = %s", time);
    out.line("Speed = %d", perftSpeed(state.leafNodes, elapsed));
}
