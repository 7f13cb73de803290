#include "eval/strength.h"

#include <array>

namespace {

constexpr int LevelCount = MaxStrengthElo - MinStrengthElo + 1;

// The derived values of every internal level, looked up on every call.
struct StrengthTables {
    std::array<u8, LevelCount> weight{};
    std::array<i32, LevelCount> threshold{};
};

constexpr StrengthTables buildTables() {
    StrengthTables t{};
    for (int i = 0; i < LevelCount; ++i) {
        t.weight[i] = static_cast<u8>(levelWeight(MinStrengthElo + i));
        t.threshold[i] = levelThreshold(MinStrengthElo + i);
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
    i32 level = strength.level;
    if (level < MinStrengthElo) level = MinStrengthElo;
    if (level > MaxStrengthElo) level = MaxStrengthElo;
    return level - MinStrengthElo;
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
    strength.level = calibratedLevel(strength.elo);
    strength.limited = strength.level < MaxStrengthElo ? 1 : 0;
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
