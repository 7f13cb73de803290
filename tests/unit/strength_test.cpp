// Strength limitation: the calibration from requested to internal level, the
// derived weight and threshold per internal level, the blend, the skip test
// and the setter's clamping.
#include <gtest/gtest.h>

#include "eval/strength.h"

namespace {

// A strength at an internal level, as the calibration would give it.
Strength level(int internal) {
    Strength s;
    s.elo = internal;
    s.level = internal;
    s.limited = internal < MaxStrengthElo ? 1 : 0;
    return s;
}

TEST(StrengthCalibration, CoversTheRangeAndNeverFalls) {
    EXPECT_EQ(StrengthCalibration[0].requested, MinStrengthElo);
    EXPECT_EQ(StrengthCalibration[CalibrationPointCount - 1].requested, MaxStrengthElo);
    int previous = 0;
    for (int requested = MinStrengthElo; requested <= MaxStrengthElo; ++requested) {
        const int internal = calibratedLevel(requested);
        EXPECT_GE(internal, MinStrengthElo) << requested;
        EXPECT_LE(internal, MaxStrengthElo) << requested;
        EXPECT_GE(internal, previous) << requested;
        previous = internal;
    }
    EXPECT_EQ(calibratedLevel(MaxStrengthElo), MaxStrengthElo);
    // The table's own points are met exactly.
    for (const CalibrationPoint& p : StrengthCalibration) EXPECT_EQ(calibratedLevel(p.requested), p.internal);
}

TEST(StrengthCalibration, SetterGoesThroughTheTable) {
    const int full = fullStrengthFrom();
    EXPECT_LT(MinStrengthElo, full);
    struct Row {
        int requested, elo;
    };
    const Row rows[] = {
        {500, 1000}, {1000, 1000}, {1400, 1400}, {1800, 1800}, {full - 1, full - 1}, {full, full},
        {2599, 2599}, {2600, 2600}, {3000, 2600}, {-5, 2600},  // read as unsigned: huge, so 2600
    };
    for (const Row& row : rows) {
        const Strength s = strengthAt(row.requested);
        EXPECT_EQ(s.elo, row.elo) << row.requested;
        EXPECT_EQ(s.level, calibratedLevel(row.elo)) << row.requested;
        // From the full-strength level on, no limitation at all.
        EXPECT_EQ(s.limited, row.elo < full ? 1 : 0) << row.requested;
        EXPECT_EQ(strengthEvalWeight(s), levelWeight(s.level)) << row.requested;
        EXPECT_EQ(strengthSkipThreshold(s), levelThreshold(s.level)) << row.requested;
    }
}

// The worked values of the weakening, keyed by the internal level.
TEST(StrengthLevel, LevelTableGivesWeightAndThreshold) {
    struct Row {
        int internal, weight, threshold;
    };
    const Row rows[] = {
        {1000, 0, 10000}, {1100, 6, 9300},  {1200, 12, 8700}, {1400, 25, 7500}, {1500, 31, 6800},
        {1600, 37, 6200}, {1800, 50, 5000}, {2000, 62, 3700}, {2200, 75, 2500}, {2400, 87, 1200},
        {2500, 93, 600},  {2584, 99, 100},  {2585, 99, 0},    {2599, 99, 0},    {2600, 100, 0},
    };
    for (const Row& row : rows) {
        EXPECT_EQ(strengthEvalWeight(level(row.internal)), row.weight) << row.internal;
        EXPECT_EQ(strengthSkipThreshold(level(row.internal)), row.threshold) << row.internal;
    }
}

TEST(StrengthLevel, ThresholdFollowsSinglePrecisionArithmetic) {
    // Exact arithmetic would give 5300 and 700 here; the level formula is
    // defined in single precision, where 0.000625 rounds up.
    EXPECT_EQ(strengthSkipThreshold(level(1752)), 5200);
    EXPECT_EQ(strengthSkipThreshold(level(2488)), 600);
}

TEST(StrengthLevel, BlendAtLevel1000IsPureNoise) {
    const Strength s = level(1000);
    const u64 keys[] = {0, 99, 100, 199, 200, 0xffffffffffffffffULL, 0x8000000000000123ULL};
    for (u64 key : keys) {
        const int noise = static_cast<int>(key % 200) - 100;
        EXPECT_EQ(strengthBlend(s, 2500, key), noise) << key;
        EXPECT_EQ(strengthBlend(s, -2500, key), noise) << key;
    }
    // The key is unsigned: its top bit must not make the noise negative by itself.
    EXPECT_EQ(strengthBlend(s, 0, 0xffffffffffffffffULL), static_cast<int>(0xffffffffffffffffULL % 200) - 100);
}

TEST(StrengthLevel, BlendAtLevel1800MixesScoreAndNoise) {
    const Strength s = level(1800);
    EXPECT_EQ(strengthBlend(s, 40, 150), 45);               // (40*50 + 50*50) / 100
    EXPECT_EQ(strengthBlend(s, 40, 1000 * 200 + 150), 45);  // only the key mod 200 counts
    EXPECT_EQ(strengthBlend(s, -41, 0), -70);               // (-2050 - 5000) / 100 = -70.5, truncated toward zero
    EXPECT_EQ(strengthBlend(s, 1, 101), 1);                 // noise 1: (50 + 50) / 100
}

TEST(StrengthLevel, SkipAtLevel1800DependsOnKeyAndDepth) {
    const Strength s = level(1800);
    EXPECT_TRUE(skipForStrength(s, 4900, 8));                 // 4900 + 32 < 5000
    EXPECT_FALSE(skipForStrength(s, 4980, 8));                // 4980 + 32 = 5012
    EXPECT_TRUE(skipForStrength(s, 30000 + 4900, 8));         // only the key mod 10000 counts
    EXPECT_FALSE(skipForStrength(s, 4999, 1));                // 4999 + 4 is not below 5000
    EXPECT_TRUE(skipForStrength(s, 4000, 4 * 6));             // 4000 + 96
    EXPECT_FALSE(skipForStrength(s, 4000, 4 * 250));          // deep nodes skip less
}

TEST(StrengthLevel, SkipNeverHappensFrom2585) {
    for (int elo : {2585, 2599, 2600}) {
        EXPECT_FALSE(skipForStrength(level(elo), 0, 0)) << elo;
    }
    const Strength s = level(2584);
    EXPECT_TRUE(skipForStrength(s, 0, 0));
    EXPECT_TRUE(skipForStrength(s, 99, 0));
    EXPECT_FALSE(skipForStrength(s, 100, 0));
}

TEST(StrengthLevel, FullStrengthChangesNothing) {
    const Strength s = strengthAt(2600);
    EXPECT_EQ(s.limited, 0);
    for (int score : {-31000, -1, 0, 57, 31000}) EXPECT_EQ(strengthBlend(s, score, 0x123456789abcdefULL), score);
    EXPECT_FALSE(skipForStrength(s, 0, 0));
}

TEST(StrengthLevel, OutOfRangeLevelIsReadClamped) {
    // A caller may fill the internal level directly; the derived values stay in range.
    const Strength low{1000, 200, 1}, high{2600, 9000, 0};
    EXPECT_EQ(strengthEvalWeight(low), 0);
    EXPECT_EQ(strengthSkipThreshold(low), 10000);
    EXPECT_EQ(strengthEvalWeight(high), 100);
    EXPECT_EQ(strengthBlend(high, 123, 77), 123);
}

}  // namespace
