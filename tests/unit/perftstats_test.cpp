// Perft with move statistics: the published figures of well-known positions
// (every counter exercised), small positions where one classification rule
// decides a count, the exact report, and refused depths.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>

#include "board/attacks.h"
#include "board/fen.h"
#include "frontend/engine.h"
#include "tools/perft.h"
#include "frontend/game.h"

namespace {

struct StatsCase {
    const char* name;
    const char* fen;
    int depth;
    u64 nodes, captures, enPassant, checks, mates, promotions, castles;
};

const StatsCase StatsCases[] = {
    {"start position", "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1", 4, 197281, 1576, 0, 469, 8, 0, 0},
    {"kiwipete", "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1", 3, 97862, 17102, 45, 993, 1, 0, 3162},
    {"rook and pawns", "8/2p5/3p4/KP5r/1R3p1k/8/4P1P1/8 w - - 0 1", 4, 43238, 3348, 123, 1680, 17, 0, 0},
    {"promotions everywhere", "r3k2r/Pppp1ppp/1b3nbN/nP6/BBP1P3/q4N2/Pp1P2PP/R2Q1RK1 w kq - 0 1", 3, 9467, 1021, 4, 38, 22, 120, 0},
    // Depth 1 cases: five king moves plus the pawn moves.
    {"en passant is also a capture", "4k3/8/8/3pP3/8/8/8/4K3 w - d6 0 1", 1, 7, 1, 1, 0, 0, 0, 0},
    {"capturing promotion is also a capture", "1n2k3/P7/8/8/8/8/8/4K3 w - - 0 1", 1, 13, 4, 0, 2, 0, 8, 0},
    {"mating move is also a check", "6k1/5ppp/8/8/8/8/8/R3K3 w - - 0 1", 1, 15, 0, 0, 1, 1, 0, 0},
    // Kf7 stalemates: no check, so no mate either.
    {"stalemating move counts nowhere", "7k/7p/5K1P/8/8/8/8/8 w - - 0 1", 1, 6, 0, 0, 0, 0, 0, 0},
};

void PrintTo(const StatsCase& c, std::ostream* os) { *os << c.name; }

class PerftStatsTest : public testing::TestWithParam<StatsCase> {
protected:
    static void SetUpTestSuite() { initAttackTables(); }
    std::unique_ptr<Engine> engine = std::make_unique<Engine>();
};

TEST_P(PerftStatsTest, CountsEveryClass) {
    const StatsCase& c = GetParam();
    ASSERT_TRUE(readFen(engine->game, c.fen));
    char before[FenBufferSize];
    writeFen(engine->game.position, before);
    const u64 keyBefore = engine->game.position.hashKey;

    testing::internal::CaptureStdout();
    PerftState s = {};
    runPerftStats(engine->game.position, c.depth, s);
    testing::internal::GetCapturedStdout();

    EXPECT_EQ(s.leafNodes, c.nodes);
    EXPECT_EQ(s.captures, c.captures);
    EXPECT_EQ(s.enPassantCaptures, c.enPassant);
    EXPECT_EQ(s.checks, c.checks);
    EXPECT_EQ(s.mates, c.mates);
    EXPECT_EQ(s.promotions, c.promotions);
    EXPECT_EQ(s.castles, c.castles);
    EXPECT_EQ(s.listStack, nullptr);

    char after[FenBufferSize];
    writeFen(engine->game.position, after);
    EXPECT_STREQ(after, before);
    EXPECT_EQ(engine->game.position.hashKey, keyBefore);
    EXPECT_EQ(engine->game.position.historyCount, 0);
}

INSTANTIATE_TEST_SUITE_P(Positions, PerftStatsTest, testing::ValuesIn(StatsCases));

TEST_F(PerftStatsTest, ReportLinesFromTheStartPosition) {
    setStartPosition(engine->game);
    testing::internal::CaptureStdout();
    PerftState stats = {};
    runPerftStats(engine->game.position, 4, stats);
    const std::string out = testing::internal::GetCapturedStdout();
    const std::string expectedHead =
        "Depth 4\n"
        "Nodes = 197281\n"
        "Nodes captures = 1576\n"
        "Nodes e.p = 0\n"
        "Nodes check = 469\n"
        "Nodes mate = 8\n"
        "Nodes promotion = 0\n"
        "Nodes castle = 0\n"
        "Time = ";
    ASSERT_EQ(out.compare(0, expectedHead.size(), expectedHead), 0) << out;
    const std::string tail = out.substr(expectedHead.size());
    // "hh:mm:ss.mmm", then the speed in nodes per millisecond.
    ASSERT_GE(tail.size(), 13u);
    EXPECT_EQ(tail[2], ':');
    EXPECT_EQ(tail[5], ':');
    EXPECT_EQ(tail[8], '.');
    EXPECT_EQ(tail[12], '\n');
    const std::string speedLine = tail.substr(13);
    ASSERT_EQ(speedLine.compare(0, 8, "Speed = "), 0) << speedLine;
    EXPECT_GT(std::stoll(speedLine.substr(8)), 0);
    EXPECT_EQ(speedLine.back(), '\n');
    EXPECT_EQ(speedLine.find('\n'), speedLine.size() - 1);
}

TEST_F(PerftStatsTest, DepthOutsideTheListStackIsRefused) {
    setStartPosition(engine->game);
    for (int depth : {0, -1, -2147483647 - 1, PerftMaxDepth + 1, 1 << 30}) {
        PerftState stats = {};
        stats.leafNodes = 12345;
        testing::internal::CaptureStdout();
        runPerftStats(engine->game.position, depth, stats);
        EXPECT_EQ(testing::internal::GetCapturedStdout(), "") << depth;
        EXPECT_EQ(stats.leafNodes, 12345u) << depth;
        EXPECT_EQ(stats.listStack, nullptr);
    }
}

}  // namespace
