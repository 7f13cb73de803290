// The incremental state of a Position rebuilt from scratch and compared: a
// check of makeMove/unmakeMove that the sanitizer build runs after every call.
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

// Aborts with the faulty field's name when the check is built in.
void abortOnStateFault(const Position& pos, const char* where);

inline void checkIncrementalState(const Position& pos, const char* where) {
    if constexpr (CheckIncrementalState) abortOnStateFault(pos, where);
}
