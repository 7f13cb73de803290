#include "eval/strength.h"

#include <array>

namespace {

constexpr int LevelCount = MaxStrengthElo - MinStrengthElo + 1;

// The derived values are defined in single precision with truncation:
//   w = trunc((elo - 1000) * 0.0625)
//   T = trunc((1.0 - (elo - 1000) * 0.000625) * 100) * 100
// Folding them into tables at compile time gives every build the same
// IEEE single-precision results (the i386 build would otherwise risk x87
// excess precision) and keeps float arithmetic out of the evaluation. Note that
// the float rounding of 0.000625 makes T one step lower than exact arithmetic
// at a few levels (1752, 2488); the tables keep that.
struct StrengthTables {
    std::array<u8, LevelCount> weight{};
    std::array<i32, LevelCount> threshold{};
};

constexpr StrengthTables buildTables() {
    StrengthTables t{};
    for (int i = 0; i < LevelCount; ++i) {
        const float offset = static_cast<float>(i);
        const float w = offset * 0.0625f;
        t.weight[i] = static_cast<u8>(static_cast<int>(w));
        const float scaled = offset * 0.000625f;
        const float remaining = 1.0f - scaled;
        const float percent = remaining * 100.0f;
        t.threshold[i] = static_cast<int>(percent) * 100;
    }
    return t;
}

constexpr StrengthTables Tables = buildTables();

static_assert(Tables.weight[0] == 0 && Tables.threshold[0] == 10000);
static_assert(Tables.weight[800] == 50 && Tables.threshold[800] == 5000);
static_assert(Tables.weight[1584] == 99 && Tables.threshold[1584] == 100);
static_assert(Tables.weight[1585] == 99 && Tables.threshold[1585] == 0);
static_assert(Tables.weight[1600] == 100 && Tables.threshold[1600] == 0);

inline int levelIndex(const Strength& strength) {
    i32 elo = strength.elo;
    if (elo < MinStrengthElo) elo = MinStrengthElo;
    if (elo > MaxStrengthElo) elo = MaxStrengthElo;
    return elo - MinStrengthElo;
}

}  // namespace

Strength strengthAt(int elo) {
    Strength strength;
    const u32 level = static_cast<u32>(elo);
    if (level < static_cast<u32>(MinStrengthElo))
        strength.elo = MinStrengthElo;
    else if (level > static_cast<u32>(MaxStrengthElo))
        strength.elo = MaxStrengthElo;
    else
        strength.elo = static_cast<i32>(level);
    strength.limited = strength.elo < MaxStrengthElo ? 1 : 0;
    return strength;
}

int strengthEvalWeight(const Strength& strength) { return Tables.weight[levelIndex(strength)]; }

int strengthSkipThreshold(const Strength& strength) { return Tables.threshold[levelIndex(strength)]; }

int strengthBlend(const Strength& strength, int score, u64 hashKey) {
    const int w = Tables.weight[levelIndex(strength)];
    const int noise = static_cast<int>(hashKey % 200) - 100;  // -100..99
    return (score * w + noise * (100 - w)) / 100;
}

bool skipForStrength(const Strength& strength, u64 hashKey, int depth) {
    const i64 r = static_cast<i64>(hashKey % 10000) + 4 * static_cast<i64>(depth);
    return Tables.threshold[levelIndex(strength)] > r;
}
