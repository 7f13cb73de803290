// The end of a game by the rules: mate, stalemate, and the draws by rule,
// from positions and the moves played to them.
#include <sstream>

#include "board/gameend.h"
#include "board/movetext.h"
#include "tests/unit/board_support.h"

namespace {

using namespace boardtest;

const char* const Start = "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1";

// Plays blank-separated coordinate moves; each must be legal.
void play(Position& pos, const char* moves) {
    std::istringstream in(moves);
    for (std::string text; in >> text;) {
        int from, to;
        ASSERT_TRUE(readSquares(text.c_str(), from, to)) << text;
        const int promotion = text.size() > 4 ? promotionOfLetter(text[4]) : 0;
        const Move m = buildMove(pos, false, from, to, promotion);
        ASSERT_TRUE(m != NoMove && isGeneratedMove(pos, m)) << text;
        makeMove(pos, m);
        ASSERT_FALSE(moverLeftInCheck(pos)) << text;
    }
}

const char* nameOf(GameEnd end) {
    switch (end) {
        case GameEnd::None: return "none";
        case GameEnd::WhiteMates: return "white mates";
        case GameEnd::BlackMates: return "black mates";
        case GameEnd::Stalemate: return "stalemate";
        case GameEnd::InsufficientMaterial: return "insufficient material";
        case GameEnd::FiftyMoves: return "fifty moves";
        case GameEnd::Repetition: return "repetition";
    }
    return "?";
}

TEST(GameEnd, RulesThatEndTheGame) {
    struct Case {
        const char* fen;
        const char* moves;
        GameEnd end;
    };
    const Case cases[] = {
        {Start, "", GameEnd::None},
        {Start, "f2f3 e7e5 g2g4 d8h4", GameEnd::BlackMates},
        {Start, "e2e4 e7e5 f1c4 b8c6 d1h5 g8f6 h5f7", GameEnd::WhiteMates},
        {"7k/8/6K1/8/8/8/8/5Q2 w - - 0 1", "f1f7", GameEnd::Stalemate},
        {"7k/8/6K1/8/8/8/8/5Q2 w - - 0 1", "f1f8", GameEnd::WhiteMates},
        // Insufficient material: bare kings (after taking the last piece),
        // one minor piece, bishops on one colour; anything more can mate.
        {"8/8/4k3/8/3q4/3K4/8/8 w - - 0 1", "d3d4", GameEnd::InsufficientMaterial},
        {"8/8/4k3/8/8/3K4/8/6N1 w - - 0 1", "", GameEnd::InsufficientMaterial},
        {"8/8/4k3/8/8/3K4/8/2b5 w - - 0 1", "", GameEnd::InsufficientMaterial},
        {"5b2/8/4k3/8/8/3K4/8/2B5 w - - 0 1", "", GameEnd::InsufficientMaterial},
        {"2b5/8/4k3/8/8/3K4/8/2B5 w - - 0 1", "", GameEnd::None},  // opposite colours
        {"8/8/4k3/8/8/3K4/8/2B3N1 w - - 0 1", "", GameEnd::None},
        {"8/8/4k3/8/8/3K4/8/1nn5 w - - 0 1", "", GameEnd::None},
        {"8/8/4k3/8/8/3K4/8/2B2B2 w - - 0 1", "", GameEnd::None},
        {"8/8/4k3/8/8/3K4/7P/8 w - - 0 1", "", GameEnd::None},
        // Fifty moves: the hundredth quiet ply draws, unless it mates; a
        // capture or a pawn move starts the count again.
        {"7k/8/6K1/8/8/8/8/1Q6 w - - 99 80", "b1c1", GameEnd::FiftyMoves},
        {"7k/8/6K1/8/8/8/8/1Q6 w - - 99 80", "b1b8", GameEnd::WhiteMates},
        {"7k/8/6K1/8/8/8/8/1Q6 w - - 98 80", "b1c1", GameEnd::None},
        {"7k/8/6K1/8/8/8/1p6/1Q6 w - - 99 80", "b1b2", GameEnd::None},
        {"7k/p7/6K1/8/8/8/8/1Q6 b - - 99 80", "a7a6", GameEnd::None},
        // Threefold repetition: the start position for the third time.
        {Start, "g1f3 g8f6 f3g1 f6g8", GameEnd::None},
        {Start, "g1f3 g8f6 f3g1 f6g8 g1f3 g8f6 f3g1 f6g8", GameEnd::Repetition},
        {Start, "g1f3 g8f6 f3g1 f6g8 g1f3 g8f6 f3g1", GameEnd::None},  // the other side to move
        // Castling rights are part of the position: the first one had them.
        {"r3k2r/8/8/8/8/8/8/R3K2R w KQkq - 0 1", "e1f1 e8f8 f1e1 f8e8 e1f1 e8f8 f1e1 f8e8", GameEnd::None},
        {"r3k2r/8/8/8/8/8/8/R3K2R w KQkq - 0 1", "e1f1 e8f8 f1e1 f8e8 e1f1 e8f8 f1e1 f8e8 e1f1 e8f8 f1e1 f8e8",
         GameEnd::Repetition},
        // So is an en passant capture a pawn stands ready to make, and only such one.
        {"4k3/8/8/8/3p4/8/4P3/4K3 w - - 0 1", "e2e4 e8d8 e1d1 d8e8 d1e1 e8d8 e1d1 d8e8 d1e1", GameEnd::None},
        {"4k3/8/8/8/1p6/8/4P3/4K3 w - - 0 1", "e2e4 e8d8 e1d1 d8e8 d1e1 e8d8 e1d1 d8e8 d1e1", GameEnd::Repetition},
    };
    for (const Case& c : cases) {
        auto pos = positionFrom(c.fen);
        play(*pos, c.moves);
        const u64 key = pos->hashKey;
        EXPECT_STREQ(nameOf(gameEndOf(*pos)), nameOf(c.end)) << c.fen << " / " << c.moves;
        EXPECT_EQ(pos->hashKey, key);
    }
}

}  // namespace
