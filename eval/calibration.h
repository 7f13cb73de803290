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

// Measured 2026-12-13 at 5 s + 0.05 s per game (Hash 32, one thread, one game
// at a time on a busy 2-core machine), openings after 8 plies of the master
// games with both colours, tester's adjudication, about 300 games in matches
// of 8 to 24. Opponent: Stockfish 15.1 with UCI_LimitStrength at 1400..2400;
// below 1400 this engine's own internal level 1400, on the Elo scale (200
// points = a 76 % score). A single 16-game match is good to about +-200 Elo
// (95 %); the table follows a line fitted through all of them, so a level
// should be within about +-100 of its number. Between points the internal
// level is interpolated linearly. From 2143, the engine's full strength at
// this time control (fullStrengthFrom()), every requested level maps to 2600
// and plays without any limitation.
inline constexpr CalibrationPoint StrengthCalibration[] = {
    {1000, 1208}, {1100, 1224}, {1200, 1241}, {1300, 1276}, {1400, 1344}, {1500, 1453}, {1600, 1674},
    {1700, 1896}, {1800, 2117}, {1900, 2339}, {2000, 2467}, {2100, 2560}, {2143, 2600}, {2600, 2600},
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
