// State shared by perft, divide and perft with statistics.
#pragma once
#include <atomic>

#include "board/move.h"

struct DivideEntry {
    u64 count;
    char text[16];
};

constexpr int PerftMaxDepth = 127;

struct PerftState {
    MoveList* listStack;         // 128 lists, indexed by remaining depth; owned during a tool run
    DivideEntry* divideEntries;  // MoveListCapacity entries; owned during a divide run
    i32 divideCount;
    u64 leafNodes;
    u64 captures, enPassantCaptures, promotions, castles, checks, mates;
    // Non-zero (a StopCode) once the run is to end; nullptr: it runs to its end.
    const std::atomic<int>* stop;
};

// The run is to end now: what it counted so far is no result.
inline bool perftStopped(const std::atomic<int>* stop) {
    return stop != nullptr && stop->load(std::memory_order_relaxed) != 0;
}
