// Move text in both directions: coordinate and long algebraic output, the
// single-move and move-list readers with castling in both notations, the
// promotion letter rules, refusal of impossible moves, and the bounds of the
// game record and the position's stacks.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>

#include "board/attacks.h"
#include "board/fen.h"
#include "board/movetext.h"
#include "frontend/engine.h"
#include "search/pvline.h"
#include "frontend/game.h"

namespace {

constexpr const char* StartFen = "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1";
constexpr const char* CastlingFen = "r3k2r/8/8/8/8/8/8/R3K2R w KQkq - 0 1";
constexpr const char* BlackCastlingFen = "r3k2r/8/8/8/8/8/8/R3K2R b KQkq - 0 1";
// Chess960: White king e1 with its rooks on b1 and g1.
constexpr const char* Fischer960Fen = "4k3/8/8/8/8/8/8/1R2K1R1 w KQ - 0 1";

class MoveTextTest : public testing::Test {
protected:
    static void SetUpTestSuite() { initAttackTables(); }

    void setUp(const char* fen, int chess960 = 0) {
        ASSERT_TRUE(readFen(engine->game, fen)) << fen;
        engine->game.chess960 = chess960;
    }
    std::string fen() const {
        char text[FenBufferSize];
        writeFen(engine->game.position, text);
        return text;
    }
    std::string coordinate(Move m) const {
        char text[8];
        moveToCoordinate(m, castleTextOf(engine->game), text);
        return text;
    }
    static std::string longText(Move m) {
        char text[16];
        moveToLongText(m, text);
        return text;
    }

    std::unique_ptr<Engine> engine = std::make_unique<Engine>();
};

TEST_F(MoveTextTest, LongTextForms) {
    struct Case {
        Move move;
        const char* text;
    } cases[] = {
        {NoMove, ""},
        {encodeMove(G1, F3, Knight), "Ng1-f3"},
        {encodeMove(E2, E4, Pawn, 0, 0, DoublePushFlag), "e2-e4"},
        {encodeMove(D1, D7, Queen, Pawn), "Qd1xd7"},
        {encodeMove(E5, D6, Pawn, Pawn, 0, EnPassantFlag), "e5xd6e.p"},
        {encodeMove(E7, E8, Pawn, 0, Queen), "e7-e8=Q"},
        {encodeMove(B7, A8, Pawn, Rook, Knight), "b7xa8=N"},
        {encodeMove(E1, H1, King, 0, 0, CastleFlag), "O-O"},
        {encodeMove(E8, A8, King, 0, 0, CastleFlag), "O-O-O"},
        // Chess960: king g1 with the rook on h1, king b8 with the rook on a8.
        {encodeMove(G1, H1, King, 0, 0, CastleFlag), "O-O"},
        {encodeMove(B8, A8, King, 0, 0, CastleFlag), "O-O-O"},
        {encodeMove(E1, E2, King), "Ke1-e2"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(longText(c.move), c.text);
    }
}

TEST_F(MoveTextTest, CoordinateTextInBothCastlingNotations) {
    struct Case {
        Move move;
        const char* standard;
        const char* chess960;
    } cases[] = {
        {encodeMove(E2, E4, Pawn, 0, 0, DoublePushFlag), "e2e4", "e2e4"},
        {encodeMove(E7, E8, Pawn, 0, Queen), "e7e8q", "e7e8q"},
        {encodeMove(A2, B1, Pawn, Knight, Knight), "a2b1n", "a2b1n"},
        {encodeMove(E1, H1, King, 0, 0, CastleFlag), "e1g1", "e1h1"},
        {encodeMove(E1, A1, King, 0, 0, CastleFlag), "e1c1", "e1a1"},
        {encodeMove(E8, H8, King, 0, 0, CastleFlag), "e8g8", "e8h8"},
        {encodeMove(E8, A8, King, 0, 0, CastleFlag), "e8c8", "e8a8"},
        // A castling rook off the corner is named by its own square.
        {encodeMove(E1, B1, King, 0, 0, CastleFlag), "e1b1", "e1b1"},
        {encodeMove(E1, G1, King, 0, 0, CastleFlag), "e1g1", "e1g1"},
        // An ordinary king move to a corner is not rewritten.
        {encodeMove(G1, H1, King), "g1h1", "g1h1"},
    };
    for (const Case& c : cases) {
        engine->game.chess960 = 0;
        EXPECT_EQ(coordinate(c.move), c.standard);
        engine->game.chess960 = 1;
        EXPECT_EQ(coordinate(c.move), c.chess960);
    }
}

TEST_F(MoveTextTest, PvTextJoinsMovesWithSingleBlanks) {
    auto line = std::make_unique<PvLine>();
    line->length = 0;
    char text[PvCapacity * 6];
    pvToText(*line, castleTextOf(engine->game), text);
    EXPECT_STREQ(text, "");

    line->length = 3;
    line->pairs[0].move = encodeMove(E2, E4, Pawn, 0, 0, DoublePushFlag);
    line->pairs[1].move = encodeMove(E8, H8, King, 0, 0, CastleFlag);
    line->pairs[2].move = encodeMove(B7, A8, Pawn, Rook, Queen);
    pvToText(*line, castleTextOf(engine->game), text);
    EXPECT_STREQ(text, "e2e4 e8g8 b7a8q");

    // A full line of the longest texts fits the documented buffer.
    line->length = PvCapacity;
    for (int i = 0; i < PvCapacity; ++i) line->pairs[i].move = encodeMove(B7, A8, Pawn, Rook, Queen);
    pvToText(*line, castleTextOf(engine->game), text);
    EXPECT_EQ(strlen(text), size_t(PvCapacity * 6 - 1));
}

// One text played in one position: whether it is accepted, and how the move
// it made reads back.
struct PlayCase {
    const char* fen;
    int chess960;
    const char* text;
    const char* coordinate;  // null: the text is refused
    const char* longText;
};

const PlayCase PlayCases[] = {
    {StartFen, 0, "e2e4", "e2e4", "e2-e4"},
    {StartFen, 0, "g1f3", "g1f3", "Ng1-f3"},
    // Texts of other lengths are read as their first four characters.
    {StartFen, 0, "e2e4xx", "e2e4", "e2-e4"},
    {StartFen, 0, "e2e4x", nullptr, nullptr},
    {StartFen, 0, "e2e", nullptr, nullptr},
    {StartFen, 0, "", nullptr, nullptr},
    {StartFen, 0, "i2i4", nullptr, nullptr},
    {StartFen, 0, "e2e9", nullptr, nullptr},
    {StartFen, 0, "e7e5", nullptr, nullptr},   // the other side's piece
    {StartFen, 0, "e3e4", nullptr, nullptr},   // empty from-square
    {StartFen, 0, "Ox", nullptr, nullptr},
    {StartFen, 0, "O-O", nullptr, nullptr},    // path not clear
    // Impossible geometry that the pseudo-legality test alone lets through.
    {StartFen, 0, "e2e5", nullptr, nullptr},
    {StartFen, 0, "b1d3", nullptr, nullptr},
    {"4k3/8/8/8/8/8/8/4K3 w - - 0 1", 0, "e1e3", nullptr, nullptr},
    // King step to g1 without a castling rook: rewritten to an empty h1.
    {"4k3/8/8/8/8/8/8/4K3 w - - 0 1", 0, "e1g1", nullptr, nullptr},
    {"4k3/8/8/8/8/8/8/4K2R w - - 0 1", 0, "e1g1", nullptr, nullptr},  // rook but no right
    {"4k3/8/8/8/8/8/8/4K3 w - - 0 1", 0, "e1d1", "e1d1", "Ke1-d1"},
    // Without the castling right, or as a step to the next file, a king text
    // to the g- or c-file is an ordinary king move in standard notation.
    {"8/8/8/8/8/5k2/8/5K1R w - - 0 1", 0, "f1g1", "f1g1", "Kf1-g1"},
    {"6k1/5p2/p5p1/P6p/1n6/1r1P2P1/1B3P1P/1R3K2 w - - 3 34", 0, "f1g1", "f1g1", "Kf1-g1"},
    {"4k3/8/8/8/8/8/8/5K1R w K - 0 1", 0, "f1g1", "f1g1", "Kf1-g1"},
    {"4k3/8/8/8/8/8/8/7K w - - 0 1", 0, "h1g1", "h1g1", "Kh1-g1"},
    {"4k3/8/8/8/8/8/8/1K6 w - - 0 1", 0, "b1c1", "b1c1", "Kb1-c1"},
    {"4k3/8/8/8/8/8/8/R2K4 w Q - 0 1", 0, "d1c1", "d1c1", "Kd1-c1"},
    {"5k2/8/8/8/8/8/8/4K3 b - - 0 1", 0, "f8g8", "f8g8", "Kf8-g8"},
    {"3k4/8/8/8/8/8/8/4K3 b - - 0 1", 0, "d8c8", "d8c8", "Kd8-c8"},
    {"4k3/8/8/8/8/8/8/R3K2R w Q - 0 1", 0, "e1g1", nullptr, nullptr},  // right of the other wing only
    // A king set up next to g1/c1 steps there: the text is never a move to
    // the rook's square, whatever stands on it, nor a castling that cannot be.
    {"7k/8/8/8/8/8/6K1/7b w - - 0 1", 0, "g2g1", "g2g1", "Kg2-g1"},
    {"7k/8/8/8/8/8/8/3K3n w - - 0 1", 0, "d1c1", "d1c1", "Kd1-c1"},
    {"k7/8/8/8/8/8/8/5K1R w - - 0 1", 0, "f1g1", "f1g1", "Kf1-g1"},
    // Castling with a rook on c1 is written as the king taking it, which must
    // read back as that castling rather than as the c1 step of the other wing.
    {"7k/8/8/8/8/8/8/RKR5 w KQ - 0 1", 0, "b1c1", "b1c1", "O-O"},
    // A step to the next file stays a step even where castling with a rook
    // off the corner would take the king to the same square: that castling is
    // written as the king taking its rook ("d1b1").
    {"r3k2r/8/8/8/8/8/8/rR1K3R w KQkq - 0 1", 0, "d1c1", "d1c1", "Kd1-c1"},
    {"r3k2r/8/8/8/8/8/8/1R1K3R w KQkq - 0 1", 0, "d1c1", "d1c1", "Kd1-c1"},
    {"r3k2r/8/8/8/8/8/8/1R1K3R w KQkq - 0 1", 0, "d1b1", "d1b1", "O-O-O"},
    // Castling in both notations.
    {CastlingFen, 0, "e1g1", "e1g1", "O-O"},
    {CastlingFen, 0, "e1c1", "e1c1", "O-O-O"},
    {CastlingFen, 0, "e1h1", "e1g1", "O-O"},
    {CastlingFen, 1, "e1h1", "e1h1", "O-O"},
    {CastlingFen, 1, "e1a1", "e1a1", "O-O-O"},
    {CastlingFen, 1, "e1g1", nullptr, nullptr},  // a two-square king step
    {CastlingFen, 0, "O-O", "e1g1", "O-O"},
    {CastlingFen, 1, "O-O-O", "e1a1", "O-O-O"},
    {BlackCastlingFen, 0, "e8g8", "e8g8", "O-O"},
    {BlackCastlingFen, 0, "O-O-O", "e8c8", "O-O-O"},
    {BlackCastlingFen, 1, "e8a8", "e8a8", "O-O-O"},
    {Fischer960Fen, 0, "e1c1", "e1b1", "O-O-O"},
    {Fischer960Fen, 0, "e1b1", "e1b1", "O-O-O"},
    {Fischer960Fen, 0, "e1g1", "e1g1", "O-O"},
    {Fischer960Fen, 1, "e1b1", "e1b1", "O-O-O"},
    {Fischer960Fen, 1, "e1c1", nullptr, nullptr},
    {Fischer960Fen, 1, "O-O", "e1g1", "O-O"},
    // Promotion letters: lower case, fifth character, only on the last rank.
    {"4k3/1P6/8/8/8/8/8/4K3 w - - 0 1", 0, "b7b8q", "b7b8q", "b7-b8=Q"},
    {"4k3/1P6/8/8/8/8/8/4K3 w - - 0 1", 0, "b7b8n", "b7b8n", "b7-b8=N"},
    {"4k3/1P6/8/8/8/8/8/4K3 w - - 0 1", 0, "b7b8", nullptr, nullptr},
    {"4k3/1P6/8/8/8/8/8/4K3 w - - 0 1", 0, "b7b8Q", nullptr, nullptr},
    {"4k3/1P6/8/8/8/8/8/4K3 w - - 0 1", 0, "b7b8k", nullptr, nullptr},
    {"4k3/1P6/8/8/8/8/8/4K3 w - - 0 1", 0, "b7b8qq", nullptr, nullptr},
    {"n3k3/1P6/8/8/8/8/8/4K3 w - - 0 1", 0, "b7a8r", "b7a8r", "b7xa8=R"},
    {StartFen, 0, "g1f3q", nullptr, nullptr},
    {StartFen, 0, "e2e3q", nullptr, nullptr},
    // En passant and its preconditions.
    {"4k3/8/8/3pP3/8/8/8/4K3 w - d6 0 1", 0, "e5d6", "e5d6", "e5xd6e.p"},
    {"4k3/8/8/3pP3/8/8/8/4K3 w - - 0 1", 0, "e5d6", nullptr, nullptr},
    // Leaving the own king attacked.
    {"4k3/4r3/8/8/8/8/4N3/4K3 w - - 0 1", 0, "e2c3", nullptr, nullptr},
};

void PrintTo(const PlayCase& c, std::ostream* os) { *os << c.fen << " [" << c.chess960 << "] " << c.text; }

class PlayTextTest : public MoveTextTest, public testing::WithParamInterface<PlayCase> {};

TEST_P(PlayTextTest, PlaysOrRefuses) {
    const PlayCase& c = GetParam();
    setUp(c.fen, c.chess960);
    const std::string before = fen();
    const u64 keyBefore = engine->game.position.hashKey;
    const bool played = playMoveText(engine->game, c.text);
    if (c.coordinate == nullptr) {
        EXPECT_FALSE(played);
        EXPECT_EQ(fen(), before);
        EXPECT_EQ(engine->game.position.hashKey, keyBefore);
        EXPECT_EQ(engine->game.position.historyCount, 0);
        EXPECT_EQ(engine->game.gameMoveCount, 0);
        return;
    }
    ASSERT_TRUE(played);
    EXPECT_EQ(engine->game.gameMoveCount, 1);
    EXPECT_EQ(engine->game.bookPly, 1);
    EXPECT_EQ(engine->game.position.historyCount, 1);
    const Move m = engine->game.gameMoves[0].move;
    EXPECT_EQ(coordinate(m), c.coordinate);
    EXPECT_EQ(longText(m), c.longText);
}

INSTANTIATE_TEST_SUITE_P(Cases, PlayTextTest, testing::ValuesIn(PlayCases));

TEST_F(MoveTextTest, BlackCastlingPutsKingAndRookOnBlackSquares) {
    for (int chess960 = 0; chess960 <= 1; ++chess960) {
        setUp(BlackCastlingFen, chess960);
        ASSERT_TRUE(playMoveText(engine->game, "O-O"));
        EXPECT_EQ(fen(), "r4rk1/8/8/8/8/8/8/R3K2R w KQ - 1 0");
        setUp(BlackCastlingFen, chess960);
        ASSERT_TRUE(playMoveText(engine->game, "O-O-O"));
        EXPECT_EQ(fen(), "2kr3r/8/8/8/8/8/8/R3K2R w KQ - 1 0");
    }
}

TEST_F(MoveTextTest, MoveListPlaysEveryMoveInTurn) {
    struct Case {
        const char* fen;
        int chess960;
        const char* list;
        bool result;
        int played;
        const char* fenAfter;  // null: not checked
    } cases[] = {
        {StartFen, 0, "e2e4 e7e5 g1f3", true, 3, "rnbqkbnr/pppp1ppp/8/4p3/4P3/5N2/PPPP1PPP/RNBQKB1R b KQkq - 1 0"},
        {StartFen, 0, "", true, 0, nullptr},
        {StartFen, 0, "  e2e4   e7e5 ", true, 2, nullptr},
        {StartFen, 0, "e2e4\r\n", true, 1, nullptr},
        // The third move is illegal: the first two stay played and recorded.
        {StartFen, 0, "e2e4 e7e5 e1e3 b8c6", false, 2, "rnbqkbnr/pppp1ppp/8/4p3/4P3/8/PPPP1PPP/RNBQKBNR w KQkq e6 0 0"},
        {StartFen, 0, "e2e4 e7e", false, 1, nullptr},
        {StartFen, 0, "e2e4,e7e5", false, 0, nullptr},
        // The promotion letter is read only as a move's fifth character.
        {"8/3pP2k/8/8/8/8/8/4K3 w - - 0 1", 0, "e7e8q d7d6", true, 2, "4Q3/7k/3p4/8/8/8/8/4K3 w - - 0 0"},
        {"8/3pP2k/8/8/8/8/8/4K3 w - - 0 1", 0, "e7e8n", true, 1, "4N3/3p3k/8/8/8/8/8/4K3 b - - 0 0"},
        {"8/3pP2k/8/8/8/8/8/4K3 w - - 0 1", 0, "e7e8x", false, 0, nullptr},
        {"8/3pP2k/8/8/8/8/8/4K3 w - - 0 1", 0, "e7e8 d7d6", false, 0, nullptr},
        {CastlingFen, 0, "O-O O-O-O", true, 2, "2kr3r/8/8/8/8/8/8/R4RK1 w - - 2 0"},
        {CastlingFen, 0, "e1g1 e8c8", true, 2, "2kr3r/8/8/8/8/8/8/R4RK1 w - - 2 0"},
        {CastlingFen, 1, "e1h1 e8a8", true, 2, "2kr3r/8/8/8/8/8/8/R4RK1 w - - 2 0"},
        {CastlingFen, 1, "e1g1 e8c8", false, 0, nullptr},
        // King steps after a set-up with the king beside its castling file.
        {"8/8/8/8/8/5k2/8/5K1R w - - 0 1", 0, "f1g1 f3e3", true, 2, "8/8/8/8/8/4k3/8/6KR w - - 2 0"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.list);
        setUp(c.fen, c.chess960);
        EXPECT_EQ(playMoveList(engine->game, c.list), c.result);
        EXPECT_EQ(engine->game.gameMoveCount, c.played);
        EXPECT_EQ(engine->game.bookPly, c.played);
        EXPECT_EQ(engine->game.position.historyCount, c.played);
        if (c.played > 0) {
            EXPECT_EQ(engine->game.position.history[engine->game.position.historyCount - 1].move,
                      engine->game.gameMoves[c.played - 1].move);
        }
        if (c.fenAfter) {
            EXPECT_EQ(fen(), c.fenAfter);
        }
    }
}

TEST_F(MoveTextTest, BookPlyFollowsTheGameRecord) {
    setUp(StartFen);
    ASSERT_TRUE(playMoveList(engine->game, "e2e4 e7e5"));
    // The book stopped counting earlier (a move out of book): the next move
    // continues from there, never past the record.
    engine->game.bookPly = 1;
    ASSERT_TRUE(playMoveText(engine->game, "g1f3"));
    EXPECT_EQ(engine->game.gameMoveCount, 3);
    EXPECT_EQ(engine->game.bookPly, 2);
}

// Knights out and back: the same position every four plies. A game far longer
// than the game record and the board's stacks goes on; only the oldest
// entries are dropped, and the newest ones still match move for move.
TEST_F(MoveTextTest, LongGamesDropTheOldestRecordEntries) {
    setUp(StartFen);
    const char* shuffle[4] = {"g1f3", "g8f6", "f3g1", "f6g8"};
    const int plies = 3 * HistoryCapacity;
    for (int i = 0; i < plies; ++i) {
        ASSERT_TRUE(playMoveText(engine->game, shuffle[i % 4])) << "move " << i;
        ASSERT_LE(engine->game.gameMoveCount, GameRecordCapacity);
        ASSERT_LT(engine->game.position.historyCount, HistoryCapacity - MaxPly + 1);
        ASSERT_LT(engine->game.position.ply, HistoryCapacity - MaxPly + 1);
    }
    EXPECT_EQ(fen().substr(0, 45), std::string(StartFen).substr(0, 45));
    EXPECT_EQ(engine->game.bookPly, engine->game.gameMoveCount);
    const Position& pos = engine->game.position;
    // The newest record entries are the moves on top of the board's history,
    // and the key stack still shows the repetition four plies back.
    for (int back = 1; back <= 8; ++back)
        EXPECT_EQ(engine->game.gameMoves[engine->game.gameMoveCount - back].move, pos.history[pos.historyCount - back].move);
    EXPECT_EQ(pos.keyStack[pos.ply - 4], pos.hashKey);
    EXPECT_TRUE(playMoveList(engine->game, "g1f3 g8f6"));
}

TEST_F(MoveTextTest, FullStacksKeepRoomForTheDeepestSearchLine) {
    // The stacks can be fuller than the game record (moves made elsewhere);
    // before a move would leave less than a search line's room, the oldest
    // saved states are dropped.
    setUp(StartFen);
    engine->game.position.historyCount = HistoryCapacity - MaxPly - 1;
    engine->game.position.ply = HistoryCapacity - MaxPly - 1;
    EXPECT_TRUE(playMoveText(engine->game, "e2e4"));
    EXPECT_EQ(engine->game.position.historyCount, HistoryCapacity - MaxPly);
    EXPECT_TRUE(playMoveText(engine->game, "e7e5"));
    EXPECT_LT(engine->game.position.historyCount, HistoryCapacity - MaxPly);
    EXPECT_LT(engine->game.position.ply, HistoryCapacity - MaxPly);
    EXPECT_EQ(engine->game.position.history[engine->game.position.historyCount - 1].move, engine->game.gameMoves[1].move);
    EXPECT_EQ(engine->game.gameMoveCount, 2);
}

}  // namespace
