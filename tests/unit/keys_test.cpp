// The fixed key tables and the keys computed from scratch.
#include <gtest/gtest.h>

#include <memory>
#include <set>

#include "board/attacks.h"
#include "board/fen.h"
#include "board/keys.h"

namespace {

TEST(Keys, TellingValues) {
    EXPECT_EQ(pieceKey[Pawn][Black][A1], 0x64d79b552a559d7fULL);
    EXPECT_EQ(pieceKey[Pawn][White][A1], 0x97f3a778e242d0cfULL);
    EXPECT_EQ(pieceKey[King][White][H8], 0x8ad167ed38df547eULL);
    EXPECT_EQ(castleKey[1], 0x71fddf9ef5b5def6ULL);
    EXPECT_EQ(castleKey[8], 0x686cfe3ea1889281ULL);
    EXPECT_EQ(epKey[0], 0x9052fed81a8ca4faULL);
    EXPECT_EQ(epKey[7], 0x446ed5203696abacULL);
    EXPECT_EQ(SideKey, 0xf039404e0dd3333fULL);
}

TEST(Keys, CastleKeysCombineTheirSingleRights) {
    EXPECT_EQ(castleKey[0], 0u);
    for (int k = 0; k < 16; ++k) {
        u64 expected = 0;
        for (int bit : {1, 2, 4, 8})
            if (k & bit) expected ^= castleKey[bit];
        EXPECT_EQ(castleKey[k], expected) << k;
    }
}

TEST(Keys, AllNonZeroValuesAreDistinct) {
    std::set<u64> seen;
    for (int c = 0; c < 2; ++c)
        for (int s = 0; s < 64; ++s) {
            EXPECT_EQ(pieceKey[Empty][c][s], 0u);
            for (int p = Pawn; p <= King; ++p) seen.insert(pieceKey[p][c][s]);
        }
    for (int bit : {1, 2, 4, 8}) seen.insert(castleKey[bit]);
    for (u64 k : epKey) seen.insert(k);
    seen.insert(SideKey);
    EXPECT_EQ(seen.size(), 781u);
    EXPECT_EQ(seen.count(0), 0u);
}

TEST(Keys, FromScratchFollowsEveryField) {
    initAttackTables();
    auto pos = std::make_unique<Position>();
    setStartPosition(*pos);
    u64 start = pos->hashKey;
    u64 pawns = pos->pawnKey;
    EXPECT_EQ(start, computeHashKey(*pos));

    ASSERT_TRUE(readFen(*pos, "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR b KQkq - 0 1"));
    EXPECT_EQ(pos->hashKey ^ start, SideKey);
    EXPECT_EQ(pos->pawnKey, pawns);

    ASSERT_TRUE(readFen(*pos, "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w Kq - 0 1"));
    EXPECT_EQ(pos->hashKey ^ start, castleKey[15] ^ castleKey[WhiteKingside | BlackQueenside]);

    // The en passant key enters even though no pawn could take.
    ASSERT_TRUE(readFen(*pos, "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq c6 0 1"));
    EXPECT_EQ(pos->hashKey ^ start, epKey[2]);

    ASSERT_TRUE(readFen(*pos, "4k3/8/8/8/8/8/P7/4K3 w - - 0 1"));
    EXPECT_EQ(pos->pawnKey, pieceKey[Pawn][White][A2]);
    EXPECT_EQ(pos->hashKey,
              pieceKey[Pawn][White][A2] ^ pieceKey[King][White][E1] ^ pieceKey[King][Black][E8]);
}

}  // namespace
