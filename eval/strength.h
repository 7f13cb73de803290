// Strength limitation (UCI_Elo, xboard StrengthELO). Both mechanisms draw
// their randomness from the position's hash key, so a limited engine is still
// deterministic for a given position.
#pragma once
#include "board/types.h"

constexpr i32 MinStrengthElo = 1000;
constexpr i32 MaxStrengthElo = 2600;

// The level the engine plays at; the default is full strength.
struct Strength {
    i32 elo = MaxStrengthElo;  // 1000..2600
    i32 limited = 0;           // 1 exactly when elo < 2600
};

// The level clamped to 1000..2600, the limitation on below 2600. The value is
// taken as an unsigned 32-bit number, as the protocols read it, so a negative
// level becomes 2600 (no limitation).
Strength strengthAt(int elo);

// Evaluation weight w (0..100) and skip threshold T (0..10000) of a level;
// the level is clamped to 1000..2600 when read.
int strengthEvalWeight(const Strength& strength);
int strengthSkipThreshold(const Strength& strength);

// (score * w + noise * (100 - w)) / 100 with noise = key mod 200 - 100; the
// score and the result are centipawns from White's point of view.
int strengthBlend(const Strength& strength, int score, u64 hashKey);
// True when the main search should pass over the next move of this node;
// depth in quarter plies.
bool skipForStrength(const Strength& strength, u64 hashKey, int depth);
