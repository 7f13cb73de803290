// Attack tests, the stored-move check isPseudoLegal, and counting legal moves.
#include <fstream>

#include "tests/unit/board_support.h"

namespace {

using namespace boardtest;

TEST(Legality, AttacksStopAtTheFirstPiece) {
    auto pos = positionFrom("4k3/8/8/8/r1N1K3/8/8/8 w - - 0 1");
    EXPECT_TRUE(isSquareAttacked(*pos, sq("b4"), Black));
    EXPECT_TRUE(isSquareAttacked(*pos, sq("c4"), Black));
    EXPECT_FALSE(isSquareAttacked(*pos, sq("d4"), Black));  // behind the white knight
    EXPECT_FALSE(sideToMoveInCheck(*pos));

    // While the king stands on the checking line, the square behind it is not attacked.
    pos = positionFrom("4k3/8/8/8/r2K4/8/8/8 w - - 0 1");
    EXPECT_TRUE(sideToMoveInCheck(*pos));
    EXPECT_FALSE(isSquareAttacked(*pos, sq("e4"), Black));

    struct Case {
        const char* fen;
        const char* square;
        int by;
        bool attacked;
    };
    const Case cases[] = {
        {"4k3/8/8/3p4/8/8/8/4K3 w - - 0 1", "c4", Black, true},   // black pawns take downwards
        {"4k3/8/8/3p4/8/8/8/4K3 w - - 0 1", "c6", Black, false},
        {"4k3/8/8/8/8/8/3P4/4K3 w - - 0 1", "e3", White, true},
        {"4k3/8/8/8/8/8/3P4/4K3 w - - 0 1", "d3", White, false},  // pushes are not attacks
        {"4k3/8/8/8/8/2n5/8/4K3 w - - 0 1", "e2", Black, true},
        {"4k3/8/8/8/8/8/8/q3K3 w - - 0 1", "h8", Black, true},
        {"4k3/8/8/8/8/8/8/b3K3 w - - 0 1", "a2", Black, false},
        {"4k3/8/8/8/8/8/8/4K3 w - - 0 1", "d7", Black, true},     // the king's neighbours
    };
    for (const Case& c : cases) {
        pos = positionFrom(c.fen);
        EXPECT_EQ(isSquareAttacked(*pos, sq(c.square), c.by), c.attacked) << c.fen << " " << c.square;
    }
}

TEST(Legality, PseudoLegalTable) {
    struct Case {
        const char* fen;
        Move move;
        bool expected;
        const char* why;
    };
    const Case cases[] = {
        {"4k3/8/8/8/8/8/8/4K1N1 w - - 0 1", 0, false, "no move"},
        {"4k3/8/8/8/8/8/8/4K1N1 w - - 0 1", encodeMove(G1, F3, Knight), true, "knight"},
        {"4k3/8/8/8/8/8/8/4K1N1 w - - 0 1", encodeMove(G1, F3, Bishop), false, "wrong piece type"},
        {"4k3/8/8/8/8/8/8/4K1N1 b - - 0 1", encodeMove(G1, F3, Knight), false, "not the side to move"},
        {"4k3/8/8/8/8/5P2/8/4K1N1 w - - 0 1", encodeMove(G1, F3, Knight), false, "own piece on target"},
        {"4k3/8/8/8/8/5b2/8/4K1N1 w - - 0 1", encodeMove(G1, F3, Knight), false, "quiet move onto a piece"},
        {"4k3/8/8/8/8/5b2/8/4K1N1 w - - 0 1", encodeMove(G1, F3, Knight, Bishop), true, "capture"},
        {"4k3/8/8/8/8/5n2/8/4K1N1 w - - 0 1", encodeMove(G1, F3, Knight, Bishop), false, "victim exchanged since"},
        {"4k3/8/8/8/8/8/8/R1N1K3 w - - 0 1", encodeMove(A1, D1, Rook), false, "rook blocked"},
        {"4k3/8/8/8/8/8/8/R3K3 w - - 0 1", encodeMove(A1, D1, Rook), true, "rook free"},
        {"4k3/8/8/8/8/8/8/R3K3 w - - 0 1", encodeMove(A1, B2, Rook), false, "rook off its lines"},
        {"4k3/8/8/8/8/8/1P6/B3K3 w - - 0 1", encodeMove(A1, C3, Bishop), false, "bishop blocked"},
        {"4k3/8/8/8/8/8/8/Q3K3 w - - 0 1", encodeMove(A1, H8, Queen), true, "queen diagonal"},
        {"4k3/8/8/8/8/4n3/4P3/4K3 w - - 0 1", encodeMove(E2, E4, Pawn, 0, 0, DoublePushFlag), false, "passed square occupied"},
        {"4k3/8/8/8/8/8/4P3/4K3 w - - 0 1", encodeMove(E2, E4, Pawn, 0, 0, DoublePushFlag), true, "double advance"},
        {"4k3/8/8/3pP3/8/8/8/4K3 w - d6 0 1", encodeMove(E5, D6, Pawn, Pawn, 0, EnPassantFlag), true, "en passant"},
        {"4k3/8/8/3pP3/8/8/8/4K3 w - - 0 1", encodeMove(E5, D6, Pawn, Pawn, 0, EnPassantFlag), false, "en passant gone"},
        {"4k3/8/8/3pP3/8/8/8/4K3 w - f6 0 1", encodeMove(E5, D6, Pawn, Pawn, 0, EnPassantFlag), false, "other file"},
        {"4k3/8/8/3pP3/8/8/8/4K3 w - d6 0 1", encodeMove(E5, D6, Knight, Pawn, 0, EnPassantFlag), false, "flag on a knight"},
        {"4k3/8/8/8/8/8/8/4K1N1 w - - 0 1", encodeMove(G1, H1, Knight, 0, 0, CastleFlag), false, "castle flag on a knight"},
        {"4k3/8/8/8/8/8/8/4K1N1 w - - 0 1", encodeMove(G1, F3, Knight) | 0x1000000, false, "unused bits"},
        // A pinned knight passes; the king test after making rejects it.
        {"4k3/4r3/8/8/8/8/4N3/4K3 w - - 0 1", encodeMove(E2, C3, Knight), true, "pinned knight"},
        // Castling.
        {"r3k2r/8/8/8/8/8/8/R3K2R w KQkq - 0 1", encodeMove(E1, H1, King, 0, 0, CastleFlag), true, "castling"},
        {"r3k2r/8/8/8/8/8/8/R3K2R w Qkq - 0 1", encodeMove(E1, H1, King, 0, 0, CastleFlag), false, "right gone"},
        {"r3k2r/8/8/8/8/8/8/R3K1R1 w KQkq - 0 1", encodeMove(E1, H1, King, 0, 0, CastleFlag), false, "castling rook elsewhere"},
        {"r3k2r/8/8/8/8/8/8/R3KB1R w KQkq - 0 1", encodeMove(E1, H1, King, 0, 0, CastleFlag), false, "path occupied"},
        {"r3k2r/8/8/8/8/8/8/RN2K2R w KQkq - 0 1", encodeMove(E1, A1, King, 0, 0, CastleFlag), false, "b1 occupied"},
        {"r3k2r/8/8/8/8/8/6p1/R3K2R w KQkq - 0 1", encodeMove(E1, H1, King, 0, 0, CastleFlag), false, "through check"},
        {"r3k2r/8/8/8/8/8/3p4/R3K2R w KQkq - 0 1", encodeMove(E1, H1, King, 0, 0, CastleFlag), false, "out of check"},
        {"r3k2r/8/8/8/8/8/8/R3K2R w KQkq - 0 1", encodeMove(E1, G1, King, 0, 0, CastleFlag), false, "not a rook square"},
        {"r3k2r/8/8/8/8/8/8/R3K2R b KQkq - 0 1", encodeMove(E8, A8, King, 0, 0, CastleFlag), true, "black castling"},
        {"4k3/8/8/8/8/8/8/RK6 w Q - 0 1", encodeMove(B1, A1, King, 0, 0, CastleFlag), true, "chess960 queenside"},
        {"2r1k3/8/8/8/8/8/8/RK6 w Q - 0 1", encodeMove(B1, A1, King, 0, 0, CastleFlag), false, "c1 attacked"},
    };
    for (const Case& c : cases) {
        auto pos = positionFrom(c.fen);
        EXPECT_EQ(isPseudoLegal(*pos, c.move), c.expected) << c.why << ": " << c.fen;
    }

    auto pos = positionFrom("4k3/4r3/8/8/8/8/4N3/4K3 w - - 0 1");
    makeMove(*pos, encodeMove(E2, C3, Knight));
    EXPECT_TRUE(moverLeftInCheck(*pos));

    // The rook goes away and comes back: the stored castling move stays refused.
    pos = positionFrom("r3k2r/8/8/8/8/8/8/R3K2R w KQkq - 0 1");
    const Move castle = encodeMove(E1, H1, King, 0, 0, CastleFlag);
    for (const char* text : {"h1h2", "a8a7", "h2h1", "a7a8"}) makeMove(*pos, findMove(*pos, text));
    EXPECT_EQ(pos->board[H1], Rook);
    EXPECT_FALSE(isPseudoLegal(*pos, castle));
    EXPECT_TRUE(isPseudoLegal(*pos, encodeMove(E1, A1, King, 0, 0, CastleFlag)));
}

TEST(Legality, CountLegalMoves) {
    struct Case {
        const char* fen;
        int count;
    };
    const Case cases[] = {
        {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1", 20},
        {"r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1", 48},
        {"rnb1kbnr/pppp1ppp/8/4p3/6Pq/5P2/PPPPP2P/RNBQKBNR w KQkq - 1 3", 0},  // mated
        {"7k/5Q2/6K1/8/8/8/8/8 b - - 0 1", 0},                                 // stalemate
        {"4k3/8/8/b7/8/3n4/2PRP3/4K3 w - - 0 1", 4},                           // in check
    };
    for (const Case& c : cases) {
        auto pos = positionFrom(c.fen);
        auto before = std::make_unique<Position>(*pos);
        EXPECT_EQ(countLegalMoves(*pos), c.count) << c.fen;
        EXPECT_TRUE(samePosition(*before, *pos));
    }
}

// The per-node shortcuts agree with making the move and testing: every
// ordinary pseudo-legal move of every position two plies deep below the perft
// suites (pins, discovered checks, Chess960 set-ups) when not in check.
void compareShortcuts(Position& pos, int depth, int& compared) {
    MoveEntry list[MoveListCapacity];
    const bool inCheck = sideToMoveInCheck(pos);
    const int n = generateMoves(pos, list, inCheck);
    CheckInfo info;
    computeCheckInfo(pos, info);
    for (int i = 0; i < n; ++i) {
        const Move m = list[i].move;
        const bool ordinary = !inCheck && !isSpecialMove(m);
        const bool claimedLegal = ordinary && ordinaryMoveIsLegal(pos, info, m);
        makeMove(pos, m);
        const bool legal = !moverLeftInCheck(pos);
        if (ordinary) {
            ++compared;
            ASSERT_EQ(claimedLegal, legal) << moveText(m);
            if (legal) {
                ASSERT_EQ(ordinaryMoveGivesCheck(info, m), sideToMoveInCheck(pos)) << moveText(m);
            }
        }
        if (legal && depth > 1) compareShortcuts(pos, depth - 1, compared);
        unmakeMove(pos, m);
        if (::testing::Test::HasFatalFailure()) return;
    }
}

TEST(Legality, PinsAndChecksWithoutMakingTheMove) {
    int compared = 0;
    for (const char* file : {"/perftsuite.epd", "/perft960.epd"}) {
        std::ifstream in(std::string(QUORLE_DATA_DIR) + file);
        ASSERT_TRUE(in) << file;
        for (std::string line; std::getline(in, line);) {
            const std::string fen = line.substr(0, line.find(';'));
            if (fen.find('/') == std::string::npos) continue;
            auto pos = positionFrom(fen.c_str());
            compareShortcuts(*pos, 2, compared);
            ASSERT_FALSE(HasFatalFailure()) << fen;
        }
    }
    EXPECT_GT(compared, 50000);
}

}  // namespace
