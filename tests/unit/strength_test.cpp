// Strength limitation: the derived weight and threshold per level, the blend,
// the skip test and the setter's clamping.
#include <gtest/gtest.h>

#include "search/strength.h"

namespace {

// Restores the process-wide settings after each test.
class Strength : public ::testing::Test {
protected:
    void TearDown() override {
        strengthElo = MaxStrengthElo;
        strengthLimited = 0;
    }
};

TEST_F(Strength, LevelTableGivesWeightAndThreshold) {
    struct Row {
        int elo, weight, threshold;
    };
    const Row rows[] = {
        {1000, 0, 10000}, {1100, 6, 9300},  {1200, 12, 8700}, {1400, 25, 7500}, {1500, 31, 6800},
        {1600, 37, 6200}, {1800, 50, 5000}, {2000, 62, 3700}, {2200, 75, 2500}, {2400, 87, 1200},
        {2500, 93, 600},  {2584, 99, 100},  {2585, 99, 0},    {2599, 99, 0},    {2600, 100, 0},
    };
    for (const Row& row : rows) {
        setStrengthElo(row.elo);
        EXPECT_EQ(strengthEvalWeight(), row.weight) << row.elo;
        EXPECT_EQ(strengthSkipThreshold(), row.threshold) << row.elo;
    }
}

TEST_F(Strength, ThresholdFollowsSinglePrecisionArithmetic) {
    // Exact arithmetic would give 5300 and 700 here; the level formula is
    // defined in single precision, where 0.000625 rounds up.
    setStrengthElo(1752);
    EXPECT_EQ(strengthSkipThreshold(), 5200);
    setStrengthElo(2488);
    EXPECT_EQ(strengthSkipThreshold(), 600);
}

TEST_F(Strength, SetterClampsAndSwitchesLimitation) {
    struct Row {
        int requested, elo, limited;
    };
    const Row rows[] = {
        {500, 1000, 1}, {1000, 1000, 1}, {1800, 1800, 1}, {2599, 2599, 1},
        {2600, 2600, 0}, {3000, 2600, 0}, {-5, 2600, 0},  // read as unsigned: huge, so 2600
    };
    for (const Row& row : rows) {
        setStrengthElo(row.requested);
        EXPECT_EQ(strengthElo, row.elo) << row.requested;
        EXPECT_EQ(strengthLimited, row.limited) << row.requested;
    }
}

TEST_F(Strength, BlendAtLevel1000IsPureNoise) {
    setStrengthElo(1000);
    const u64 keys[] = {0, 99, 100, 199, 200, 0xffffffffffffffffULL, 0x8000000000000123ULL};
    for (u64 key : keys) {
        const int noise = static_cast<int>(key % 200) - 100;
        EXPECT_EQ(strengthBlend(2500, key), noise) << key;
        EXPECT_EQ(strengthBlend(-2500, key), noise) << key;
    }
    // The key is unsigned: its top bit must not make the noise negative by itself.
    EXPECT_EQ(strengthBlend(0, 0xffffffffffffffffULL), static_cast<int>(0xffffffffffffffffULL % 200) - 100);
}

TEST_F(Strength, BlendAtLevel1800MixesScoreAndNoise) {
    setStrengthElo(1800);
    EXPECT_EQ(strengthBlend(40, 150), 45);               // (40*50 + 50*50) / 100
    EXPECT_EQ(strengthBlend(40, 1000 * 200 + 150), 45);  // only the key mod 200 counts
    EXPECT_EQ(strengthBlend(-41, 0), -70);               // (-2050 - 5000) / 100 = -70.5, truncated toward zero
    EXPECT_EQ(strengthBlend(1, 101), 1);                 // noise 1: (50 + 50) / 100
}

TEST_F(Strength, SkipAtLevel1800DependsOnKeyAndDepth) {
    setStrengthElo(1800);
    EXPECT_TRUE(skipForStrength(4900, 8));                 // 4900 + 32 < 5000
    EXPECT_FALSE(skipForStrength(4980, 8));                // 4980 + 32 = 5012
    EXPECT_TRUE(skipForStrength(30000 + 4900, 8));         // only the key mod 10000 counts
    EXPECT_FALSE(skipForStrength(4999, 1));                // 4999 + 4 is not below 5000
    EXPECT_TRUE(skipForStrength(4000, 4 * 6));             // 4000 + 96
    EXPECT_FALSE(skipForStrength(4000, 4 * 250));          // deep nodes skip less
}

TEST_F(Strength, SkipNeverHappensFrom2585) {
    for (int elo : {2585, 2599, 2600}) {
        setStrengthElo(elo);
        EXPECT_FALSE(skipForStrength(0, 0)) << elo;
    }
    setStrengthElo(2584);
    EXPECT_TRUE(skipForStrength(0, 0));
    EXPECT_TRUE(skipForStrength(99, 0));
    EXPECT_FALSE(skipForStrength(100, 0));
}

TEST_F(Strength, FullStrengthChangesNothing) {
    setStrengthElo(2600);
    EXPECT_EQ(strengthLimited, 0);
    for (int score : {-31000, -1, 0, 57, 31000}) EXPECT_EQ(strengthBlend(score, 0x123456789abcdefULL), score);
    EXPECT_FALSE(skipForStrength(0, 0));
}

TEST_F(Strength, OutOfRangeGlobalIsReadClamped) {
    // A front end may write the globals directly; the derived values stay in range.
    strengthElo = 200;
    EXPECT_EQ(strengthEvalWeight(), 0);
    EXPECT_EQ(strengthSkipThreshold(), 10000);
    strengthElo = 9000;
    EXPECT_EQ(strengthEvalWeight(), 100);
    EXPECT_EQ(strengthBlend(123, 77), 123);
}

}  // namespace
