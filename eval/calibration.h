// The strength scale: which internal level (the one the evaluation weight and
// the skip threshold are derived from) plays at a requested Elo level.
//
// The requested level is meant on the scale players know from GUIs and lichess:
// Stockfish's own UCI_LimitStrength/UCI_Elo levels. The table is measured, not
// derived: tests/games/calibrate.py plays this engine at a requested level
// against Debian's Stockfish 15.1 at the same UCI_Elo and refits the points;
// tests/games/calibration-results.md records every match behind them.
#pragma once
#include "board/types.h"

struct CalibrationPoint {
    i32 requested;  // Elo on the public scale, 1000..2600
    i32 internal;   // level driving the weakening, 1000..2600 (2600: none)
};

// Measured 2026-12-13 at 5 s + 0.05 s per game (Hash 32, one thread, about one
// core per engine), openings after 8 plies of the master games with both
// colours, tester's adjudication. Opponent: Stockfish 15.1 with
// UCI_LimitStrength at the same UCI_Elo. The points from 1400 to 2000 follow a
// line fitted through about 300 games in short matches; 100 games per level
// then gave 1400 -38, 1600 +35, 1800 +42 and 2000 -49 Elo, each +-68 (95 %).
// Below Stockfish's range the scale continues from this engine's own requested
// 1400 on the Elo scale (200 points = a 76 % score): 1200 scored 23.5 % against
// it and internal 1100, requested 1000, 9.0 % (400 points: 9 %). Between
// points the internal level is interpolated linearly. From 2045, the engine's
// full strength at this time control (its performance over 240 games against
// Stockfish 2200..2800; fullStrengthFrom()), every requested level maps to
// 2600 and plays without any limitation.
inline constexpr CalibrationPoint StrengthCalibration[] = {
    {1000, 1100}, {1100, 1170}, {1200, 1241}, {1300, 1276}, {1400, 1344}, {1500, 1453}, {1600, 1674},
    {1700, 1896}, {1800, 2117}, {1900, 2339}, {2000, 2467}, {2045, 2600}, {2600, 2600},
};

inline constexpr int CalibrationPointCount = sizeof StrengthCalibration / sizeof StrengthCalibration[0];

// The internal level of a requested level (clamped to 1000..2600 first).
constexpr i32 calibratedLevel(i32 requested) {
    const CalibrationPoint* table = StrengthCalibration;
    if (requested <= table[0].requested) return table[0].internal;
    for (int i = 1; i < CalibrationPointCount; ++i) {
        const CalibrationPoint& a = table[i - 1];
        const CalibrationPoint& b = table[i];
        if (requested <= b.requested)
            return a.internal + (requested - a.requested) * (b.internal - a.internal) / (b.requested - a.requested);
    }
    return table[CalibrationPointCount - 1].internal;
}

constexpr bool calibrationIsSound() {
    const CalibrationPoint* table = StrengthCalibration;
    if (table[0].requested != 1000 || table[CalibrationPointCount - 1].requested != 2600) return false;
    if (table[CalibrationPointCount - 1].internal != 2600) return false;
    for (int i = 0; i < CalibrationPointCount; ++i) {
        if (table[i].internal < 1000 || table[i].internal > 2600) return false;
        if (i > 0 && (table[i].requested <= table[i - 1].requested || table[i].internal < table[i - 1].internal))
            return false;
    }
    return true;
}
static_assert(calibrationIsSound(), "the calibration must cover 1000..2600, end at full strength and never fall");

// The lowest requested level that plays at full strength.
constexpr i32 fullStrengthFrom() {
    i32 level = 2600;
    while (level > 1000 && calibratedLevel(level - 1) == 2600) --level;
    return level;
}
