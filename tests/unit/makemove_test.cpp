// makeMove/unmakeMove: exact restoration, incremental fields equal to their
// values from scratch, castling in both chess variants, rights, promotions,
// and the null move.
#include "tests/unit/board_support.h"

namespace {

using namespace boardtest;

// Makes every pseudo-legal move down to `depth`: after each make the
// incremental fields must equal the scratch values, after each unmake the
// position must be bit-for-bit what it was.
void walk(Position& pos, int depth, std::vector<std::unique_ptr<Position>>& snapshots, u64& checked) {
    MoveEntry list[MoveListCapacity];
    const int n = generateMoves(pos, list, sideToMoveInCheck(pos));
    Position& before = *snapshots[depth];
    before = pos;
    for (int i = 0; i < n; ++i) {
        makeMove(pos, list[i].move);
        ASSERT_TRUE(consistent(pos)) << std::hex << list[i].move;
        ++checked;
        if (depth > 1 && !moverLeftInCheck(pos)) walk(pos, depth - 1, snapshots, checked);
        unmakeMove(pos, list[i].move);
        ASSERT_TRUE(samePosition(before, pos)) << std::hex << list[i].move;
    }
}

TEST(MakeMove, RestoresExactlyAndStaysConsistent) {
    const char* fens[] = {
        "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1",
        "bqnb1rkr/pp3ppp/3ppn2/2p5/5P2/P2P4/NPP1P1PP/BQ1BNRKR w HFhf - 2 9",
        "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1",
        "n1n5/PPPk4/8/8/8/8/4Kppp/5N1N b - - 0 1",
        "1rqbkrbn/1ppppp1p/1n6/p1N3p1/8/2P4P/PP1PPPP1/1RQBKRBN w FBfb - 0 9",
    };
    const int depths[] = {4, 3, 3, 4, 3};
    std::vector<std::unique_ptr<Position>> snapshots;
    for (int d = 0; d <= 4; ++d) snapshots.push_back(std::make_unique<Position>());
    for (int i = 0; i < 5; ++i) {
        auto pos = positionFrom(fens[i]);
        u64 checked = 0;
        walk(*pos, depths[i], snapshots, checked);
        EXPECT_GT(checked, 1000u) << fens[i];
    }
}

TEST(MakeMove, DoublePushSetsEnPassantFileUntilTheNextMove) {
    auto pos = positionFrom("4k3/8/8/8/8/8/P7/4K3 w - - 0 1");
    makeMove(*pos, findMove(*pos, "a2a4"));
    EXPECT_EQ(pos->epFile, 1);
    EXPECT_EQ(pos->hashKey, computeHashKey(*pos));
    makeMove(*pos, findMove(*pos, "e8d8"));
    EXPECT_EQ(pos->epFile, 0);
    EXPECT_EQ(pos->hashKey, computeHashKey(*pos));
}

struct CastleCase {
    const char* fen;
    const char* move;  // king square, castling rook square
    const char* kingTo;
    const char* rookTo;
};

TEST(MakeMove, CastlingPlacesKingAndRook) {
    const CastleCase cases[] = {
        {"r3k2r/8/8/8/8/8/8/R3K2R w KQkq - 0 1", "e1h1", "g1", "f1"},
        {"r3k2r/8/8/8/8/8/8/R3K2R w KQkq - 0 1", "e1a1", "c1", "d1"},
        {"r3k2r/8/8/8/8/8/8/R3K2R b KQkq - 0 1", "e8a8", "c8", "d8"},
        {"4k3/8/8/8/8/8/8/5KR1 w K - 0 1", "f1g1", "g1", "f1"},  // king and rook swap
        {"4k3/8/8/8/8/8/8/6KR w K - 0 1", "g1h1", "g1", "f1"},   // the king stays
        {"4k3/8/8/8/8/8/8/3RK3 w Q - 0 1", "e1d1", "c1", "d1"},   // the rook stays
        {"4k3/8/8/8/8/8/8/RK6 w Q - 0 1", "b1a1", "c1", "d1"},
        {"1r4k1/8/8/8/8/8/8/6K1 b b - 0 1", "g8b8", "c8", "d8"},
    };
    for (const CastleCase& c : cases) {
        auto pos = positionFrom(c.fen);
        auto before = std::make_unique<Position>(*pos);
        Move m = findMove(*pos, c.move);
        ASSERT_TRUE(isCastle(m)) << c.fen;
        const int us = pos->sideToMove;
        const u8 fifty = pos->fiftyCount;
        makeMove(*pos, m);
        EXPECT_EQ(pos->board[sq(c.kingTo)], King) << c.fen;
        EXPECT_EQ(pos->board[sq(c.rookTo)], Rook) << c.fen;
        EXPECT_EQ(pos->kingSquare[us], sq(c.kingTo)) << c.fen;
        EXPECT_EQ(popCount(pos->pieces[us][Rook] | pos->pieces[us][King]),
                  popCount(before->pieces[us][Rook] | before->pieces[us][King]))
            << c.fen;
        EXPECT_EQ(pos->castleRights & (us == White ? 3 : 12), 0) << c.fen;
        EXPECT_EQ(pos->fiftyCount, fifty + 1) << c.fen;
        EXPECT_TRUE(consistent(*pos)) << c.fen;
        unmakeMove(*pos, m);
        EXPECT_TRUE(samePosition(*before, *pos)) << c.fen;
    }
}

TEST(MakeMove, RookMovesAndCapturesOnCastlingSquaresDropRights) {
    auto pos = positionFrom("r3k2r/8/8/8/8/8/8/R3K2R w KQkq - 0 1");
    makeMove(*pos, findMove(*pos, "a1a8"));
    EXPECT_EQ(pos->castleRights, WhiteKingside | BlackKingside);
    EXPECT_EQ(pos->fiftyCount, 0);
    EXPECT_TRUE(consistent(*pos));

    pos = positionFrom("r3k2r/8/8/8/8/8/8/R3K2R w KQkq - 5 1");
    makeMove(*pos, findMove(*pos, "h1h5"));
    EXPECT_EQ(pos->castleRights, WhiteQueenside | BlackKingside | BlackQueenside);
    EXPECT_EQ(pos->fiftyCount, 6);

    // Chess960: the rights follow the castling rooks' own squares.
    pos = positionFrom("1r2k1r1/8/8/8/8/8/8/1R2K1R1 w GBgb - 0 1");
    makeMove(*pos, findMove(*pos, "g1g8"));
    EXPECT_EQ(pos->castleRights, WhiteQueenside | BlackQueenside);
    EXPECT_TRUE(consistent(*pos));
}

TEST(MakeMove, FiftyMoveCounterSaturatesInsteadOfWrapping) {
    // A game the GUI lets run far past the fifty-move limit.
    auto pos = positionFrom("4k3/8/8/8/8/8/8/R3K3 w - - 0 1");
    pos->fiftyCount = 255;
    Move m = findMove(*pos, "a1a2");
    makeMove(*pos, m);
    EXPECT_EQ(pos->fiftyCount, 255);
    unmakeMove(*pos, m);
    EXPECT_EQ(pos->fiftyCount, 255);
}

TEST(MakeMove, PromotionCaptureOnCastlingRookSquare) {
    auto pos = positionFrom("r3k2r/1P6/8/8/8/8/8/4K3 w kq - 0 1");
    auto before = std::make_unique<Position>(*pos);
    Move m = findMove(*pos, "b7a8q");
    EXPECT_EQ(moveCaptured(m), Rook);
    makeMove(*pos, m);
    EXPECT_EQ(pos->material[White], 975);
    EXPECT_EQ(pos->material[Black], 500);
    EXPECT_EQ(pos->castleRights, BlackKingside);
    EXPECT_EQ(pos->pawnKey, 0u);
    EXPECT_EQ(pos->materialSignature, (0x10000ULL << 32) | 0x1000ULL);
    EXPECT_EQ(pos->phase[White], 4);
    EXPECT_EQ(pos->fiftyCount, 0);
    EXPECT_TRUE(consistent(*pos));
    unmakeMove(*pos, m);
    EXPECT_TRUE(samePosition(*before, *pos));
}

TEST(MakeMove, EnPassantRemovesThePawnBehind) {
    auto pos = positionFrom("4k3/8/8/2PpP3/8/8/8/4K3 w - d6 0 1");
    Move m = findMove(*pos, "e5d6");
    ASSERT_TRUE(isEnPassant(m));
    makeMove(*pos, m);
    EXPECT_EQ(pos->board[D5], Empty);
    EXPECT_EQ(pos->pieces[Black][Pawn], 0u);
    EXPECT_EQ(pos->board[D6], Pawn);
    EXPECT_TRUE(consistent(*pos));
}

TEST(MakeMove, StacksRecordTheStateBeforeEachMove) {
    auto pos = positionFrom("rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1");
    pos->history[0].inCheck = 1;  // the search's flags are not touched by making moves
    const u64 key = pos->hashKey;
    Move m = findMove(*pos, "g1f3");
    makeMove(*pos, m);
    EXPECT_EQ(pos->historyCount, 1);
    EXPECT_EQ(pos->ply, 1);
    EXPECT_EQ(pos->keyStack[0], key);
    EXPECT_EQ(pos->history[0].hashKey, key);
    EXPECT_EQ(pos->history[0].move, m);
    EXPECT_EQ(pos->history[0].castleRights, 15);
    EXPECT_EQ(pos->history[0].inCheck, 1);
    EXPECT_EQ(pos->fiftyCount, 1);
}

TEST(MakeMove, NullMove) {
    auto pos = positionFrom("rnbqkbnr/ppp1pppp/8/8/3pP3/8/PPP2PPP/RNBQKBNR b KQkq e3 7 3");
    auto before = std::make_unique<Position>(*pos);
    makeNullMove(*pos);
    EXPECT_EQ(pos->sideToMove, White);
    EXPECT_EQ(pos->opponent, Black);
    EXPECT_EQ(pos->epFile, 0);
    EXPECT_EQ(pos->fiftyCount, 0);
    EXPECT_EQ(pos->hashKey, computeHashKey(*pos));
    EXPECT_EQ(pos->historyCount, 1);
    EXPECT_EQ(pos->ply, 1);
    EXPECT_EQ(pos->history[0].move, 0u);
    EXPECT_EQ(pos->history[0].inCheck, 0);
    EXPECT_EQ(pos->history[0].zeroWindow, 1);
    EXPECT_EQ(pos->keyStack[0], before->hashKey);
    // A move inside the null move's subtree comes back out cleanly.
    Move m = findMove(*pos, "g1f3");
    makeMove(*pos, m);
    EXPECT_TRUE(consistent(*pos));
    unmakeMove(*pos, m);
    unmakeNullMove(*pos);
    EXPECT_TRUE(samePosition(*before, *pos));
}

// The check the sanitizer build runs after every make and unmake names the
// first field that disagrees with a rebuild.
TEST(MakeMove, StateCheckNamesTheWrongField) {
    struct Case {
        const char* fault;
        void (*spoil)(Position&);
    };
    const Case cases[] = {
        {"colourOccupied", [](Position& p) { p.colourOccupied[White] ^= bitOf(E4); }},
        {"material", [](Position& p) { p.material[Black] += 1; }},
        {"phase", [](Position& p) { p.phase[White] -= 1; }},
        {"kingSquare", [](Position& p) { p.kingSquare[White] = E2; }},
        {"occupied", [](Position& p) { p.occupied |= bitOf(E4); }},
        {"board", [](Position& p) { p.board[E4] = Knight; }},
        {"materialSignature", [](Position& p) { p.materialSignature += 1; }},
        {"stage", [](Position& p) { p.stage ^= 1; }},
        {"hashKey", [](Position& p) { p.hashKey ^= 1; }},
        {"pawnKey", [](Position& p) { p.pawnKey ^= 1; }},
    };
    for (const Case& c : cases) {
        auto pos = positionFrom("rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1");
        ASSERT_EQ(incrementalStateFault(*pos), nullptr);
        c.spoil(*pos);
        const char* fault = incrementalStateFault(*pos);
        ASSERT_NE(fault, nullptr) << c.fault;
        EXPECT_STREQ(fault, c.fault);
    }
}

}  // namespace
