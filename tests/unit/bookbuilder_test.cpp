// Book builder: move texts resolved against the board, lines replayed into
// the book with their weights and rates, and the written file.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "board/fen.h"
#include "board/legality.h"
#include "board/makemove.h"
#include "board/movegen.h"
#include "book/book.h"
#include "book/bookbuilder.h"
#include "frontend/engine.h"
#include "search/reset.h"
#include "tests/temp_files.h"
#include "tests/unit/position_support.h"
#include "frontend/game.h"

namespace {

int sq(const char* name) { return makeSquare(name[0] - 'a', name[1] - '1'); }

class Builder : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        engine_ = new Engine();
        initialise(*engine_, 1);
    }
    static void TearDownTestSuite() {
        releaseEngine(*engine_);
        delete engine_;
        engine_ = nullptr;
    }
    void SetUp() override {
        char pattern[] = "/tmp/quorle-builder-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        dir_ = pattern;
        clearBook();
        setStartPosition(engine_->game);
    }
    void TearDown() override {
        clearBook();
        for (const std::string& f : files_) remove(f.c_str());
        rmdir(dir_.c_str());
    }
    std::string path(const std::string& name) {
        files_.push_back(dir_ + "/" + name);
        return files_.back();
    }
    std::string writePgn(const std::string& text) {
        const std::string name = path("games" + std::to_string(files_.size()) + ".pgn");
        FILE* f = fopen(name.c_str(), "wb");
        EXPECT_NE(f, nullptr);
        fwrite(text.data(), 1, text.size(), f);
        fclose(f);
        return name;
    }
    static std::string game(const char* result, const std::string& movetext) {
        return std::string("[Event \"t\"]\n[Result \"") + result + "\"]\n\n" + movetext + " " + result + "\n\n";
    }
    int build(const std::string& pgn, const std::string& book, int depth, int count) {
        return buildBook(engine_->game.position, pgn.c_str(), book.c_str(), depth, count);
    }
    // The key of the position after the given coordinate moves from the start.
    static u64 keyAfter(std::initializer_list<Move> moves) {
        auto pos = std::make_unique<Position>();
        setStartPosition(*pos);
        for (Move m : moves) makeMove(*pos, m);
        return pos->hashKey;
    }

    static Engine* engine_;
    std::string dir_;
    std::vector<std::string> files_;
};
Engine* Builder::engine_ = nullptr;

const Move E2E4 = encodeMove(E2, E4, Pawn, 0, 0, DoublePushFlag);
const Move E7E5 = encodeMove(E7, E5, Pawn, 0, 0, DoublePushFlag);
const Move G1F3 = encodeMove(G1, F3, Knight);
const Move D2D4 = encodeMove(D2, D4, Pawn, 0, 0, DoublePushFlag);

// Resolves a text in a FEN position; 0 when it names no legal move.
Move resolveIn(const char* fen, const char* text) {
    auto pos = positionFromFen(fen);
    MoveEntry moves[MoveListCapacity];
    const int count = generateMoves(*pos, moves, sideToMoveInCheck(*pos));
    const u64 key = pos->hashKey;
    const Move m = resolveMoveText(*pos, moves, count, text);
    EXPECT_EQ(pos->hashKey, key) << "position changed by " << text;
    return m;
}

TEST_F(Builder, ResolvesSanTexts) {
    struct Row {
        const char* fen;
        const char* text;
        int from, to;  // -1: no move
        int promotion;
    };
    const char* Start = "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1";
    const char* TwoKnights = "rnbqkb1r/ppp2ppp/5n2/3pp3/4P3/8/PPPP1PPP/RNBQKBNR b KQkq - 0 1";  // b8, f6 reach d7
    const char* TwoRooks = "k7/8/8/8/8/4R3/8/4R1K1 w - - 0 1";  // rooks e1 and e3 both reach e2
    const char* EnPassant = "4k3/8/8/3pP3/8/8/8/4K3 w - d6 0 1";
    const char* Promotion = "8/1P2k3/8/8/8/8/8/4K3 w - - 0 1";
    const char* CaptureRight = "4k3/8/8/8/8/8/6p1/4KR1R b - - 0 1";  // gxf1 and gxh1
    const char* ThreeQueens = "8/7k/8/8/8/Q7/8/Q1Q3K1 w - - 0 1";  // a1, a3, c1 all reach b2
    const Row rows[] = {
        {Start, "e4", sq("e2"), sq("e4"), 0},
        {Start, "Nf3", sq("g1"), sq("f3"), 0},
        {Start, "Nf3+", sq("g1"), sq("f3"), 0},  // check signs and marks are ignored
        {Start, "Nf3!?", sq("g1"), sq("f3"), 0},
        {Start, "e5", -1, -1, 0},
        {Start, "Ke2", -1, -1, 0},  // blocked
        {Start, "Zf3", -1, -1, 0},
        {Start, "", -1, -1, 0},
        {Start, "N", -1, -1, 0},
        {Start, "Nf", -1, -1, 0},
        {Start, "Nf9", -1, -1, 0},
        {TwoKnights, "Nbd7", sq("b8"), sq("d7"), 0},
        {TwoKnights, "Nfd7", sq("f6"), sq("d7"), 0},
        {TwoKnights, "Nxe4", sq("f6"), sq("e4"), 0},
        {TwoRooks, "R1e2", sq("e1"), sq("e2"), 0},
        {TwoRooks, "R3e2", sq("e3"), sq("e2"), 0},
        {EnPassant, "exd6", sq("e5"), sq("d6"), 0},
        {EnPassant, "exd6e.p.", sq("e5"), sq("d6"), 0},
        {Promotion, "b8=Q", sq("b7"), sq("b8"), Queen},
        {Promotion, "b8=N+", sq("b7"), sq("b8"), Knight},
        {Promotion, "b8=K", -1, -1, 0},
        {Promotion, "b8=", -1, -1, 0},
        {CaptureRight, "gxf1=Q+", sq("g2"), sq("f1"), Queen},
        {CaptureRight, "gxh1=R", sq("g2"), sq("h1"), Rook},
        {ThreeQueens, "Qa1b2", sq("a1"), sq("b2"), 0},  // neither file nor rank alone tells
        {ThreeQueens, "Qa3b2", sq("a3"), sq("b2"), 0},
        {ThreeQueens, "Qc1xb2", sq("c1"), sq("b2"), 0},
        {ThreeQueens, "Q3b2", sq("a3"), sq("b2"), 0},
        {ThreeQueens, "Qcb2", sq("c1"), sq("b2"), 0},
    };
    for (const Row& row : rows) {
        const Move m = resolveIn(row.fen, row.text);
        if (row.from < 0) {
            EXPECT_EQ(m, NoMove) << row.text;
            continue;
        }
        ASSERT_NE(m, NoMove) << row.text;
        EXPECT_EQ(moveFrom(m), row.from) << row.text;
        EXPECT_EQ(moveTo(m), row.to) << row.text;
        EXPECT_EQ(movePromotion(m), row.promotion) << row.text;
    }
    const Move ep = resolveIn(EnPassant, "exd6");
    EXPECT_TRUE(isEnPassant(ep));
    EXPECT_EQ(moveCaptured(ep), Pawn);
    EXPECT_TRUE(isDoublePush(resolveIn(Start, "e4")));
    EXPECT_EQ(moveCaptured(resolveIn(TwoKnights, "Nxe4")), Pawn);
}

TEST_F(Builder, PinnedPieceIsNotTheMovePlayed) {
    // Knights on c3 and g3 could both go to e4 were the c3 knight not pinned by
    // the bishop on a5 against the king on e1; SAN then writes plain "Ne4".
    const char* fen = "4k3/8/8/b7/8/2N3N1/8/4K3 w - - 0 1";
    const Move m = resolveIn(fen, "Ne4");
    ASSERT_NE(m, NoMove);
    EXPECT_EQ(moveFrom(m), sq("g3"));
    EXPECT_EQ(resolveIn(fen, "Nce4"), NoMove);
}

TEST_F(Builder, CastlingTexts) {
    const char* White = "r3k2r/pppppppp/8/8/8/8/PPPPPPPP/R3K2R w KQkq - 0 1";
    const char* Black = "r3k2r/pppppppp/8/8/8/8/PPPPPPPP/R3K2R b KQkq - 0 1";
    struct Row {
        const char* fen;
        const char* text;
        int from, to;
    };
    const Row rows[] = {
        {White, "O-O", sq("e1"), sq("h1")},   {White, "O-O-O", sq("e1"), sq("a1")},
        {Black, "O-O", sq("e8"), sq("h8")},   {Black, "O-O-O", sq("e8"), sq("a8")},
        {White, "O-O+", -1, -1},              {White, "O-O-O#", -1, -1},
        {White, "0-0", -1, -1},               {White, "Kh1", -1, -1},  // not a way to write castling
        {White, "Kg1", -1, -1},
    };
    for (const Row& row : rows) {
        const Move m = resolveIn(row.fen, row.text);
        if (row.from < 0) {
            EXPECT_EQ(m, NoMove) << row.text;
            continue;
        }
        ASSERT_NE(m, NoMove) << row.text;
        EXPECT_TRUE(isCastle(m)) << row.text;
        EXPECT_EQ(moveFrom(m), row.from) << row.text;
        EXPECT_EQ(moveTo(m), row.to) << row.text;
    }
    // No right to castle: nothing matches.
    EXPECT_EQ(resolveIn("r3k2r/8/8/8/8/8/8/R3K2R w - - 0 1", "O-O"), NoMove);
}

TEST_F(Builder, OneGameGivesThreePositions) {
    const std::string pgn = writePgn(game("1-0", "1. e4 e5 2. Nf3"));
    const std::string book = path("one.bin");
    ASSERT_EQ(build(pgn, book, 3, 1), 1);

    ASSERT_TRUE(loadBook(engine_->game, book.c_str()));
    ASSERT_EQ(bookEntryCount(), 3u);
    const struct {
        u64 key;
        Move move;
    } expected[] = {{keyAfter({}), E2E4}, {keyAfter({E2E4}), E7E5}, {keyAfter({E2E4, E7E5}), G1F3}};
    for (const auto& e : expected) {
        const BookEntry* entry = findBookEntry(e.key);
        ASSERT_NE(entry, nullptr);
        ASSERT_EQ(entry->moveCount, 1u);
        EXPECT_EQ(entry->moves[0].move, e.move);
        EXPECT_EQ(entry->moves[0].weight, 1u);
        EXPECT_EQ(entry->moves[0].whiteWinRate, 100);
        EXPECT_EQ(entry->moves[0].blackWinRate, 0);
    }
    // The engine is left on the start position with an empty game record.
    EXPECT_EQ(engine_->game.position.hashKey, keyAfter({}));
    EXPECT_EQ(engine_->game.gameMoveCount, 0);
    EXPECT_EQ(engine_->game.bookPly, 0);
}

TEST_F(Builder, TooFewGamesGiveAnEmptyBookFile) {
    const std::string pgn = writePgn(game("1-0", "1. e4 e5 2. Nf3"));
    const std::string book = path("empty.bin");
    ASSERT_EQ(build(pgn, book, 3, 2), 1);
    const std::vector<u8> expected = {'B', 'O', 'O', 'K', 1, 0, 1, 0, 0, 0, 0, 0};
    EXPECT_EQ(readAll(book), expected);
}

TEST_F(Builder, WeightsOrderMovesAndRatesAreTruncatedPercentages) {
    std::string text;
    for (int i = 0; i < 5; ++i) text += game("0-1", "1. d4 d5");
    const char* results[] = {"1-0", "1-0", "1-0", "1/2-1/2", "1-0", "0-1", "0-1", "1-0", "1/2-1/2", "1-0"};
    for (const char* r : results) text += game(r, "1. e4 e5");
    const std::string book = path("weights.bin");
    ASSERT_EQ(build(writePgn(text), book, 1, 1), 1);
    ASSERT_TRUE(loadBook(engine_->game, book.c_str()));
    const BookEntry* start = findBookEntry(keyAfter({}));
    ASSERT_NE(start, nullptr);
    ASSERT_EQ(start->moveCount, 2u);
    EXPECT_EQ(start->moves[0].move, E2E4);  // first seen second, but heavier
    EXPECT_EQ(start->moves[0].weight, 10u);
    EXPECT_EQ(start->moves[0].whiteWinRate, 60);
    EXPECT_EQ(start->moves[0].blackWinRate, 20);
    EXPECT_EQ(start->moves[1].move, D2D4);
    EXPECT_EQ(start->moves[1].weight, 5u);
    EXPECT_EQ(start->moves[1].blackWinRate, 100);

    // Three wins and a draw out of four: 75 and 0. Two of three: 66 (truncated).
    text.clear();
    for (const char* r : {"1-0", "1-0", "1/2-1/2", "1-0"}) text += game(r, "1. c4 c5");
    for (const char* r : {"0-1", "0-1", "1-0"}) text += game(r, "1. Nf3 Nf6");
    ASSERT_EQ(build(writePgn(text), book, 1, 1), 1);
    ASSERT_TRUE(loadBook(engine_->game, book.c_str()));
    start = findBookEntry(keyAfter({}));
    ASSERT_NE(start, nullptr);
    ASSERT_EQ(start->moveCount, 2u);
    EXPECT_EQ(start->moves[0].weight, 4u);
    EXPECT_EQ(start->moves[0].whiteWinRate, 75);
    EXPECT_EQ(start->moves[0].blackWinRate, 0);
    EXPECT_EQ(start->moves[1].weight, 3u);
    EXPECT_EQ(start->moves[1].whiteWinRate, 33);
    EXPECT_EQ(start->moves[1].blackWinRate, 66);
}

TEST_F(Builder, CastlingAndEnPassantAreReplayed) {
    // 1. e4 Nf6 2. e5 d5 3. exd6 (en passant) ... 4. Nf3 ... 5. Be2 ... 6. O-O
    const std::string pgn = writePgn(game("1/2-1/2", "1. e4 Nf6 2. e5 d5 3. exd6 e6 4. Nf3 Be7 5. Be2 O-O 6. O-O"));
    const std::string book = path("castle.bin");
    ASSERT_EQ(build(pgn, book, 11, 1), 1);
    ASSERT_TRUE(loadBook(engine_->game, book.c_str()));
    EXPECT_EQ(bookEntryCount(), 11u);

    auto pos = std::make_unique<Position>();
    setStartPosition(*pos);
    int castles = 0, enPassants = 0;
    for (int ply = 0; ply < 11; ++ply) {
        const BookEntry* entry = findBookEntry(pos->hashKey);
        ASSERT_NE(entry, nullptr) << ply;
        ASSERT_EQ(entry->moveCount, 1u);
        const Move m = entry->moves[0].move;
        ASSERT_TRUE(isPseudoLegal(*pos, m)) << ply;
        castles += isCastle(m);
        enPassants += isEnPassant(m);
        makeMove(*pos, m);
    }
    EXPECT_EQ(enPassants, 1);
    EXPECT_EQ(castles, 2);
    EXPECT_EQ(pos->board[G1], King);
    EXPECT_EQ(pos->board[F1], Rook);
    EXPECT_EQ(pos->board[G8], King);
    EXPECT_EQ(pos->board[F8], Rook);
}

TEST_F(Builder, UnresolvableTextEndsTheLine) {
    // "Ke3" cannot be played after 1. e4 e5: the two positions before it stay,
    // nothing after it is stored.
    const std::string pgn = writePgn(game("1-0", "1. e4 e5 2. Ke3 Nc6 3. Nf3"));
    const std::string book = path("broken.bin");
    ASSERT_EQ(build(pgn, book, 5, 1), 1);
    ASSERT_TRUE(loadBook(engine_->game, book.c_str()));
    EXPECT_EQ(bookEntryCount(), 2u);
    EXPECT_NE(findBookEntry(keyAfter({})), nullptr);
    EXPECT_NE(findBookEntry(keyAfter({E2E4})), nullptr);
    EXPECT_EQ(findBookEntry(keyAfter({E2E4, E7E5})), nullptr);
}

TEST_F(Builder, RefusedRequests) {
    const std::string pgn = writePgn(game("1-0", "1. e4 e5 2. Nf3"));
    for (int depth : {0, -1, 33, 1000}) {
        const std::string book = path("refused" + std::to_string(depth + 10) + ".bin");
        EXPECT_EQ(build(pgn, book, depth, 1), 0) << depth;
        EXPECT_EQ(fopen(book.c_str(), "rb"), nullptr) << depth;
    }
    const std::string book = path("nopgn.bin");
    EXPECT_EQ(build(dir_ + "/missing.pgn", book, 3, 1), 0);
    EXPECT_EQ(fopen(book.c_str(), "rb"), nullptr);
    // A book that cannot be written is a failed build.
    EXPECT_EQ(build(pgn, dir_ + "/no/such/dir/book.bin", 3, 1), 0);
    // Depth 32 is the deepest line that fits.
    EXPECT_EQ(build(pgn, path("deep.bin"), 32, 1), 1);
}

TEST_F(Builder, NegativeCountKeepsEveryLine) {
    const std::string pgn = writePgn(game("1-0", "1. e4 e5 2. Nf3"));
    const std::string book = path("negative.bin");
    ASSERT_EQ(build(pgn, book, 3, -5), 1);
    ASSERT_TRUE(loadBook(engine_->game, book.c_str()));
    EXPECT_EQ(bookEntryCount(), 3u);
}

TEST_F(Builder, GamesBookRoundTrip) {
    // The bundled collection at the default build settings: every key written
    // is found again after loading, the first and the last included, and
    // every stored move is pseudo-legal where a replay reaches it.
    const std::string book = path("games.bin");
    ASSERT_EQ(build(QUORLE_REPO_DIR "/data/games.pgn", book, 20, 2), 1);
    std::vector<u64> keys;
    for (u32 i = 0; i < bookEntryCount(); ++i) keys.push_back(bookEntryAt(i).key);
    ASSERT_GT(keys.size(), 10000u);

    clearBook();
    ASSERT_TRUE(loadBook(engine_->game, book.c_str()));
    ASSERT_EQ(bookEntryCount(), keys.size());
    for (u32 i = 0; i + 1 < bookEntryCount(); ++i) ASSERT_LT(bookEntryAt(i).key, bookEntryAt(i + 1).key);
    for (u64 key : keys) ASSERT_NE(findBookEntry(key), nullptr) << key;
    EXPECT_EQ(findBookEntry(keys.front())->key, bookEntryAt(0).key);
    EXPECT_EQ(findBookEntry(keys.back())->key, bookEntryAt(u32(keys.size() - 1)).key);

    const BookEntry* start = findBookEntry(keyAfter({}));
    ASSERT_NE(start, nullptr);
    EXPECT_EQ(start->moves[0].move, E2E4);
    EXPECT_EQ(start->moves[1].move, D2D4);

    // Follow the heaviest move as far as the book goes.
    auto pos = std::make_unique<Position>();
    setStartPosition(*pos);
    int plies = 0;
    for (const BookEntry* e = start; e != nullptr && plies < 20; e = findBookEntry(pos->hashKey), ++plies) {
        ASSERT_TRUE(isPseudoLegal(*pos, e->moves[0].move)) << plies;
        makeMove(*pos, e->moves[0].move);
        ASSERT_FALSE(moverLeftInCheck(*pos)) << plies;
    }
    EXPECT_EQ(plies, 20);
}

}  // namespace
