#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>

#include "board/attacks.h"
#include "board/fen.h"
#include "board/legality.h"
#include "board/movegen.h"
#include "tools/suites.h"

namespace {

// SAN of the generated move from -> to (first promotion piece given when set).
std::string sanOf(const char* fen, int from, int to, int promotion = 0) {
    static bool tablesReady = false;
    if (!tablesReady) {
        initAttackTables();
        tablesReady = true;
    }
    static Position pos;
    EXPECT_TRUE(readFen(pos, fen)) << fen;
    MoveEntry list[MoveListCapacity];
    int count = generateMoves(pos, list, sideToMoveInCheck(pos));
    for (int i = 0; i < count; ++i) {
        Move m = list[i].move;
        if (moveFrom(m) == from && moveTo(m) == to && movePromotion(m) == promotion) {
            char out[16];
            moveToSan(m, list, count, out);
            return out;
        }
    }
    return "<not generated>";
}

}  // namespace

TEST(MoveToSan, TextAndDisambiguation) {
    struct Case {
        const char* fen;
        int from, to, promotion;
        const char* san;
    } cases[] = {
        {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1", G1, F3, 0, "Nf3"},
        {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1", E2, E4, 0, "e4"},
        {"4k3/8/8/8/8/5N2/8/1N2K3 w - - 0 1", B1, D2, 0, "Nbd2"},       // neither file nor rank shared
        {"4k3/8/8/8/8/1N6/8/1N2K3 w - - 0 1", B1, D2, 0, "N1d2"},       // same file
        {"4k3/8/8/8/8/Q7/8/Q1Q1K3 w - - 0 1", A1, C3, 0, "Qa1c3"},      // file and rank
        {"4k3/8/8/3p4/4P3/8/8/4K3 w - - 0 1", E4, D5, 0, "exd5"},
        {"4k3/8/8/3pP3/8/8/8/4K3 w - d6 0 1", E5, D6, 0, "exd6e.p"},
        {"2n1k3/1P6/8/8/8/8/8/4K3 w - - 0 1", B7, C8, Knight, "bxc8=N"},
        {"4k3/1P6/8/8/8/8/8/4K3 w - - 0 1", B7, B8, Queen, "b8=Q"},
        {"4k3/8/8/8/8/8/8/R3K2R w KQ - 0 1", E1, H1, 0, "O-O"},
        {"4k3/8/8/8/8/8/8/R3K2R w KQ - 0 1", E1, A1, 0, "O-O-O"},
        {"r3k2r/8/8/8/8/8/8/4K3 b kq - 0 1", E8, A8, 0, "O-O-O"},
        {"4k3/8/8/8/8/8/8/1R2K2R w - - 0 1", B1, B8, 0, "Rb8"},  // no check sign
    };
    for (const Case& c : cases) EXPECT_EQ(sanOf(c.fen, c.from, c.to, c.promotion), c.san) << c.fen;
}

TEST(TestSuiteLine, OperationsAreSplitAndZerosReadAsO) {
    const char* line = "r3k2r/8/8/8/8/8/8/R3K2R w KQkq - bm 0-0 Kf1; id \"castle.1\"; am Ke2; id \"x\";\n";
    EpdOperation op;
    const char* next = nextEpdOperation(line, op);
    ASSERT_NE(next, nullptr);
    EXPECT_STREQ(op.position, "r3k2r/8/8/8/8/8/8/R3K2R w KQkq - ");
    EXPECT_STREQ(op.expected, "O-O Kf1");
    EXPECT_STREQ(op.id, "castle.1");
    EXPECT_FALSE(op.avoid);
    // A second operation later on the line takes everything before it as its position.
    next = nextEpdOperation(next, op);
    ASSERT_NE(next, nullptr);
    EXPECT_TRUE(op.avoid);
    EXPECT_STREQ(op.expected, "Ke2");
    EXPECT_STREQ(op.id, "x");
    EXPECT_EQ(nextEpdOperation(next, op), nullptr);
}

TEST(TestSuiteLine, MoveMatchingBySubstring) {
    struct Case {
        const char* expected;
        const char* san;
        const char* longText;
        bool avoid, matches;
    } cases[] = {
        {"Nf3", "Nf3", "Ng1-f3", false, true},
        {"Nf3", "Nf3", "Ng1-f3", true, false},      // the same move under "am" fails
        {"Qxe5+", "Qxe5", "Qd4xe5", false, true},   // no check sign in the engine's text
        {"O-O", "O-O", "O-O", false, true},
        {"Rd1 Re1", "Re1", "Rf1-e1", false, true},
        {"Rd1 Re1", "Rc1", "Rf1-c1", false, false},
        {"Rd1 Re1", "Rc1", "Rf1-c1", true, true},
        {"e2-e4", "e4", "e2-e4", false, true},      // long text accepted too
    };
    for (const Case& c : cases)
        EXPECT_EQ(suiteMoveMatches(c.expected, c.san, c.longText, c.avoid), c.matches) << c.expected << " / " << c.san;
}

TEST(SuiteTime, SecondsBecomeMicrosecondsWithinTheField) {
    struct Case {
        float seconds;
        u32 micros;
    } cases[] = {
        {0.0f, 0},
        {0.5f, 500000},
        {2.0f, 2000000},
        {-1.0f, 5000000},                                  // negative: the default 5 s
        {std::nanf(""), 5000000},                          // atof("nan")
        {4294.0f, 4294000128u},                            // the float product, truncated
        {4295.0f, 0xFFFFFFFFu},                            // beyond the 32-bit field: saturated
        {1e30f, 0xFFFFFFFFu},                              // once an undefined conversion
        {std::numeric_limits<float>::infinity(), 0xFFFFFFFFu},
    };
    for (const Case& c : cases) EXPECT_EQ(suiteMoveMicros(c.seconds), c.micros) << c.seconds;
}
