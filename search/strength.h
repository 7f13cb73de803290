// Strength limitation (UCI_Elo, xboard StrengthELO). Both mechanisms draw
// their randomness from the position's hash key, so a limited engine is still
// deterministic for a given position.
#pragma once
#include "board/types.h"

constexpr i32 MinStrengthElo = 1000;
constexpr i32 MaxStrengthElo = 2600;

extern i32 strengthElo;      // 1000..2600
extern i32 strengthLimited;  // 1 exactly when strengthElo < 2600

// Stores the level clamped to 1000..2600 and switches the limitation on below
// 2600. The value is taken as an unsigned 32-bit number, as the protocols read
// it, so a negative level becomes 2600 (no limitation).
void setStrengthElo(int elo);

// Evaluation weight w (0..100) and skip threshold T (0..10000) of the current
// level; the level is clamped to 1000..2600 when read.
int strengthEvalWeight();
int strengthSkipThreshold();

// (score * w + noise * (100 - w)) / 100 with noise = key mod 200 - 100; the
// score and the result are centipawns from White's point of view.
int strengthBlend(int score, u64 hashKey);
// True when the main search should pass over the next move of this node;
// depth in quarter plies.
bool skipForStrength(u64 hashKey, int depth);
