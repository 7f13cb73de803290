// Static exchange evaluation on small positions where each rule decides the
// outcome: x-rays through the capturer and through the en passant victim, the
// king that may not recapture into a defended square, quiet moves.
#include <gtest/gtest.h>

#include "board/attacks.h"
#include "board/fen.h"
#include "board/see.h"

namespace {

struct SeeCase {
    const char* name;
    const char* fen;
    Move move;
    int expected;
};

const SeeCase SeeCases[] = {
    {"pawn takes undefended knight", "4k3/8/8/3n4/4P3/8/8/4K3 w - - 0 1", encodeMove(E4, D5, Pawn, Knight), 325},
    {"queen takes pawn defended by pawn", "4k3/8/2p5/3p4/8/8/3Q4/4K3 w - - 0 1", encodeMove(D2, D5, Queen, Pawn), -875},
    {"second rook joins through the first", "3rk3/8/3r4/8/8/8/3R4/3RK3 w - - 0 1", encodeMove(D2, D6, Rook, Rook), 500},
    {"queen behind the bishop recaptures", "4k3/6b1/5p2/8/8/8/1B6/Q6K w - - 0 1", encodeMove(B2, F6, Bishop, Pawn), 100},
    {"en passant victim no longer blocks the file", "3rk3/8/8/3pP3/8/8/8/3RK3 w - d6 0 1",
     encodeMove(E5, D6, Pawn, Pawn, 0, EnPassantFlag), 100},
    {"king may not recapture a defended square", "6k1/5p2/8/8/8/8/5R2/5RK1 w - - 0 1", encodeMove(F2, F7, Rook, Pawn), 100},
    {"king recaptures an undefended square", "6k1/5p2/8/8/8/8/5R2/6K1 w - - 0 1", encodeMove(F2, F7, Rook, Pawn), -400},
    {"quiet knight onto a pawn-attacked square", "4k3/8/8/8/4p3/8/8/4K1N1 w - - 0 1", encodeMove(G1, F3, Knight), -325},
    {"quiet knight onto a defended attacked square", "4k3/8/8/8/4p3/8/6P1/4K1N1 w - - 0 1", encodeMove(G1, F3, Knight), -225},
    {"quiet move onto a safe square", "4k3/8/8/8/8/8/8/4K1N1 w - - 0 1", encodeMove(G1, F3, Knight), 0},
    {"long exchange with x-rays on both sides", "1k1r3q/1ppn3p/p4b2/4p3/8/P2N2P1/1PP1R1BP/2K1Q3 w - - 0 1",
     encodeMove(D3, E5, Knight, Pawn), -225},
    {"rook takes an undefended pawn", "1k1r4/1pp4p/p7/4p3/8/P5P1/1PP4P/2K1R3 w - - 0 1",
     encodeMove(E1, E5, Rook, Pawn), 100},
    {"black to move, mirrored signs", "4k3/3q4/8/3P4/2P5/8/8/4K3 b - - 0 1", encodeMove(D7, D5, Queen, Pawn), -875},
    // The king takes back the promoted piece at a pawn's price: 500 - 100.
    {"promotion keeps the pawn's value", "3rk3/2P5/8/8/8/8/8/4K3 w - - 0 1", encodeMove(C7, D8, Pawn, Rook, Queen), 400},
};

void PrintTo(const SeeCase& c, std::ostream* os) { *os << c.name; }

class SeeTest : public testing::TestWithParam<SeeCase> {
protected:
    static void SetUpTestSuite() { initAttackTables(); }
};

TEST_P(SeeTest, ExchangeOutcome) {
    const SeeCase& c = GetParam();
    Position pos{};
    ASSERT_TRUE(readFen(pos, c.fen)) << c.fen;
    EXPECT_EQ(see(pos, c.move), c.expected) << c.name;
}

INSTANTIATE_TEST_SUITE_P(Cases, SeeTest, testing::ValuesIn(SeeCases));

}  // namespace
