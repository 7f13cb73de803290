// Static evaluation: reference values, colour symmetry, the individual terms
// that symmetry cannot catch, blending, scaling and the lazy gate.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "board/legality.h"
#include "board/makemove.h"
#include "board/movegen.h"
#include "eval_support.h"
#include "frontend/engine.h"
#include "search/search.h"
#include "eval/strength.h"
#include "frontend/game.h"

namespace {

TEST(Evaluate, ReferencePositions) {
    const ValueCase cases[] = {
        {"start, White to move", "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1", 5},
        {"start, Black to move", "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR b KQkq - 0 1", 5},
        {"1. e4", "rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR b KQkq e3 0 1", -19},
        {"1. e4 e5", "rnbqkbnr/pppp1ppp/8/4p3/4P3/8/PPPP1PPP/RNBQKBNR w KQkq e6 0 2", 5},
        {"1. e4 e5 2. Nf3", "rnbqkbnr/pppp1ppp/8/4p3/4P3/5N2/PPPP1PPP/RNBQKB1R b KQkq - 1 2", -32},
        {"1. e4 e5 2. Nf3 Nc6", "r1bqkbnr/pppp1ppp/2n5/4p3/4P3/5N2/PPPP1PPP/RNBQKB1R w KQkq - 2 3", -6},
        {"1. d4 d5 2. c4", "rnbqkbnr/ppp1pppp/8/3p4/2PP4/8/PP2PPPP/RNBQKBNR b KQkq c3 0 2", 4},
        {"Italian, both castled", "r1bq1rk1/pppp1ppp/2n2n2/2b1p3/2B1P3/3P1N2/PPP2PPP/RNBQ1RK1 w - - 0 6", -16},
        {"rook and pawns", "6k1/5ppp/8/8/8/8/5PPP/3R2K1 w - - 0 1", 565},
    };
    for (const auto& c : cases) EXPECT_EQ(evaluateFen(c.fen), c.value) << c.name;
}

// Every position of the perft suites and every position one and two plies
// below them must evaluate like its colour-mirrored twin.
void expectMirrorSymmetric(const std::string& fen) {
    const std::string twin = mirrorFen(fen);
    EXPECT_EQ(evaluateFen(fen), evaluateFen(twin)) << fen << "  vs  " << twin;
}

void walkSymmetric(Position& pos, int depth) {
    char fen[FenBufferSize];
    writeFen(pos, fen);
    expectMirrorSymmetric(fen);
    if (depth == 0) return;
    MoveEntry list[MoveListCapacity];
    const int count = generateMoves(pos, list, sideToMoveInCheck(pos));
    for (int i = 0; i < count; ++i) {
        makeMove(pos, list[i].move);
        if (!moverLeftInCheck(pos)) walkSymmetric(pos, depth - 1);
        unmakeMove(pos, list[i].move);
    }
}

TEST(Evaluate, ColourMirroredTwinsAgree) {
    for (const char* suite : {"perftsuite.epd", "perft960.epd"}) {
        const auto fens = readEpdFens(std::string(QUORLE_DATA_DIR) + "/" + suite);
        ASSERT_GT(fens.size(), 50u) << suite;
        for (const auto& fen : fens) {
            expectMirrorSymmetric(fen);  // as written, castling letters and all
            auto pos = positionFromFen(fen);
            walkSymmetric(*pos, 2);
        }
    }
}

TEST(Evaluate, MiddleGamePatterns) {
    const ValueCase cases[] = {
        {"White knight trapped on a7", "4k3/Np6/p7/8/8/8/8/4K3 w - - 0 1", -100},
        {"White knight trapped on h7", "4k3/6pN/7p/8/8/8/8/4K3 w - - 0 1", -100},
        {"Black knight trapped on a2", "4k3/8/8/8/8/P7/nP6/4K3 b - - 0 1", 100},
        {"knight on a7 with b7 empty", "4k3/N7/p7/8/8/8/8/4K3 w - - 0 1", 0},
        {"White bishop trapped on a7", "4k3/B7/1p6/8/8/8/8/4K3 w - - 0 1", -100},
        {"Black bishop trapped on h2", "4k3/8/8/8/8/6P1/7b/4K3 w - - 0 1", 100},
        {"White d-pawn blocked on d2", "4k3/8/8/8/8/3n4/3P4/4K3 w - - 0 1", -20},
        {"Black e-pawn blocked on e7", "4k3/4p3/4N3/8/8/8/8/4K3 w - - 0 1", 20},
        {"White rook shut in on h1", "4k3/8/8/8/8/8/5PPP/6KR w - - 0 1", -50},
        {"castled rook on f1 is free", "4k3/8/8/8/8/8/5PPP/5RK1 w - - 0 1", 0},
        {"king on d1 is not tested", "4k3/8/8/8/8/8/PP6/R2K4 w - - 0 1", 0},
        {"Black rook shut in on a8", "rk6/pp6/8/8/8/8/8/4K3 w - - 0 1", 50},
    };
    for (const auto& c : cases) EXPECT_EQ(traceFen(c.fen).patternMg, c.value) << c.name;
}

// White's piece terms (square values, mobility and the piece bonuses), worked
// out by hand for small positions.
TEST(Evaluate, PieceTerms) {
    struct Case {
        const char* name;
        const char* fen;
        int mg, eg;
    } const cases[] = {
        // Rook a1: 13 squares (-8 + 52 = 44), square value -4 / 0.
        {"rook on an open file", "7k/7p/8/8/8/8/7P/R6K w - - 0 1", -4 + 44 + 20, 44 + 20},
        // The pawn on a6 stops the rook: 11 squares.
        {"rook on a file with an enemy pawn", "7k/7p/p7/8/8/8/7P/R6K w - - 0 1", -4 + 36 + 10, 36 + 10},
        {"rook behind its own pawn", "7k/7p/8/8/8/8/P6P/R6K w - - 0 1", -4 + 16, 16},
        // Rook a7: 14 squares; the Black king on h8 is held on its back rank.
        {"rook on the seventh", "7k/R6p/8/8/8/8/7P/7K w - - 0 1", -4 + 48 + 20 + 20, 48 + 20 + 20},
        {"rook on the seventh with nothing to attack", "8/R7/6k1/8/8/8/7P/7K w - - 0 1", -4 + 48 + 20, 48 + 20},
        // Knight d5: 8 squares (24), square value 4 / 8, outpost 32.
        {"knight outpost", "4k3/8/8/3N4/4P3/8/8/4K3 w - - 0 1", 4 + 24 + 32, 8 + 24 + 32},
        {"outpost square attacked by a pawn", "4k3/8/2p5/3N4/4P3/8/8/4K3 w - - 0 1", 4 + 24, 8 + 24},
        {"outpost square not defended", "4k3/8/8/3N4/8/8/P7/4K3 w - - 0 1", 4 + 24, 8 + 24},
    };
    for (const auto& c : cases) {
        const EvalTrace t = traceFen(c.fen);
        EXPECT_EQ(t.pieceMg[White], c.mg) << c.name;
        EXPECT_EQ(t.pieceEg[White], c.eg) << c.name;
    }
}

TEST(Evaluate, QueenLeavingHomeEarlyCostsTwenty) {
    const EvalTrace home = traceFen("rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1");
    const EvalTrace out = traceFen("rnbqkbnr/pppppppp/8/8/8/3Q4/PPPPPPPP/RNB1KBNR w KQkq - 0 1");
    // On d1 the queen has no square (-2) and square values 0 / -2. On d3 it
    // counts 15 squares (13) with square values 0 / 12, and pays 20.
    EXPECT_EQ(out.pieceMg[White] - home.pieceMg[White], (13 - 20) - (-2));
    EXPECT_EQ(out.pieceEg[White] - home.pieceEg[White], (13 + 12 - 20) - (-2 - 2));
}

TEST(Evaluate, KingSafety) {
    // Castled king behind its pawns, no enemy piece near: nothing but the square value.
    EvalTrace t = traceFen("6k1/5ppp/8/8/8/8/5PPP/3R2K1 w - - 0 1");
    EXPECT_EQ(t.kingMg[White], 32);
    EXPECT_EQ(t.kingEg[White], -30);
    // King on e1 without its f-pawn: shelter -50, and 20 for the central file.
    t = traceFen("rnbqkbnr/pppppppp/8/8/8/8/PPPPP1PP/RNBQKBNR w KQkq - 0 1");
    EXPECT_EQ(t.kingMg[White], -50 - 20);
    EXPECT_EQ(t.kingMg[Black], -20);
    // A queen on h4 sees f2 next to the king: count 5, penalty 16. Black is a
    // pawn short with the bishop pair (4025), so the factor is
    // 4025 * -66 / 4075 = -65.2, cut toward zero to -65.
    t = traceFen("rnb1kbnr/1ppppppp/8/8/7q/8/PPPPP1PP/RNBQKBNR w KQkq - 0 1");
    EXPECT_EQ(t.kingMg[White], -65 - 20);
}

TEST(Evaluate, BlendAndScale) {
    // All pieces on the board: only the middle-game sum counts.
    EvalTrace t = traceFen("r1bqkbnr/pppp1ppp/2n5/4p3/4P3/5N2/PPPP1PPP/RNBQKB1R w KQkq - 2 3");
    EXPECT_EQ(t.blended, t.mg);
    // Kings and pawns only: only the end-game sum.
    t = traceFen("4k3/4p3/8/8/8/8/3PP3/4K3 w - - 0 1");
    EXPECT_NE(t.mg, t.eg);
    EXPECT_EQ(t.blended, t.eg);
    // An extra queen takes the phase to 28: the end-game sum weighs -4/24.
    t = traceFen("rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPQ/RNBQKBNR w KQkq - 0 1");
    EXPECT_EQ(t.blended, (t.mg * 28 - t.eg * 4) / 24);
    EXPECT_EQ(t.value, t.blended);

    // Rook against bishop: scale 8, rounded toward zero for either colour.
    t = traceFen("4k3/8/8/3b4/8/8/8/R4K2 w - - 0 1");
    ASSERT_EQ(t.scale, 8);
    const int phase = 3;
    const int unscaled = (t.mg * phase + t.eg * (24 - phase)) / 24;
    EXPECT_GT(unscaled % 4, 0) << "pick a position whose score does not divide by 4";
    EXPECT_EQ(t.blended, unscaled * 8 / 32);
    const EvalTrace twin = traceFen(mirrorFen("4k3/8/8/3b4/8/8/8/R4K2 w - - 0 1"));
    EXPECT_EQ(twin.blended, -t.blended);
}

// The strength blend works on White's view before the sign is applied, and
// only while the limitation is on; known endings bypass it.
TEST(Evaluate, StrengthBlendHook) {
    for (const char* fen : {"r1bq1rk1/pppp1ppp/2n2n2/2b1p3/2B1P3/3P1N2/PPP2PPP/RNBQ1RK1 w - - 0 6",
                            "r1bq1rk1/pppp1ppp/2n2n2/2b1p3/2B1P3/3P1N2/PPP2PPP/RNBQ1RK1 b - - 0 6"}) {
        auto pos = positionFromFen(fen);
        EvalTrace full;
        const int unlimited = evaluate(*pos, full);
        EXPECT_EQ(evaluate(*pos, Strength{1000, 1000, 0}), unlimited) << "limitation off, level ignored";
        const Strength limited{1000, 1000, 1};
        const int blended = strengthBlend(limited, full.blended, pos->hashKey);
        EXPECT_EQ(evaluate(*pos, limited), pos->sideToMove == White ? blended : -blended) << fen;
    }
    EXPECT_EQ(evaluate(*positionFromFen("8/8/8/8/7Q/2K5/8/k7 w - - 0 1"), Strength{1000, 1000, 1}), 1080);
}

TEST(Evaluate, SameValuesWithoutPawnTable) {
    const char* fens[] = {
        "r1bq1rk1/pppp1ppp/2n2n2/2b1p3/2B1P3/3P1N2/PPP2PPP/RNBQ1RK1 w - - 0 6",
        "6k1/5ppp/8/8/8/8/5PPP/3R2K1 w - - 0 1",
        "4r3/4P3/8/8/8/8/8/K6k w - - 0 1",
    };
    int cached[3];
    for (int i = 0; i < 3; ++i) cached[i] = evaluateFen(fens[i]);
    releasePawnTable();
    ASSERT_FALSE(pawnTableAllocated());
    for (int i = 0; i < 3; ++i) EXPECT_EQ(evaluateFen(fens[i]), cached[i]) << fens[i];
    ASSERT_TRUE(allocatePawnTable());
    for (int i = 0; i < 3; ++i) EXPECT_EQ(evaluateFen(fens[i]), cached[i]) << fens[i];
}

TEST(LazyEvaluate, SkipsOnlyWhenMaterialIsFarOutsideTheWindow) {
    auto engine = std::make_unique<Engine>();
    // White is a knight up (balance 325); the full value differs from it.
    ASSERT_TRUE(readFen(engine->searcher.position, "rnbqkb1r/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1"));
    const int full = evaluate(engine->searcher.position);
    ASSERT_NE(full, 325);
    EXPECT_EQ(lazyEvaluate(engine->searcher, -32000, 32000), full);
    EXPECT_EQ(lazyEvaluate(engine->searcher, -100, 0), 325);  // 325 - 324 > 0
    EXPECT_EQ(lazyEvaluate(engine->searcher, -100, 1), full);  // 325 - 324 = 1 is not above beta
    EXPECT_EQ(lazyEvaluate(engine->searcher, 650, 700), 325);  // 325 + 324 < 650
    EXPECT_EQ(lazyEvaluate(engine->searcher, 649, 700), full);

    // From Black's side the balance is -325.
    ASSERT_TRUE(readFen(engine->searcher.position, "rnbqkb1r/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR b KQkq - 0 1"));
    EXPECT_EQ(lazyEvaluate(engine->searcher, 0, 100), -325);
    EXPECT_EQ(lazyEvaluate(engine->searcher, -1, 100), evaluate(engine->searcher.position));
}

}  // namespace
