// Square tables, line geometry and the magic slider lookups.
#include <gtest/gtest.h>

#include "board/attacks.h"
#include "board/bitboard.h"

namespace {

class Attacks : public ::testing::Test {
protected:
    static void SetUpTestSuite() { initAttackTables(); }
};

Bitboard squares(std::initializer_list<int> list) {
    Bitboard b = 0;
    for (int s : list) b |= bitOf(s);
    return b;
}

TEST_F(Attacks, StepTablesAtEdges) {
    EXPECT_EQ(pawnAttacks[White][E4], squares({D5, F5}));
    EXPECT_EQ(pawnAttacks[White][A2], squares({B3}));
    EXPECT_EQ(pawnAttacks[White][H2], squares({G3}));
    EXPECT_EQ(pawnAttacks[Black][E4], squares({D3, F3}));
    EXPECT_EQ(pawnAttacks[White][D8], 0u);
    EXPECT_EQ(pawnAttacks[Black][D1], 0u);
    EXPECT_EQ(knightAttacks[A1], squares({B3, C2}));
    EXPECT_EQ(knightAttacks[G7], squares({E8, E6, F5, H5}));
    EXPECT_EQ(kingAttacks[H8], squares({G8, G7, H7}));
    EXPECT_EQ(popCount(kingAttacks[E4]), 8);
}

TEST_F(Attacks, LineDirectionAndBetween) {
    EXPECT_EQ(between[A1][H8], squares({B2, C3, D4, E5, F6, G7}));
    EXPECT_EQ(between[H8][A1], between[A1][H8]);
    EXPECT_EQ(between[A1][B3], 0u);
    EXPECT_EQ(between[E4][E5], 0u);
    EXPECT_EQ(between[E1][E8], squares({E2, E3, E4, E5, E6, E7}));
    EXPECT_EQ(between[H1][A8], squares({G2, F3, E4, D5, C6, B7}));
    EXPECT_EQ(between[A4][H4], squares({B4, C4, D4, E4, F4, G4}));
    EXPECT_EQ(lineDirection[E1][E8], 1);
    EXPECT_EQ(lineDirection[A1][H1], 2);
    EXPECT_EQ(lineDirection[C1][H6], 3);
    EXPECT_EQ(lineDirection[H1][A8], 4);
    EXPECT_EQ(lineDirection[A1][B3], 0);
    EXPECT_EQ(lineDirection[D4][D4], 0);
    // Wrapping around the board edge is not a line.
    EXPECT_EQ(lineDirection[H1][A2], 0);
    EXPECT_EQ(between[H1][A2], 0u);
    for (int a = 0; a < 64; ++a)
        for (int b = 0; b < 64; ++b) ASSERT_EQ(lineDirection[a][b], lineDirection[b][a]);
}

TEST_F(Attacks, EmptyBoardSliders) {
    EXPECT_EQ(rookAttacks(A1, 0), (FileA | Rank1) & ~bitOf(A1));
    EXPECT_EQ(popCount(rookAttacks(A1, 0)), 14);
    EXPECT_EQ(popCount(bishopAttacks(D4, 0)), 13);
    EXPECT_EQ(queenAttacks(D4, 0), rookAttacks(D4, 0) | bishopAttacks(D4, 0));
}

TEST_F(Attacks, BlockerIsIncludedAndShadowsTheRest) {
    Bitboard occ = squares({D6, B2, G4, A1});
    Bitboard rook = rookAttacks(D4, occ);
    EXPECT_TRUE(rook & bitOf(D6));
    EXPECT_FALSE(rook & bitOf(D7));
    EXPECT_EQ(rook & Rank1 << 24, squares({A4, B4, C4, E4, F4, G4}));
    Bitboard bishop = bishopAttacks(D4, occ);
    EXPECT_TRUE(bishop & bitOf(B2));
    EXPECT_FALSE(bishop & bitOf(A1));
}

// Every lookup agrees with a ray walk, for random occupancies of every density.
TEST_F(Attacks, MagicLookupMatchesRayWalk) {
    u64 state = 0x243f6a8885a308d3ULL;
    auto next = [&state] {
        state ^= state << 13;
        state ^= state >> 7;
        state ^= state << 17;
        return state;
    };
    for (int i = 0; i < 20000; ++i) {
        Bitboard occ = next();
        if (i % 3 == 1) occ &= next();
        if (i % 3 == 2) occ &= next() & next();
        int sq = int(next() & 63);
        ASSERT_EQ(rookAttacks(sq, occ), slidingAttacks(sq, occ, true)) << sq;
        ASSERT_EQ(bishopAttacks(sq, occ), slidingAttacks(sq, occ, false)) << sq;
    }
}

TEST_F(Attacks, BlocksFillBothTablesExactly) {
    EXPECT_EQ(rookBlock[0], 0u);
    EXPECT_EQ(rookBlock[63] + (1u << (64 - rookShift[63])), 102400u);
    EXPECT_EQ(bishopBlock[63] + (1u << (64 - bishopShift[63])), 5248u);
}

}  // namespace
