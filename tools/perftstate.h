// State shared by perft, divide and perft with statistics.
#pragma once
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
};
