// Perft counts against the published suites, and the perft report.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <string>

#include "board/attacks.h"
#include "board/fen.h"
#include "board/keys.h"
#include "frontend/engine.h"
#include "tests/unit/board_support.h"
#include "tests/unit/perft_suite.h"
#include "tools/perft.h"
#include "frontend/game.h"

namespace {

class Perft : public ::testing::Test {
protected:
    static void SetUpTestSuite() { initAttackTables(); }
    std::unique_ptr<Engine> engine = std::make_unique<Engine>();
};

TEST_F(Perft, StandardSuite) { runPerftSuiteFile(*engine, "perftsuite.epd", PerftLineBudget, 133); }

TEST_F(Perft, StartPositionDepthsOneToFour) {
    setStartPosition(engine->game);
    const u64 expected[] = {1, 20, 400, 8902, 197281};  // depth 0: the position itself
    for (int depth = 0; depth <= 4; ++depth) EXPECT_EQ(perft(engine->game.position, depth), expected[depth]) << depth;
}

TEST_F(Perft, MatedAndStalematedSidesCountZero) {
    ASSERT_TRUE(readFen(engine->game, "rnb1kbnr/pppp1ppp/8/4p3/6Pq/5P2/PPPPP2P/RNBQKBNR w KQkq - 1 3"));
    EXPECT_EQ(perft(engine->game.position, 3), 0u);
    ASSERT_TRUE(readFen(engine->game, "7k/5Q2/6K1/8/8/8/8/8 b - - 0 1"));
    EXPECT_EQ(perft(engine->game.position, 1), 0u);
    EXPECT_EQ(perft(engine->game.position, 0), 1u);
}

TEST_F(Perft, LeavesThePositionAsFound) {
    ASSERT_TRUE(readFen(engine->game, "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1"));
    auto before = std::make_unique<Position>(engine->game.position);
    EXPECT_EQ(perft(engine->game.position, 3), 97862u);
    EXPECT_TRUE(boardtest::samePosition(*before, engine->game.position));
    EXPECT_EQ(perft(engine->game.position, 3), 97862u);
}

TEST_F(Perft, ReportLines) {
    setStartPosition(engine->game);
    testing::internal::CaptureStdout();
    runPerft(engine->game.position, 3);
    std::string out = testing::internal::GetCapturedStdout();
    EXPECT_EQ(out.substr(0, 25), "Depth 3\nNodes = 8902\nTime");
    int h, m, s, ms, speed;
    ASSERT_EQ(std::sscanf(out.c_str() + 21, "Time = %d:%d:%d.%d\nSpeed = %d\n", &h, &m, &s, &ms, &speed), 5) << out;
    EXPECT_GT(speed, 0);

    testing::internal::CaptureStdout();
    runPerft(engine->game.position, 0);
    out = testing::internal::GetCapturedStdout();
    EXPECT_EQ(out.substr(0, 19), "Depth 0\nNodes = 1\nT");
}

TEST_F(Perft, DepthsOutsideTheListStackAreRefused) {
    setStartPosition(engine->game);
    for (int depth : {-1, 128, 1 << 30}) {
        testing::internal::CaptureStdout();
        runPerft(engine->game.position, depth);
        runDivide(engine->game.position, depth);
        EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
        EXPECT_EQ(perft(engine->game.position, depth), 0u);
    }
    EXPECT_TRUE(perftDepthAllowed(0));
    EXPECT_TRUE(perftDepthAllowed(127));
}

TEST_F(Perft, DivideLinesFollowGenerationOrder) {
    setStartPosition(engine->game);
    testing::internal::CaptureStdout();
    runDivide(engine->game.position, 3);
    std::string out = testing::internal::GetCapturedStdout();
    EXPECT_EQ(out.substr(0, 60),
              "    Nb1-a3 :              400\n"
              "    Nb1-c3 :              440\n");
    EXPECT_NE(out.find("     h2-h4 :              420\n\n     total :             8902\n\nTime = "),
              std::string::npos)
        << out;
    EXPECT_EQ(std::count(out.begin(), out.end(), '\n'), 20 + 5);

    // Depth 1 gives 1 per legal move; evasions come in their own order.
    // Depth 0 counts the position itself: no move line, a total of 1.
    ASSERT_TRUE(readFen(engine->game, "4k3/8/8/b7/8/3n4/2PRP3/4K3 w - - 0 1"));
    testing::internal::CaptureStdout();
    runDivide(engine->game.position, 0);
    out = testing::internal::GetCapturedStdout();
    EXPECT_EQ(out.substr(0, out.find("\nTime")), "\n     total :                1\n") << out;
    for (int depth : {1}) {
        testing::internal::CaptureStdout();
        runDivide(engine->game.position, depth);
        out = testing::internal::GetCapturedStdout();
        EXPECT_EQ(out.substr(0, out.find("\nTime")),
                  "    Ke1-d1 :                1\n"
                  "    Ke1-f1 :                1\n"
                  "     c2xd3 :                1\n"
                  "     e2xd3 :                1\n"
                  "\n     total :                4\n")
            << out;
    }

    // A mated side: no move line, a total of 0.
    ASSERT_TRUE(readFen(engine->game, "rnb1kbnr/pppp1ppp/8/4p3/6Pq/5P2/PPPPP2P/RNBQKBNR w KQkq - 1 3"));
    testing::internal::CaptureStdout();
    runDivide(engine->game.position, 2);
    out = testing::internal::GetCapturedStdout();
    EXPECT_EQ(out.substr(0, 32), "\n     total :                0\n\n");
}

TEST(PerftSpeed, ZeroElapsedDividesBySixteenThousand) {
    EXPECT_EQ(perftSpeed(16, 0), 1000);
    EXPECT_EQ(perftSpeed(1000, 2000000), 500);
    EXPECT_EQ(perftSpeed(3, 7), 428571);
}

}  // namespace
