// Generation order and content of the capture, quiet, evasion and quiet
// check generators.
#include <algorithm>
#include <fstream>
#include <random>
#include <set>
#include <string>

#include "tests/unit/board_support.h"

namespace {

using namespace boardtest;

Move M(const char* from, const char* to, int piece, int captured = 0, int promotion = 0, Move flags = 0) {
    return encodeMove(sq(from), sq(to), piece, captured, promotion, flags);
}

TEST(MoveGen, StartPositionOrder) {
    auto pos = positionFrom("rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1");
    EXPECT_TRUE(captures(*pos).empty());
    std::vector<Move> expected = {M("b1", "a3", Knight), M("b1", "c3", Knight), M("g1", "f3", Knight),
                                  M("g1", "h3", Knight)};
    for (char f = 'a'; f <= 'h'; ++f) expected.push_back(encodeMove(sq((std::string(1, f) + "2").c_str()),
                                                                    sq((std::string(1, f) + "3").c_str()), Pawn));
    for (char f = 'a'; f <= 'h'; ++f)
        expected.push_back(encodeMove(sq((std::string(1, f) + "2").c_str()), sq((std::string(1, f) + "4").c_str()),
                                      Pawn, 0, 0, DoublePushFlag));
    EXPECT_EQ(quiets(*pos), expected);
}

TEST(MoveGen, PromotionsPushThenTowardsAThenTowardsH) {
    auto pos = positionFrom("n1r1k3/1P6/8/8/8/8/8/4K3 w - - 0 1");
    std::vector<Move> expected;
    for (int promo : {Queen, Rook, Knight, Bishop}) expected.push_back(M("b7", "b8", Pawn, 0, promo));
    for (int promo : {Queen, Rook, Knight, Bishop}) expected.push_back(M("b7", "a8", Pawn, Knight, promo));
    for (int promo : {Queen, Rook, Knight, Bishop}) expected.push_back(M("b7", "c8", Pawn, Rook, promo));
    EXPECT_EQ(captures(*pos), expected);
    // Promotions never appear among the quiet moves.
    for (Move m : quiets(*pos)) EXPECT_EQ(movePiece(m), King);

    // Black: towards the h-file first, then the a-file.
    pos = positionFrom("4k3/8/8/8/8/8/1p6/N1R1K3 b - - 0 1");
    expected.clear();
    for (int promo : {Queen, Rook, Knight, Bishop}) expected.push_back(M("b2", "b1", Pawn, 0, promo));
    for (int promo : {Queen, Rook, Knight, Bishop}) expected.push_back(M("b2", "c1", Pawn, Rook, promo));
    for (int promo : {Queen, Rook, Knight, Bishop}) expected.push_back(M("b2", "a1", Pawn, Knight, promo));
    EXPECT_EQ(captures(*pos), expected);
}

TEST(MoveGen, CapturesByPieceTypeThenPawns) {
    // Only the queen and the pawns have enemy pieces in reach; the knight,
    // bishop, rook and king give nothing. Targets ascend; pawns take towards
    // the a-file first.
    auto pos = positionFrom("4k3/8/2p1p3/3p4/1r1Q1n2/2P1P3/1B3N2/4K2R w - - 0 1");
    EXPECT_EQ(captures(*pos), (std::vector<Move>{M("d4", "b4", Queen, Rook), M("d4", "f4", Queen, Knight),
                                                 M("d4", "d5", Queen, Pawn), M("c3", "b4", Pawn, Rook),
                                                 M("e3", "f4", Pawn, Knight)}));
}

TEST(MoveGen, EnPassant) {
    auto pos = positionFrom("4k3/8/8/2PpP3/8/8/8/4K3 w - d6 0 1");
    EXPECT_EQ(captures(*pos), (std::vector<Move>{M("c5", "d6", Pawn, Pawn, 0, EnPassantFlag),
                                                 M("e5", "d6", Pawn, Pawn, 0, EnPassantFlag)}));
    pos = positionFrom("4k3/8/8/8/3pPp2/8/8/4K3 b - e3 0 1");
    EXPECT_EQ(captures(*pos), (std::vector<Move>{M("d4", "e3", Pawn, Pawn, 0, EnPassantFlag),
                                                 M("f4", "e3", Pawn, Pawn, 0, EnPassantFlag)}));
    // A FEN square with no pawn behind it, or with its target occupied, gives no capture.
    pos = positionFrom("4k3/8/8/3P4/8/8/8/4K3 w - e6 0 1");
    EXPECT_TRUE(captures(*pos).empty());
    pos = positionFrom("4k3/8/4n3/3Pp3/8/8/8/4K3 w - e6 0 1");
    EXPECT_EQ(captures(*pos), (std::vector<Move>{M("d5", "e6", Pawn, Knight)}));
}

TEST(MoveGen, CastlingOrderAndConditions) {
    auto pos = positionFrom("r3k2r/8/8/8/8/8/8/R3K2R w KQkq - 0 1");
    std::vector<Move> q = quiets(*pos);
    ASSERT_GE(q.size(), 2u);
    EXPECT_EQ(q[0], M("e1", "h1", King, 0, 0, CastleFlag));
    EXPECT_EQ(q[1], M("e1", "a1", King, 0, 0, CastleFlag));
    pos = positionFrom("r3k2r/8/8/8/8/8/8/R3K2R b KQkq - 0 1");
    q = quiets(*pos);
    EXPECT_EQ(q[0], M("e8", "h8", King, 0, 0, CastleFlag));
    EXPECT_EQ(q[1], M("e8", "a8", King, 0, 0, CastleFlag));

    struct Case {
        const char* fen;
        bool castles;
    };
    const Case cases[] = {
        // Chess960, king b1 and rook a1: c1, d1 empty and b1, c1 unattacked.
        {"4k3/8/8/8/8/8/8/RK6 w Q - 0 1", true},
        {"4k3/8/8/8/8/8/8/RK1N4 w Q - 0 1", false},
        {"2r1k3/8/8/8/8/8/8/RK6 w Q - 0 1", false},
        {"1r2k3/8/8/8/8/8/8/RK6 w Q - 0 1", false},
        {"3rk3/8/8/8/8/8/8/RK6 w Q - 0 1", true},  // the rook's landing square may be attacked
        {"r3k3/8/8/8/8/8/8/RK6 w Q - 0 1", true},  // so may the rook itself
        // Standard: b1 may be attacked for queenside castling, d1 may not.
        {"1r2k3/8/8/8/8/8/8/R3K3 w Q - 0 1", true},
        {"3rk3/8/8/8/8/8/8/R3K3 w Q - 0 1", false},
        {"4k3/8/8/8/8/8/8/R2NK3 w Q - 0 1", false},
    };
    for (const Case& c : cases) {
        pos = positionFrom(c.fen);
        q = quiets(*pos);
        bool found = std::count_if(q.begin(), q.end(), [](Move m) { return isCastle(m); }) == 1;
        EXPECT_EQ(found, c.castles) << c.fen;
        if (found) {
            EXPECT_EQ(q[0], encodeMove(pos->castleKingSquare[White], pos->castleRookSquare[3], King, 0, 0, CastleFlag));
        }
    }
}

TEST(MoveGen, DoubleCheckGivesOnlyKingMoves) {
    auto pos = positionFrom("4r1k1/8/8/8/8/3n4/3Q4/4K3 w - - 0 1");
    std::vector<Move> e = evasions(*pos);
    ASSERT_FALSE(e.empty());
    for (Move m : e) EXPECT_EQ(movePiece(m), King);
}

TEST(MoveGen, KingCannotRetreatAlongTheCheckingLine) {
    auto pos = positionFrom("4k3/8/8/8/r2K4/8/8/8 w - - 0 1");
    for (Move m : evasions(*pos)) {
        EXPECT_NE(moveTo(m), sq("e4"));
        EXPECT_NE(moveTo(m), sq("c4"));
    }
    EXPECT_EQ(evasions(*pos).size(), 6u);
}

TEST(MoveGen, KnightCheckCapturedByAnyAttackerPinnedIncluded) {
    auto pos = positionFrom("4k3/8/8/b7/8/3n4/2PRP3/4K3 w - - 0 1");
    EXPECT_EQ(evasions(*pos), (std::vector<Move>{M("e1", "d1", King), M("e1", "f1", King), M("c2", "d3", Pawn, Knight),
                                                 M("e2", "d3", Pawn, Knight), M("d2", "d3", Rook, Knight)}));
    // The pinned rook's capture is generated but not legal.
    EXPECT_EQ(countLegalMoves(*pos), 4);
}

TEST(MoveGen, InterpositionOrder) {
    auto pos = positionFrom("4k2b/3N4/8/8/4P3/8/2PP4/KR4Q1 w - - 0 1");
    EXPECT_EQ(evasions(*pos),
              (std::vector<Move>{M("a1", "a2", King), M("c2", "c3", Pawn), M("e4", "e5", Pawn),
                                 M("d2", "d4", Pawn, 0, 0, DoublePushFlag), M("d7", "e5", Knight), M("d7", "f6", Knight),
                                 M("b1", "b2", Rook), M("g1", "d4", Queen), M("g1", "g7", Queen)}));
}

TEST(MoveGen, InterpositionByPromotionAndCheckerCaptures) {
    // Rook h8 checks along the eighth rank: c7-c8 and g7-g8 block with four
    // promotions each; then g7 takes the checker with four promotions, and the
    // rook h1 takes it on the file.
    auto pos = positionFrom("K6r/2P3P1/8/8/8/8/4k3/7R w - - 0 1");
    std::vector<Move> expected = {M("a8", "a7", King), M("a8", "b7", King)};
    for (int promo : {Queen, Rook, Knight, Bishop}) expected.push_back(M("c7", "c8", Pawn, 0, promo));
    for (int promo : {Queen, Rook, Knight, Bishop}) expected.push_back(M("g7", "g8", Pawn, 0, promo));
    for (int promo : {Queen, Rook, Knight, Bishop}) expected.push_back(M("g7", "h8", Pawn, Rook, promo));
    expected.push_back(M("h1", "h8", Rook, Rook));
    EXPECT_EQ(evasions(*pos), expected);
}

TEST(MoveGen, EnPassantCapturesTheCheckingPawn) {
    auto pos = positionFrom("4k3/8/8/3pP3/4K3/8/8/8 w - d6 0 1");
    std::vector<Move> e = evasions(*pos);
    EXPECT_NE(std::find(e.begin(), e.end(), M("e5", "d6", Pawn, Pawn, 0, EnPassantFlag)), e.end());
    EXPECT_NE(std::find(e.begin(), e.end(), M("e4", "d5", King, Pawn)), e.end());
    std::vector<Move> legal = legalMoves(*pos);
    EXPECT_NE(std::find(legal.begin(), legal.end(), M("e5", "d6", Pawn, Pawn, 0, EnPassantFlag)), legal.end());
}

// Along random games: captures are exactly the tactical moves, no move twice,
// every generated move passes isPseudoLegal, and in check the evasions give
// the same legal moves as the full generators.
TEST(MoveGen, GeneratorsAgreeAlongRandomGames) {
    const char* starts[] = {
        "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1",
        "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1",
        "bqnb1rkr/pp3ppp/3ppn2/2p5/5P2/P2P4/NPP1P1PP/BQ1BNRKR w HFhf - 2 9",
        "8/2p5/3p4/KP5r/1R3p1k/8/4P1P1/8 w - - 0 1",
        "n1n5/PPPk4/8/8/8/8/4Kppp/5N1N b - - 0 1",
    };
    std::mt19937 rng(12345);
    for (const char* fen : starts) {
        for (int game = 0; game < 25; ++game) {
            auto pos = positionFrom(fen);
            for (int ply = 0; ply < 80; ++ply) {
                std::vector<Move> caps = captures(*pos), quiet = quiets(*pos);
                std::vector<Move> all = caps;
                all.insert(all.end(), quiet.begin(), quiet.end());
                std::set<Move> unique(all.begin(), all.end());
                ASSERT_EQ(unique.size(), all.size()) << fen;
                for (Move m : caps) ASSERT_TRUE(isTactical(m));
                for (Move m : quiet) ASSERT_FALSE(isTactical(m));
                for (Move m : all) ASSERT_TRUE(isPseudoLegal(*pos, m)) << std::hex << m;

                std::set<Move> legalFull;
                for (Move m : all) {
                    makeMove(*pos, m);
                    if (!moverLeftInCheck(*pos)) legalFull.insert(m);
                    unmakeMove(*pos, m);
                }
                if (sideToMoveInCheck(*pos)) {
                    std::vector<Move> ev = evasions(*pos);
                    std::set<Move> evUnique(ev.begin(), ev.end());
                    ASSERT_EQ(evUnique.size(), ev.size());
                    std::set<Move> legalEv;
                    for (Move m : ev) {
                        ASSERT_TRUE(isPseudoLegal(*pos, m));
                        makeMove(*pos, m);
                        if (!moverLeftInCheck(*pos)) legalEv.insert(m);
                        unmakeMove(*pos, m);
                    }
                    ASSERT_EQ(legalEv, legalFull) << fen << " ply " << ply;
                }
                if (legalFull.empty()) break;
                auto it = legalFull.begin();
                std::advance(it, rng() % legalFull.size());
                makeMove(*pos, *it);
            }
        }
    }
}

// Every quiet check the generator gives is a real one, and every quiet move
// that checks is generated, except a slider moving along its own line
// through the enemy king (it was the only piece between king and a slider).
TEST(QuietChecks, AgreeWithBruteForceOverTheWacSuite) {
    initAttackTables();
    auto owned = std::make_unique<Position>();  // large: its history stacks
    Position& pos = *owned;
    std::ifstream in(std::string(QUORLE_DATA_DIR) + "/wac.epd");
    ASSERT_TRUE(in.good());
    std::string line;
    int positions = 0, generatedTotal = 0;
    while (std::getline(in, line)) {
        // Board, side, castling, en passant.
        std::string fen;
        size_t at = 0;
        for (int field = 0; field < 4; ++field) {
            size_t blank = line.find(' ', at);
            fen += line.substr(at, blank - at) + ' ';
            at = blank + 1;
        }
        fen += "0 1";
        ASSERT_TRUE(readFen(pos, fen.c_str())) << fen;
        if (sideToMoveInCheck(pos)) continue;
        ++positions;

        MoveEntry generated[MoveListCapacity];
        int n = generateQuietChecks(pos, generated);
        generatedTotal += n;
        std::set<Move> set;
        const int k = pos.kingSquare[pos.opponent];
        for (int i = 0; i < n; ++i) {
            Move m = generated[i].move;
            EXPECT_TRUE(set.insert(m).second) << fen << " twice: " << moveText(m);
            EXPECT_FALSE(isTactical(m) || isCastle(m)) << fen << " " << moveText(m);
            EXPECT_TRUE(isPseudoLegal(pos, m)) << fen << " " << moveText(m);
            makeMove(pos, m);
            EXPECT_TRUE(sideToMoveInCheck(pos)) << fen << " no check: " << moveText(m);
            unmakeMove(pos, m);
        }
        MoveEntry quiets[MoveListCapacity];
        int q = generateQuiets(pos, quiets);
        for (int i = 0; i < q; ++i) {
            Move m = quiets[i].move;
            if (isCastle(m) || movePromotion(m)) continue;
            makeMove(pos, m);
            bool checks = sideToMoveInCheck(pos) && !moverLeftInCheck(pos);
            unmakeMove(pos, m);
            if (!checks || set.count(m)) continue;
            int dir = lineDirection[moveFrom(m)][k];
            bool alongKingLine = dir != 0 && dir == lineDirection[moveTo(m)][k];
            EXPECT_TRUE(alongKingLine) << fen << " missed " << moveText(m);
        }
    }
    EXPECT_GT(positions, 250);
    EXPECT_GT(generatedTotal, 300);
}

TEST(QuietChecks, DiscoveredAndDirectChecks) {
    initAttackTables();
    auto owned = std::make_unique<Position>();  // large: its history stacks
    Position& pos = *owned;
    struct Case {
        const char* fen;
        std::set<std::string> expected;
    };
    const Case cases[] = {
        // Every knight move off the e-file uncovers the rook; d6 and f6 also
        // check directly and still come once.
        {"4k3/8/8/8/4N3/8/8/K3R3 w - - 0 1", {"e4c3", "e4c5", "e4d2", "e4d6", "e4f2", "e4f6", "e4g3", "e4g5"}},
        // The pawn leaves the bishop's diagonal.
        {"8/6k1/8/8/3P4/8/1B6/K7 w - - 0 1", {"d4d5"}},
        // The pawn's push stays on the rook's file: nothing.
        {"4k3/8/8/8/4P3/8/8/K3R3 w - - 0 1", {}},
        // Direct checks by a knight, a bishop and a pawn push.
        {"4k3/8/3P4/1N6/8/8/8/K2B4 w - - 0 1", {"b5c7", "d1h5", "d6d7"}},
        // Black to move: rook checks along the file and the rank, a pawn push.
        {"k7/8/8/8/8/3p4/r7/4K3 b - - 0 1", {"a2a1", "a2e2", "d3d2"}},
        // A FEN may leave pawns on their last rank: they have no push, neither
        // as direct checkers nor as discoverers.
        {"P3k3/8/8/8/8/8/8/K7 w - - 0 1", {}},
        {"k2P3R/8/8/8/8/8/8/K7 w - - 0 1", {}},
        {"k7/8/8/8/8/8/8/4K2p b - - 0 1", {}},
        {"k7/8/8/8/8/8/8/K3p2r b - - 0 1", {}},
    };
    for (const Case& c : cases) {
        ASSERT_TRUE(readFen(pos, c.fen)) << c.fen;
        MoveEntry list[MoveListCapacity];
        int n = generateQuietChecks(pos, list);
        std::set<std::string> texts;
        for (int i = 0; i < n; ++i) texts.insert(moveText(list[i].move));
        EXPECT_EQ(texts, c.expected) << c.fen;
        EXPECT_EQ(int(texts.size()), n) << c.fen;
    }
}

}  // namespace
