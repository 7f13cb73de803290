// Pawn structure, the pawn cache and the passed-pawn terms.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>

#include "eval_support.h"

namespace {

Bitboard squares(std::initializer_list<int> list) {
    Bitboard b = 0;
    for (int s : list) b |= bitOf(s);
    return b;
}

TEST(PawnStructure, Cases) {
    struct Case {
        const char* name;
        const char* fen;
        int mg, eg;
        Bitboard passedWhite, passedBlack;
    } const cases[] = {
        {"start position", "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1", 0, 0, 0, 0},
        // Both isolated (-20 each), a2 doubled (-10); a3 passed, square value -2.
        {"doubled isolated pair", "4k3/8/8/8/8/P7/P7/4K3 w - - 0 1", -2 - 40 - 10, -40 - 10, squares({A3}), 0},
        // e5 isolated and passed (square value 10); c7 and g7 isolated and passed.
        {"lone e-pawn", "4k3/2p3p1/8/4P3/8/8/8/4K3 w - - 0 1", (10 - 20) - (-40), -20 - (-40), squares({E5}),
         squares({C7, G7})},
        // d3 is backward: c4 is ahead of it and e5 hits d4; c4 is passed.
        // e5 is isolated, hence not backward.
        {"backward pawn", "4k3/8/8/4p3/2P5/3P4/8/4K3 w - - 0 1", (10 - 2 - 10) - (20 - 20), -10 - (-20),
         squares({C4}), 0},
        // Front pawn of a doubled pair can be passed; the rear one cannot.
        {"doubled passers", "4k3/8/8/8/4P3/4P3/8/4K3 w - - 0 1", (10 + 20) - 40 - 10, -40 - 10, squares({E4}), 0},
    };
    for (const auto& c : cases) {
        auto pos = positionFromFen(c.fen);
        PawnEntry scratch;
        const PawnEntry& e = evaluatePawns(*pos, scratch);
        EXPECT_EQ(e.scoreMg, c.mg) << c.name;
        EXPECT_EQ(e.scoreEg, c.eg) << c.name;
        EXPECT_EQ(e.passed[White], c.passedWhite) << c.name;
        EXPECT_EQ(e.passed[Black], c.passedBlack) << c.name;
        EXPECT_EQ(e.key, pos->pawnKey) << c.name;
        EXPECT_EQ(e.attacks[White], pawnAttackSpan(White, pos->pieces[White][Pawn])) << c.name;
        EXPECT_EQ(e.attacks[Black], pawnAttackSpan(Black, pos->pieces[Black][Pawn])) << c.name;
    }
}

TEST(PassedPawns, BonusBlockadeProtectionAndKings) {
    struct Case {
        const char* name;
        const char* fen;
        int mg, eg;
    } const cases[] = {
        // e7 with a rook on e8: half the bonus goes; both kings 6 squares away (+1).
        {"blockaded", "4r3/4P3/8/8/8/8/8/K6k w - - 0 1", 95 - 47, 191 - 95 + 1},
        // d6 gives the half back to e7 and is passed itself (45 / 90, kings 5 away).
        {"blockaded but protected", "4r3/4P3/3P4/8/8/8/8/K6k w - - 0 1", 95 + 45, 191 + 1 + 90 + 1},
        // Black passer on d2, own king far (7), White king next to it (1).
        {"Black passer", "7k/8/8/8/8/8/3p4/2K5 w - - 0 1", -95, -(191 + 1 + 1 - 6)},
        // A rank-4 passer next to its own king, far from the enemy's.
        {"king escort", "k7/8/8/8/4P3/4K3/8/8 w - - 0 1", 10, 21 + 4 + 1 - 1},
    };
    for (const auto& c : cases) {
        auto pos = positionFromFen(c.fen);
        PawnEntry scratch;
        const EvalPair v = evaluatePassedPawns(*pos, evaluatePawns(*pos, scratch));
        EXPECT_EQ(v.mg, c.mg) << c.name;
        EXPECT_EQ(v.eg, c.eg) << c.name;
    }
}

TEST(PawnCache, SlotsAreSharedByPawnKeyAndAligned) {
    ASSERT_TRUE(pawnTableAllocated());
    auto free = positionFromFen("4k3/8/8/8/3P4/8/8/4K3 w - - 0 1");
    auto blocked = positionFromFen("4k3/8/8/3n4/3P4/8/8/4K3 w - - 0 1");
    ASSERT_EQ(free->pawnKey, blocked->pawnKey);
    PawnEntry scratch1, scratch2;
    const PawnEntry& a = evaluatePawns(*free, scratch1);
    const PawnEntry& b = evaluatePawns(*blocked, scratch2);
    EXPECT_EQ(&a, &b);
    EXPECT_NE(&a, &scratch1);
    const auto slotAddress = reinterpret_cast<uintptr_t>(&a);
    const uintptr_t first = slotAddress - (free->pawnKey % PawnTableSlots) * sizeof(PawnEntry);
    EXPECT_EQ(first % 64, 0u);
    // Same structure; the knight on d5 halves the passer's bonus.
    EXPECT_EQ(evaluatePassedPawns(*free, a).mg, 10);
    EXPECT_EQ(evaluatePassedPawns(*blocked, b).mg, 5);
}

TEST(PawnCache, CollidingKeyReplacesSlot) {
    auto one = positionFromFen("4k3/8/8/8/3P4/8/8/4K3 w - - 0 1");
    auto other = positionFromFen("4k3/p7/8/8/8/8/8/4K3 w - - 0 1");
    PawnEntry scratch;
    const PawnEntry& first = evaluatePawns(*one, scratch);
    const int firstMg = first.scoreMg;
    // Force the second configuration into the same slot through a hand-made
    // key: the slot is replaced and then answers for the new key only.
    other->pawnKey = one->pawnKey >= PawnTableSlots ? one->pawnKey - PawnTableSlots : one->pawnKey + PawnTableSlots;
    const PawnEntry& second = evaluatePawns(*other, scratch);
    EXPECT_EQ(&first, &second);
    EXPECT_EQ(second.key, other->pawnKey);
    EXPECT_EQ(second.passed[Black], squares({A7}));
    EXPECT_EQ(evaluatePawns(*one, scratch).scoreMg, firstMg);
}

TEST(PawnCache, WithoutTableComputesIntoScratch) {
    auto pos = positionFromFen("4k3/8/8/8/8/P7/P7/4K3 w - - 0 1");
    releasePawnTable();
    PawnEntry scratch;
    const PawnEntry& e = evaluatePawns(*pos, scratch);
    EXPECT_EQ(&e, &scratch);
    EXPECT_EQ(e.scoreMg, -52);
    ASSERT_TRUE(allocatePawnTable());
}

// A replacement allocator's block is cleared unless the allocator says its
// blocks need no clearing (then an earlier table's entries are used as they are).
unsigned char pawnBlock[(2u << 20) + 63];
std::size_t pawnBlockBytes = 0;
void* markedPawnAllocator(std::size_t bytes) {
    if (bytes > sizeof pawnBlock) return nullptr;
    pawnBlockBytes = bytes;
    std::memset(pawnBlock, 0xab, bytes);
    return pawnBlock;
}
void keepPawnBlock(void*) {}
bool pawnBlockIs(unsigned char value) {
    return std::all_of(pawnBlock, pawnBlock + pawnBlockBytes, [value](unsigned char b) { return b == value; });
}

TEST(PawnCache, ReplacementBlockIsClearedUnlessReady) {
    releasePawnTable();  // the block calloc gave goes back to free
    for (bool ready : {false, true}) {
        setPawnTableAllocator(markedPawnAllocator, keepPawnBlock, ready);
        ASSERT_TRUE(allocatePawnTable());
        EXPECT_EQ(pawnBlockIs(0), !ready) << ready;
        EXPECT_EQ(pawnBlockIs(0xab), ready) << ready;
        releasePawnTable();
        setPawnTableAllocator(nullptr, nullptr);
    }
    ASSERT_TRUE(allocatePawnTable());
}

}  // namespace
