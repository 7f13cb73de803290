#include <gtest/gtest.h>

#include <climits>

#include "tools/suites.h"

TEST(FenCheck, AcceptsAndRejects) {
    struct Case {
        const char* text;
        bool valid;
    } cases[] = {
        {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1 ", true},
        {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1", true},
        {"r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1 ", true},
        {"rnbqkbnr/pppp1ppp/8/4p3/4P3/8/PPPP1PPP/RNBQKBNR w KQkq e6 0 2 ", true},
        {"4k3/8/8/8/8/8/8/4K3 b - - 12 40 ", true},
        {"rnbqkbnP/pppppppp/8/8/8/8/PPPPPPP1/RNBQKBNR w KQkq - 0 1 ", false},  // pawn on rank 8
        {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNp w KQkq - 0 1 ", false},  // pawn on rank 1
        {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBKKBNR w kq - 0 1 ", false},   // two white kings
        {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq ", false},       // ends after castling
        {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq", false},
        {"rnbqkbnr/pppppppp/9/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1 ", false},  // digit 9
        {"rnbqkbnr/pppppppp/44/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1 ", true},
        {"rnbqkbnr/pppppppp/54/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1 ", false},  // nine squares
        {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR x KQkq - 0 1 ", false},  // side
        {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQxq - 0 1 ", false},  // castling letter
        {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq e3e 0 1 ", false},  // en passant
        {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR/8 w KQkq - 0 1 ", false},  // ninth rank
        {"8/8/8/8/8/8/8/8 w - - 0 1 ", true},
        {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0123456789012345678901234567890 1 ", false},
    };
    for (const Case& c : cases) EXPECT_EQ(checkFenText(c.text), c.valid) << c.text;
}

TEST(SpeedRuns, RateDoesNotOverflowOnLongFiles) {
    // 3000 lines in 1.5 s: the product lines x 1,000,000 exceeds 32 bits.
    EXPECT_EQ(ratePerSecond(3000, 1500000.0), 2000);
    EXPECT_EQ(ratePerSecond(10000, 250000.0), 40000);
    // Beyond the int range (a short file read within a microsecond or two):
    // saturated rather than an undefined conversion.
    EXPECT_EQ(ratePerSecond(3000, 1.0), INT_MAX);
    EXPECT_EQ(ratePerSecond(3000, 0.0), INT_MAX);
}
