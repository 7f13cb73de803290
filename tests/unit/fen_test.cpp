// Setting up positions: the FEN reader and writer, castling set-up, printout.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <string>

#include "board/attacks.h"
#include "board/bitboard.h"
#include "board/fen.h"
#include "board/keys.h"
#include "frontend/engine.h"
#include "frontend/debugcommands.h"
#include "frontend/game.h"

namespace {

constexpr const char* StartFen = "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1";

class Fen : public ::testing::Test {
protected:
    static void SetUpTestSuite() { initAttackTables(); }
    std::unique_ptr<Position> pos = std::make_unique<Position>();

    std::string written() {
        char out[FenBufferSize];
        EXPECT_TRUE(writeFen(*pos, out));
        return out;
    }
};

TEST_F(Fen, StartPositionFields) {
    setStartPosition(*pos);
    EXPECT_EQ(written(), "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 0");
    EXPECT_EQ(pos->material[White], 4075);
    EXPECT_EQ(pos->material[Black], 4075);
    EXPECT_EQ(pos->phase[White], 12);
    EXPECT_EQ(pos->stage, 0);
    EXPECT_EQ(pos->materialSignature, 0x0001222800012228ULL);
    EXPECT_EQ(pos->kingSquare[White], E1);
    EXPECT_EQ(pos->kingSquare[Black], E8);
    EXPECT_EQ(pos->castleRookSquare[castleSlot(White, 1)], A1);
    EXPECT_EQ(pos->castlePath[castleSlot(White, 0)], bitOf(F1) | bitOf(G1));
    EXPECT_EQ(pos->castlePath[castleSlot(Black, 1)], bitOf(B8) | bitOf(C8) | bitOf(D8));
    EXPECT_EQ(pos->historyCount, 0);
    EXPECT_EQ(pos->ply, 0);

    auto other = std::make_unique<Position>();
    ASSERT_TRUE(readFen(*other, StartFen));
    EXPECT_EQ(other->hashKey, pos->hashKey);
    EXPECT_EQ(other->pawnKey, pos->pawnKey);
    EXPECT_EQ(other->materialSignature, pos->materialSignature);
}

struct FenCase {
    const char* text;
    bool accepted;
    const char* rewritten;  // writeFen after reading, when accepted
};

TEST_F(Fen, AcceptAndRejectTable) {
    const FenCase cases[] = {
        {"8/8/8/8/8/8/8/8 w", true, "8/8/8/8/8/8/8/8 w - - 0 0"},
        {StartFen, true, "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 0"},
        {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQ", false, nullptr},
        {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq", true, "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 0"},
        {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w -", true, "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w - - 0 0"},
        {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq e3 0 1", false, nullptr},
        {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR b KQkq e3 0 1", true, "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR b KQkq e3 0 0"},
        {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq i6 0 1", false, nullptr},
        {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 100 1", true, "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 10 0"},
        {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w HAha - 0 1", true, "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 0"},
        {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkqK - 0 1", true, "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 0"},
        {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KX - 0 1", false, nullptr},
        {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w  - 7", true, "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w - - 7 0"},
        {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - x", true, "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 0"},
        {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR x KQkq - 0 1", false, nullptr},
        {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR", false, nullptr},
        {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR/ w", false, nullptr},
        {"rnbqkbnr/ppppxppp/8/8/8/8/PPPPPPPP/RNBQKBNR w", false, nullptr},
        {"", false, nullptr},
        // Exactly eight ranks of eight squares: a short rank, a short board
        // (seven ranks: no White king), a ninth rank.
        {"4k3/8/8/8/8/8/8/4K w", false, nullptr},
        {"k/8/K w", false, nullptr},
        {"4k3/8/8/8/8/8/8 w - - 0 1", false, nullptr},
        {"4k3/8/8/8/8/8/8/4K3/8 w - - 0 1", false, nullptr},
        {"4k3/8/8/8/8/8/8/4K3/ w - - 0 1", false, nullptr},
        // The side not to move in check: ten queens on the black king, a pawn,
        // a knight, a king next to the other, a rook through an open file.
        {"3Q4/1Q4Q1/5Q2/Q6Q/2Q2Q2/Q6Q/2Q2Q2/3QK2k w - - 0 1", false, nullptr},
        {"4k3/3P4/8/8/8/8/8/4K3 w - - 0 1", false, nullptr},
        {"4k3/8/8/8/8/5n2/8/4K3 b - - 0 1", false, nullptr},
        {"8/8/8/3kK3/8/8/8/8 w - - 0 1", false, nullptr},
        {"4k3/8/8/8/8/8/8/4K2R w K - 0 1", true, "4k3/8/8/8/8/8/8/4K2R w K - 0 0"},
        {"R3k3/8/8/8/8/8/8/4K3 w - - 0 1", false, nullptr},
        {"R3k3/8/8/8/8/8/8/4K3 b - - 0 1", true, "R3k3/8/8/8/8/8/8/4K3 b - - 0 0"},  // in check, to move
        // Rights whose king or rook is not where they need it: dropped.
        {"k7/8/8/8/8/8/8/K6R w K - 0 1", true, "k7/8/8/8/8/8/8/K6R w - - 0 0"},
        {"r6k/8/8/8/8/8/8/7K b q - 0 1", true, "r6k/8/8/8/8/8/8/7K b - - 0 0"},
        {"4k3/8/8/8/8/8/4K3/R6R w KQ - 0 1", true, "4k3/8/8/8/8/8/4K3/R6R w - - 0 0"},
        {"4k3/8/8/8/8/8/8/R3K3 w K - 0 1", true, "4k3/8/8/8/8/8/8/R3K3 w - - 0 0"},
        // A rank describing more than eight squares never reaches the next rank.
        {"rnbqkbnrr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w", false, nullptr},
        {"8p/8/8/8/8/8/8/8 w", false, nullptr},
        {"44p/8/8/8/8/8/8/8 w", false, nullptr},
        {"99999999 w", false, nullptr},
        // Pieces the rights do not fit: dropped silently.
        {"4k3/8/8/8/8/8/8/4K3 w KQkq - 0 1", true, "4k3/8/8/8/8/8/8/4K3 w - - 0 0"},
        {"r3k3/8/8/8/8/8/8/4K2R w KQkq - 3 1", true, "r3k3/8/8/8/8/8/8/4K2R w Kq - 3 0"},
        {"8/8/8/8/8/8/8/R6R w KQ - 0 1", true, "8/8/8/8/8/8/8/R6R w - - 0 0"},
        // At most 16 pieces of a colour: 28 queens have 288 moves, more than
        // a move list held before; 16 of each colour still load.
        {"QQQQQQQQ/Q6Q/Q6Q/Q6Q/Q6Q/Q6Q/Q6Q/QQQQQQQQ w - - 0 1", false, nullptr},
        {"QQQQQQQQ/QQQQQQQQ/Q7 b", false, nullptr},
        {"qqqqqqqq/qqqqqqqq/q7/8/8/8/8/K7 b", false, nullptr},
        {"QQQQQQQQ/QQQQQQQQ/8/8/8/8/qqqqqqqq/qqqqqqqq b", true, "QQQQQQQQ/QQQQQQQQ/8/8/8/8/qqqqqqqq/qqqqqqqq b - - 0 0"},
        // One king per colour (none is still read).
        {"5rkr/5ppp/8/8/8/8/6k1/4K3 b - - 0 1", false, nullptr},
        {"4k3/8/8/8/8/8/8/K3K3 w - - 0 1", false, nullptr},
        {"kk6/8/8/8/8/8/8/KK6 w - - 0 1", false, nullptr},
        {"5rkr/5ppp/8/8/8/8/8/4K3 b - - 0 1", true, "5rkr/5ppp/8/8/8/8/8/4K3 b - - 0 0"},
    };
    for (const FenCase& c : cases) {
        setStartPosition(*pos);
        EXPECT_EQ(readFen(*pos, c.text), c.accepted) << c.text;
        if (c.accepted) {
            EXPECT_EQ(written(), c.rewritten) << c.text;
        } else {
            EXPECT_EQ(written(), "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 0") << c.text;
        }
    }
}

// Standard chess needs the king on e1/e8 and the rook in its corner; Chess960
// only the king between the rooks on its back rank.
TEST_F(Fen, CastlingRightsOfStandardChessAndChess960) {
    struct Case {
        const char* text;
        const char* standard;  // castling field written back
        const char* chess960;
    } cases[] = {
        {"4k3/8/8/8/8/8/8/4K2R w K - 0 1", "K", "K"},
        {"4k3/8/8/8/8/8/8/3K3R w K - 0 1", "-", "K"},
        {"4k3/8/8/8/8/8/8/R2K4 w Q - 0 1", "-", "Q"},
        {"4k3/8/8/8/8/8/8/4K1R1 w K - 0 1", "-", "K"},
        {"4k3/8/8/8/8/8/8/4K1RR w G - 0 1", "-", "G"},
        {"1r2k1r1/8/8/8/8/8/8/4K3 w kq - 0 1", "-", "kq"},
        {"r3k2r/8/8/8/8/8/8/R3K2R w KQkq - 0 1", "KQkq", "KQkq"},
        {"rk5r/8/8/8/8/8/8/RK5R w KQkq - 0 1", "-", "KQkq"},
        {"k7/8/8/8/8/8/8/K6R w K - 0 1", "-", "-"},
    };
    for (const Case& c : cases) {
        for (const bool standard : {true, false}) {
            ASSERT_TRUE(readFen(*pos, c.text, standard)) << c.text;
            const std::string fen = written();
            const size_t field = fen.find(' ', fen.find(' ') + 1) + 1;
            EXPECT_EQ(fen.substr(field, fen.find(' ', field) - field), standard ? c.standard : c.chess960)
                << c.text << (standard ? " (standard)" : " (Chess960)");
            EXPECT_EQ(pos->hashKey, computeHashKey(*pos)) << c.text;
        }
    }
}

TEST_F(Fen, EnPassantFieldSetsFileAndKey) {
    ASSERT_TRUE(readFen(*pos, "rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR b KQkq e3 0 1"));
    EXPECT_EQ(pos->epFile, 5);
    EXPECT_EQ(pos->hashKey, computeHashKey(*pos));
}

TEST_F(Fen, FailedReadLeavesEngineUntouched) {
    auto engine = std::make_unique<Engine>();
    setStartPosition(engine->game);
    engine->game.gameMoveCount = 7;
    engine->game.bookPly = 7;
    u64 key = engine->game.position.hashKey;
    EXPECT_FALSE(readFen(engine->game, "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq e3 0 1"));
    EXPECT_EQ(engine->game.gameMoveCount, 7);
    EXPECT_EQ(engine->game.position.hashKey, key);
    EXPECT_TRUE(readFen(engine->game, "4k3/8/8/8/8/8/8/4K3 b - - 0 1"));
    EXPECT_EQ(engine->game.gameMoveCount, 0);
    EXPECT_EQ(engine->game.bookPly, 0);
    engine->game.gameMoveCount = 3;
    setStartPosition(engine->game);
    EXPECT_EQ(engine->game.gameMoveCount, 0);
    EXPECT_EQ(engine->game.position.sideToMove, White);
}

TEST_F(Fen, IncrementalFieldsFromPieces) {
    ASSERT_TRUE(readFen(*pos, "4k3/1q6/8/8/8/2N5/PPP5/4K2R w K - 12 40"));
    EXPECT_EQ(pos->material[White], 300 + 325 + 500);
    EXPECT_EQ(pos->material[Black], 975);
    EXPECT_EQ(pos->phase[White], 3);
    EXPECT_EQ(pos->phase[Black], 4);
    EXPECT_EQ(pos->stage, 2);
    EXPECT_EQ(pos->materialSignature, (0x1013ULL << 32) | 0x10000ULL);
    EXPECT_EQ(pos->fiftyCount, 12);
    EXPECT_EQ(pos->occupied, pos->colourOccupied[White] | pos->colourOccupied[Black]);
    EXPECT_EQ(pos->board[C3], Knight);
    EXPECT_EQ(colourOn(*pos, B7), Black);
}

// K/Q name the outermost rook of a wing; a file letter (Shredder-FEN, X-FEN)
// names the castling rook itself, and its side of the king gives the wing.
TEST_F(Fen, Chess960CastlingRooks) {
    struct Case {
        const char* text;
        int rights;
        int slot;              // the slot whose rook and path are checked
        int rook;
        Bitboard path;
        const char* castling;  // the castling field written back (X-FEN)
    };
    const int WK = castleSlot(White, 0), WQ = castleSlot(White, 1), BK = castleSlot(Black, 0);
    const Case cases[] = {
        // King d1, rooks b1, f1, g1. King d1 to g1 and rook g1 to f1 cross
        // e1 and f1; with the inner rook f1 castling, the king crosses e1 and
        // lands on g1, where the other rook stands.
        {"4k3/8/8/8/8/8/8/1R1K1RR1 w K - 0 1", WhiteKingside, WK, G1, bitOf(E1) | bitOf(F1), "K"},
        {"4k3/8/8/8/8/8/8/1R1K1RR1 w G - 0 1", WhiteKingside, WK, G1, bitOf(E1) | bitOf(F1), "K"},
        {"4k3/8/8/8/8/8/8/1R1K1RR1 w F - 0 1", WhiteKingside, WK, F1, bitOf(E1) | bitOf(G1), "F"},
        {"4k3/8/8/8/8/8/8/1R1K1RR1 w B - 0 1", WhiteQueenside, WQ, B1, bitOf(C1), "Q"},
        // A letter naming no rook of that colour grants nothing.
        {"4k3/8/8/8/8/8/8/1R1K1RR1 w E - 0 1", 0, WK, H1, 0, "-"},
        // Shredder-FEN of a Chess960 start position: all four rights.
        {"bqnbrkrn/pppppppp/8/8/8/8/PPPPPPPP/BQNBRKRN w GEge - 0 1", 15, BK, G8, 0, "KQkq"},
        // X-FEN with an inner rook for Black: rooks a8, c8, king d8 (king and
        // rook swap squares, nothing else must be empty).
        {"r1rk4/8/8/8/8/8/8/R2K3R w KQc - 0 1", WhiteKingside | WhiteQueenside | BlackQueenside,
         castleSlot(Black, 1), C8, 0, "KQc"},
        // King b1, rook a1: the king passes c1, the rook lands on d1.
        {"rk6/8/8/8/8/8/8/RK6 w Qa - 0 1", WhiteQueenside | BlackQueenside, WQ, A1, bitOf(C1) | bitOf(D1), "Qq"},
        // King on h1 cannot castle kingside; a letter on the king's own file grants nothing.
        {"4k3/8/8/8/8/8/8/R6K w KH - 0 1", 0, WK, H1, 0, "-"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        ASSERT_TRUE(readFen(*pos, c.text));
        EXPECT_EQ(pos->castleRights, c.rights);
        EXPECT_EQ(pos->castleRookSquare[c.slot], c.rook);
        EXPECT_EQ(pos->castlePath[c.slot], c.path);
        EXPECT_EQ(written().substr(written().find(' ') + 3, strlen(c.castling) + 1), std::string(c.castling) + " ");
    }
    ASSERT_TRUE(readFen(*pos, "rk6/8/8/8/8/8/8/RK6 w Qa - 0 1"));
    EXPECT_EQ(pos->castleKingSquare[Black], B8);
}

TEST_F(Fen, PrintBoard) {
    setStartPosition(*pos);
    testing::internal::CaptureStdout();
    printBoard(*pos);
    std::string out = testing::internal::GetCapturedStdout();
    EXPECT_EQ(out.substr(0, 68),
              "|---|---|---|---|---|---|---|---|\n"
              "| r | n | b | q | k | b | n | r |\n");
    EXPECT_NE(out.find("|   |   |   |   |   |   |   |   |\n"), std::string::npos);
    EXPECT_NE(out.find("| R | N | B | Q | K | B | N | R |\n|---|---|---|---|---|---|---|---|\nWhite to play\n"),
              std::string::npos);
    EXPECT_EQ(std::count(out.begin(), out.end(), '\n'), 18);
}

TEST_F(Fen, ClearPositionEmptiesTheBoard) {
    setStartPosition(*pos);
    clearPosition(*pos);
    EXPECT_EQ(pos->occupied, 0u);
    EXPECT_EQ(pos->pieces[White][Pawn], 0u);
    EXPECT_EQ(pos->board[E1], Empty);
    EXPECT_EQ(pos->sideToMove, White);
    EXPECT_EQ(pos->opponent, Black);
    EXPECT_EQ(pos->castleRights, 15);
    EXPECT_EQ(pos->epFile, 0);
    EXPECT_EQ(pos->fiftyCount, 0);
}

}  // namespace
