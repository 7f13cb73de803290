// Strength limitation (UCI_Elo, xboard StrengthELO). Both mechanisms draw
// their randomness from the position's hash key, so a limited engine is still
// deterministic for a given position.
#pragma once
#include "board/types.h"
#include "eval/calibration.h"

constexpr i32 MinStrengthElo = 1000;
constexpr i32 MaxStrengthElo = 2600;

// The level the engine plays at; the default is full strength.
struct Strength {
    i32 elo = MaxStrengthElo;    // requested level on the public scale, 1000..2600
    i32 level = MaxStrengthElo;  // internal level from the calibration, 1000..2600
    i32 limited = 0;             // 1 exactly when level < 2600
};

// The requested level clamped to 1000..2600 and its calibrated internal level;
// the limitation is on exactly when that level is below 2600. The value is
// taken as an unsigned 32-bit number, as the protocols read it, so a negative
// level becomes 2600 (no limitation).
Strength strengthAt(int elo);

// Evaluation weight w (0..100) and skip threshold T (0..10000) of an internal
// level 1000..2600, in single precision with truncation:
//   w = trunc((level - 1000) * 0.0625)
//   T = trunc((1.0 - (level - 1000) * 0.000625) * 100) * 100
// Evaluated at compile time, so every build (the i386 one with its x87 excess
// precision included) gets the same IEEE single-precision results. The float
// rounding of 0.000625 makes T one step lower than exact arithmetic at a few
// levels (1752, 2488).
constexpr int levelWeight(i32 level) {
    const float w = static_cast<float>(level - 1000) * 0.0625f;
    return static_cast<int>(w);
}
constexpr int levelThreshold(i32 level) {
    const float scaled = static_cast<float>(level - 1000) * 0.000625f;
    const float remaining = 1.0f - scaled;
    const float percent = remaining * 100.0f;
    return static_cast<int>(percent) * 100;
}

// w and T of a strength's internal level (clamped to 1000..2600 when read).
int strengthEvalWeight(const Strength& strength);
int strengthSkipThreshold(const Strength& strength);

// (score * w + noise * (100 - w)) / 100 with noise = key mod 200 - 100; the
// score and the result are centipawns from White's point of view.
int strengthBlend(const Strength& strength, int score, u64 hashKey);
// True when the main search should pass over the next move of this node;
// depth in quarter plies.
bool skipForStrength(const Strength& strength, u64 hashKey, int depth);
