// The magic finder that produced board/magics.cpp, and the check that the
// stored multipliers index every occupancy subset without a harmful collision.
#include <gtest/gtest.h>

#include <cinttypes>
#include <cstdio>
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

struct Rng {
    u64 state;
    u64 next() {
        state ^= state >> 12;
        state ^= state << 25;
        state ^= state >> 27;
        return state * 0x2545f4914f6cdd1dULL;
    }
    u64 sparse() { return next() & next() & next(); }
};

u64 findMagic(int sq, bool rook, Rng& rng) {
    Subsets s = subsetsOf(sq, rook);
    int shift = rook ? rookShift[sq] : bishopShift[sq];
    Bitboard mask = slidingMask(sq, rook);
    std::vector<Bitboard> used;
    for (;;) {
        u64 magic = rng.sparse();
        if (popCount((mask * magic) & 0xff00000000000000ULL) < 6) continue;  // too few high bits
        if (magicWorks(s, magic, shift, used)) return magic;
    }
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

TEST(Magics, FinderProducesWorkingMultipliers) {
    Rng rng{0x5eed1234abcd9876ULL};
    std::vector<Bitboard> used;
    for (int sq : {A1, E4, H8}) {
        EXPECT_TRUE(magicWorks(subsetsOf(sq, true), findMagic(sq, true, rng), rookShift[sq], used));
        EXPECT_TRUE(magicWorks(subsetsOf(sq, false), findMagic(sq, false, rng), bishopShift[sq], used));
    }
}

// Prints a complete set in the form of board/magics.cpp.
TEST(Magics, DISABLED_PrintTable) {
    Rng rng{0x9e3779b97f4a7c15ULL};
    for (int rook = 1; rook >= 0; --rook) {
        std::printf("const u64 %s[64] = {\n", rook ? "rookMagic" : "bishopMagic");
        for (int sq = 0; sq < 64; ++sq)
            std::printf("%s0x%016" PRIx64 "ULL,%s", sq % 4 ? " " : "    ", findMagic(sq, rook, rng), sq % 4 == 3 ? "\n" : "");
        std::printf("};\n");
    }
}

}  // namespace
