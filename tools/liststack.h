// The perft tools' move-list stack: 128 lists indexed by remaining depth,
// created zeroed at the start of a run and destroyed at its end.
#pragma once
#include <sys/time.h>

#include "board/move.h"
#include "tools/perftstate.h"

constexpr int PerftListCount = PerftMaxDepth + 1;

inline void releaseListStack(PerftState& state) {
    delete[] state.listStack;
    state.listStack = nullptr;
}

inline void freshListStack(PerftState& state) {
    releaseListStack(state);
    state.listStack = new MoveList[PerftListCount]();
}

// Wall clock in microseconds, as the tools time their runs.
inline double toolClockMicros() {
    timeval now;
    gettimeofday(&now, nullptr);
    return double(now.tv_sec) * 1000000.0 + double(now.tv_usec);
}
