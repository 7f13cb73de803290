// The bench through the real program: -bench on the command line and the UCI
// bench command give the node counts a GUI gets from ucinewgame, position fen
// and go depth on each bench position, whatever the session's settings.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "tests/integration/uci_session.h"

namespace {

constexpr int Depth = 4;  // enough for every part of the search, quick under the sanitizers

struct BenchReport {
    std::vector<std::pair<u64, std::string>> positions;  // nodes, FEN
    u64 total = 0;
    bool hasTime = false, hasSpeed = false;
};

// "Position 1/30: 1234 nodes  <fen>" lines, then "Nodes searched: N",
// "Total time (ms): T", "Nodes/second: R".
BenchReport parse(const std::vector<std::string>& lines) {
    BenchReport report;
    for (const std::string& line : lines) {
        if (line.rfind("Position ", 0) == 0) {
            const size_t colon = line.find(": ");
            const size_t fen = line.find(" nodes  ");
            if (colon == std::string::npos || fen == std::string::npos) continue;
            report.positions.emplace_back(strtoull(line.c_str() + colon + 2, nullptr, 10), line.substr(fen + 8));
        } else if (line.rfind("Nodes searched: ", 0) == 0) {
            report.total = strtoull(line.c_str() + 16, nullptr, 10);
        } else if (line.rfind("Total time (ms): ", 0) == 0) {
            report.hasTime = true;
        } else if (line.rfind("Nodes/second: ", 0) == 0) {
            report.hasSpeed = true;
        }
    }
    return report;
}

BenchReport commandLineBench(const std::vector<std::string>& extra, int& status) {
    std::vector<std::string> argv{enginePath(), "-bench"};
    argv.insert(argv.end(), extra.begin(), extra.end());
    ChildProcess tool(argv);
    tool.closeInput();
    const BenchReport report = parse(tool.readAll(120000));
    status = tool.waitExit(10000);
    return report;
}

TEST(Bench, EqualsTheSearchesAGuiWouldRun) {
    int status = 0;
    const BenchReport bench = commandLineBench({std::to_string(Depth)}, status);
    EXPECT_EQ(status, 1);
    ASSERT_EQ(bench.positions.size(), 30u);
    EXPECT_TRUE(bench.hasTime);
    EXPECT_TRUE(bench.hasSpeed);
    u64 sum = 0;
    for (const auto& [nodes, fen] : bench.positions) sum += nodes;
    EXPECT_EQ(bench.total, sum);

    UciSession uci;
    ASSERT_TRUE(uci.ok());
    uci.send("setoption name UCI_Chess960 value true");  // one position is a Chess960 start
    for (const auto& [nodes, fen] : bench.positions) {
        uci.send("ucinewgame");
        uci.send("position fen " + fen);
        EXPECT_EQ(uci.go("go depth " + std::to_string(Depth)).lastNodes, nodes) << fen;
    }
}

TEST(Bench, UciCommandIgnoresTheSessionsSettingsAndKeepsThem) {
    int status = 0;
    const u64 reference = commandLineBench({std::to_string(Depth)}, status).total;
    ASSERT_GT(reference, 0u);

    UciSession uci;
    ASSERT_TRUE(uci.ok());
    // Settings that change a search's node count.
    uci.send("setoption name Hash value 1");
    uci.send("setoption name MultiPV value 2");
    uci.send("setoption name UCI_Elo value 1500");
    uci.send("bench " + std::to_string(Depth));
    const BenchReport report = parse(uci.linesUntil("Nodes/second: ", 120000));
    EXPECT_EQ(report.total, reference);
    EXPECT_EQ(report.positions.size(), 30u);

    // The session goes on with its own settings: two lines per depth.
    uci.send("position startpos moves e2e4");
    uci.send("go depth 2");
    int secondLines = 0;
    for (const std::string& line : uci.linesUntil("bestmove", 30000))
        if (line.find(" multipv 2 ") != std::string::npos) ++secondLines;
    EXPECT_GT(secondLines, 0);
}

TEST(Bench, WordCountsAndDepths) {
    int status = 0;
    // Without a depth: the default depth 9 (the signature); not run here for
    // its time. A depth below 1 searches depth 1.
    const BenchReport one = commandLineBench({"1"}, status);
    EXPECT_EQ(status, 1);
    const BenchReport zero = commandLineBench({"0"}, status);
    EXPECT_EQ(zero.total, one.total);
    EXPECT_GT(one.total, 0u);
    // An extra word is no bench: the line loop starts, and ends with the input.
    ChildProcess extra({enginePath(), "-bench", "1", "x"});
    extra.closeInput();
    const std::vector<std::string> lines = extra.readAll(10000);
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(lines[0].rfind("Quorle 1.8", 0), 0u) << lines[0];
    EXPECT_TRUE(parse(lines).positions.empty());
}

}  // namespace
