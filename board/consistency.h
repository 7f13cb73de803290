// The incremental state of a Position rebuilt from scratch and compared: a
// check of makeMove/unmakeMove that the sanitizer build runs after every
// CheckStride-th call of the four of them (a few per cent more time there).
#pragma once
#include "board/position.h"

// nullptr when the occupancy, board array, material, phase, stage,
// signature, king squares and both keys all agree with a rebuild from the
// piece bitboards and the state fields; otherwise the first field that does
// not.
const char* incrementalStateFault(const Position& pos);

#ifdef QUORLE_CHECK_STATE
constexpr bool CheckIncrementalState = true;
#else
constexpr bool CheckIncrementalState = false;
#endif

// The rebuild costs more than a make; checking every call would make the
// sanitizer build's deep perft runs too slow for their time limits. The
// stride is odd so that makes and unmakes take turns being checked.
constexpr unsigned CheckStride = 101;

// Aborts with the faulty field's name when the check is built in.
void abortOnStateFault(const Position& pos, const char* where);

inline void checkIncrementalState(const Position& pos, const char* where) {
    if constexpr (CheckIncrementalState) {
        static thread_local unsigned calls = 0;  // per search thread
        if (++calls % CheckStride == 0) abortOnStateFault(pos, where);
    }
}
