// The stored magic multipliers index every occupancy subset of every square
// without a harmful collision.
#include <gtest/gtest.h>

#include <vector>

#include "board/attacks.h"
#include "board/bitboard.h"

namespace {

struct Subsets {
    std::vector<Bitboard> occupancy;
    std::vector<Bitboard> attacks;
};

Subsets subsetsOf(int sq, bool rook) {
    Subsets s;
    Bitboard mask = slidingMask(sq, rook), subset = 0;
    do {
        s.occupancy.push_back(subset);
        s.attacks.push_back(slidingAttacks(sq, subset, rook));
        subset = (subset - mask) & mask;
    } while (subset);
    return s;
}

// True when no two subsets with different attack sets share an index.
bool magicWorks(const Subsets& s, u64 magic, int shift, std::vector<Bitboard>& used) {
    used.assign(size_t(1) << (64 - shift), ~Bitboard(0));  // all-ones never is an attack set
    for (size_t i = 0; i < s.occupancy.size(); ++i) {
        Bitboard& slot = used[(s.occupancy[i] * magic) >> shift];
        if (slot == ~Bitboard(0)) slot = s.attacks[i];
        else if (slot != s.attacks[i]) return false;
    }
    return true;
}

TEST(Magics, MaskSizesMatchTheFixedShifts) {
    for (int sq = 0; sq < 64; ++sq) {
        EXPECT_EQ(64 - popCount(slidingMask(sq, true)), rookShift[sq]) << sq;
        EXPECT_EQ(64 - popCount(slidingMask(sq, false)), bishopShift[sq]) << sq;
    }
}

TEST(Magics, StoredMultipliersIndexEverySubset) {
    std::vector<Bitboard> used;
    for (int sq = 0; sq < 64; ++sq) {
        EXPECT_TRUE(magicWorks(subsetsOf(sq, true), rookMagic[sq], rookShift[sq], used)) << "rook " << sq;
        EXPECT_TRUE(magicWorks(subsetsOf(sq, false), bishopMagic[sq], bishopShift[sq], used)) << "bishop " << sq;
    }
}

}  // namespace
