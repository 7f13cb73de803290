// Known endings, scale factors and the KPK bitbase.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "board/legality.h"
#include "board/makemove.h"
#include "board/movegen.h"
#include "eval/endgame.h"
#include "eval_support.h"

namespace {

TEST(Endgame, FinalValues) {
    const ValueCase cases[] = {
        {"bare kings", "8/8/4k3/8/8/3K4/8/8 w - - 0 1", 0},
        {"bare kings, Black to move", "8/8/4k3/8/8/3K4/8/8 b - - 0 1", 0},
        {"lone knight", "8/8/4k3/8/8/3KN3/8/8 b - - 0 1", 0},
        {"lone bishop", "8/8/4k3/8/8/3K4/8/5b2 w - - 0 1", 0},
        {"two knights", "8/8/4k3/8/8/3K4/8/1N4N1 b - - 0 1", 0},
        {"knight against bishop", "8/8/4k3/2b5/8/3K4/8/1N6 w - - 0 1", 0},
        {"bishop against bishop", "8/8/4k3/2b5/8/3K4/8/1B6 w - - 0 1", 0},
        // KQK: defending king on a1 (edge 80), kings two apart (25).
        {"KQK, queen's side to move", "8/8/8/8/7Q/2K5/8/k7 w - - 0 1", 1080},
        {"KQK, defender to move", "8/8/8/8/7Q/2K5/8/k7 b - - 0 1", -1080},
        // KRK: defending king on d4 (edge 0), kings four apart (15).
        {"KRK", "7K/8/8/8/3k4/8/8/R7 w - - 0 1", 515},
        {"KRK, defender to move", "7K/8/8/8/3k4/8/8/R7 b - - 0 1", -515},
        // KPK
        {"KPK won, pawn's side to move", "4k3/8/3KP3/8/8/8/8/8 w - - 0 1", 140},
        {"KPK drawn with the defender to move", "4k3/8/3KP3/8/8/8/8/8 b - - 0 1", 0},
        {"KPK stalemate", "4k3/4P3/4K3/8/8/8/8/8 b - - 0 1", 0},
        {"KPK pawn on the seventh", "4k3/4P3/4K3/8/8/8/8/8 w - - 0 1", 148},
        {"KPK rook pawn", "k7/8/K7/P7/8/8/8/8 w - - 0 1", 0},
        {"KPK with Black's pawn", "8/8/8/8/8/3kp3/8/4K3 b - - 0 1", 140},
        {"KPK won, defender to move", "7k/8/1K6/P7/8/8/8/8 b - - 0 1", -132},
        {"KPK pawn on its second rank", "8/8/2K5/8/8/8/3P4/7k w - - 0 1", 108},
    };
    for (const auto& c : cases) {
        const EvalTrace t = traceFen(c.fen);
        EXPECT_TRUE(t.exact) << c.name;
        EXPECT_EQ(t.value, c.value) << c.name;
        EXPECT_EQ(evaluateFen(mirrorFen(c.fen)), c.value) << c.name << " (colour-mirrored)";
    }
}

TEST(Endgame, ScaleFactors) {
    struct Case {
        const char* name;
        const char* fen;
        int scale;
    } const cases[] = {
        {"two knights against knight", "4k3/8/8/3n4/8/8/8/1N2KN2 w - - 0 1", 2},
        {"knight and bishop against bishop", "4k3/8/8/3b4/8/8/8/1N2KB2 w - - 0 1", 2},
        {"two knights against two knights", "1n2k1n1/8/8/8/8/8/8/1N2K1N1 w - - 0 1", 2},
        {"knight and bishop against knight and bishop", "1n2kb2/8/8/8/8/8/8/1N2KB2 w - - 0 1", 32},
        {"two bishops against knight", "4k3/8/8/3n4/8/8/8/2B1KB2 w - - 0 1", 4},
        {"rook against bishop", "4k3/8/8/3b4/8/8/8/R3K3 w - - 0 1", 8},
        {"rook against knight, Black's rook", "r3k3/8/8/8/8/8/8/1N2K3 w - - 0 1", 8},
        {"knight against pawn", "4k3/4p3/8/8/8/8/8/1N2K3 w - - 0 1", 8},
        {"rook against bishop with pawns", "4k3/4p3/8/3b4/8/8/4P3/R3K3 w - - 0 1", 32},
        {"bishop against two pawns", "4k3/3pp3/8/8/8/8/8/2B1K3 w - - 0 1", 32},
        {"rook and pawn against rook", "4k3/8/8/3r4/8/8/4P3/R3K3 w - - 0 1", 32},
    };
    for (const auto& c : cases) {
        const EvalTrace t = traceFen(c.fen);
        EXPECT_FALSE(t.exact) << c.name;
        EXPECT_EQ(t.scale, c.scale) << c.name;
    }
}

// Full evaluation still runs at stage 0 and 1, whatever the material.
TEST(Endgame, NotConsultedWithMorePieces) {
    const EvalTrace t = traceFen("rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1");
    EXPECT_FALSE(t.exact);
    EXPECT_EQ(t.scale, 32);
}

// A pawn on its own back rank (possible only in a hand-made FEN) lies outside
// the bitbase's frame: the general evaluation takes over, without reading out
// of the table.
TEST(Endgame, PawnOutsideTheFrame) {
    for (const char* fen : {"4k3/8/8/8/8/8/8/P3K3 w - - 0 1", "P3k3/8/8/8/8/8/8/4K3 b - - 0 1",
                            "4k3/8/8/8/8/8/8/3pK3 w - - 0 1"}) {
        const EvalTrace t = traceFen(fen);
        EXPECT_FALSE(t.exact) << fen;
        EXPECT_EQ(t.scale, 32) << fen;
    }
}

// The FEN of a bitbase position: White has the pawn and moves up.
std::string frameFen(bool pawnSideToMove, int pawn, int attacker, int defender) {
    char board[64];
    for (char& c : board) c = ' ';
    board[pawn] = 'P';
    board[attacker] = 'K';
    board[defender] = 'k';
    std::string fen;
    for (int rank = 7; rank >= 0; --rank) {
        int empty = 0;
        for (int file = 0; file < 8; ++file) {
            const char c = board[rank * 8 + file];
            if (c == ' ') {
                ++empty;
                continue;
            }
            if (empty) fen += char('0' + empty);
            empty = 0;
            fen += c;
        }
        if (empty) fen += char('0' + empty);
        if (rank) fen += '/';
    }
    return fen + (pawnSideToMove ? " w - - 0 1" : " b - - 0 1");
}

int distance(int a, int b) { return std::max(std::abs(fileOf(a) - fileOf(b)), std::abs(rankOf(a) - rankOf(b))); }

// Every bit of the bitbase agrees with the real move generator: a won position
// with the pawn's side to move has a move to a won position or a promotion the
// defender cannot answer by taking; a won position with the defender to move
// has only moves into won positions (or is mate); and a position not marked won
// has none of that. Illegal positions are never marked.
TEST(Kpk, WholeTableIsConsistentWithTheRules) {
    auto pos = std::make_unique<Position>();
    int won = 0;
    for (int stm = 0; stm < 2; ++stm)
        for (int pawn = A2; pawn <= H7; ++pawn) {
            if (fileOf(pawn) > 3) continue;
            for (int a = 0; a < 64; ++a)
                for (int d = 0; d < 64; ++d) {
                    const bool marked = kpkWon(stm, pawn, a, d);
                    const bool checkedByPawn = (pawnAttackSpan(White, bitOf(pawn)) & bitOf(d)) != 0;
                    if (a == pawn || d == pawn || a == d || distance(a, d) <= 1 || (stm && checkedByPawn)) {
                        ASSERT_FALSE(marked) << "illegal " << frameFen(stm, pawn, a, d);
                        continue;
                    }
                    won += marked;
                    const std::string fen = frameFen(stm, pawn, a, d);
                    ASSERT_TRUE(readFen(*pos, fen.c_str())) << fen;

                    MoveEntry list[MoveListCapacity];
                    const int count = generateMoves(*pos, list, sideToMoveInCheck(*pos));
                    int legal = 0, good = 0;
                    for (int i = 0; i < count; ++i) {
                        const Move m = list[i].move;
                        makeMove(*pos, m);
                        if (!moverLeftInCheck(*pos)) {
                            ++legal;
                            if (stm) {
                                const int to = moveTo(m);
                                if (movePromotion(m))
                                    good += movePromotion(m) == Queen &&
                                            (!isSquareAttacked(*pos, to, Black) || isSquareAttacked(*pos, to, White));
                                else
                                    good += evaluate(*pos) < 0;  // the defender to move is lost
                            } else {
                                good += evaluate(*pos) > 0;  // the pawn's side to move wins
                            }
                        }
                        unmakeMove(*pos, m);
                    }
                    bool expected;
                    if (stm)
                        expected = good > 0;
                    else
                        expected = legal ? good == legal : sideToMoveInCheck(*pos);
                    ASSERT_EQ(marked, expected) << fen;
                }
        }
    EXPECT_GT(won, 100000);
}

}  // namespace
