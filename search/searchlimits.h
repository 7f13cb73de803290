// What a search may spend: filled by the protocol that starts the search
// (UCI from the go command, xboard from level, st, sd and the clocks).
#pragma once
#include "board/types.h"

// The deepest iteration (plies) any search runs; the per-ply arrays hold 128 plies.
constexpr int MaxSearchDepth = 127;

struct SearchLimits {
    i32 timeMode = MoveTimeMode;             // TimeMode; InfiniteMode runs until a command stops it
    u32 moveTime = 5000000;                  // microseconds, MoveTimeMode
    u64 nodeLimit = 2000000;                 // NodeMode
    i32 depthLimit = 0;                      // plies, DepthMode
    i32 maxDepth = MaxSearchDepth;           // plies, every other mode
    i32 movesToGo = 40;                      // ClockMode; 0: the rest of the game
    float clockTime[ColourCount] = {0, 0};   // milliseconds, ClockMode
    i32 increment[ColourCount] = {0, 0};     // milliseconds, ClockMode
    i32 multiPv = 1;                         // lines searched and shown (1 in ClockMode)
};
