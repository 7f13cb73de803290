// Smoke tests run against every built program (x86-64, popcnt, i386): start,
// banner, UCI handshake, a short search, the help text, perft, and every way
// the program ends. Kept fast; the protocol details are in uci_test.
#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>

#include "tests/integration/child_process.h"

namespace {

constexpr int Timeout = 10000;

bool hasLine(const std::vector<std::string>& lines, const std::string& wanted) {
    return std::find(lines.begin(), lines.end(), wanted) != lines.end();
}

bool startsWith(const std::string& s, const std::string& prefix) { return s.compare(0, prefix.size(), prefix) == 0; }

}  // namespace

TEST(Smoke, BannerThenQuitEndsWithStatusOne) {
    ChildProcess engine({enginePath()});
    std::string banner;
    ASSERT_TRUE(engine.readLine(banner, Timeout));
    EXPECT_TRUE(banner == "Quorle 1.8 (64 bits) by Ostravel" || banner == "Quorle 1.8 (32 bits) by Ostravel") << banner;
    engine.send("quit");
    EXPECT_EQ(engine.waitExit(Timeout), 1);
}

TEST(Smoke, UciHandshakeIsReadyAndShortSearch) {
    ChildProcess engine({enginePath()});
    engine.send("uci");
    ASSERT_EQ(engine.waitFor("uciok", Timeout), "uciok");
    const auto& t = engine.transcript();
    EXPECT_TRUE(hasLine(t, "id name Quorle 1.8 64 bits") || hasLine(t, "id name Quorle 1.8 32 bits"));
    EXPECT_TRUE(hasLine(t, "id author Ostravel"));
    engine.send("isready");
    EXPECT_EQ(engine.waitFor("readyok", Timeout), "readyok");

    // White to move after 1.e4 e5: the 29 legal moves.
    engine.send("position startpos moves e2e4 e7e5");
    engine.send("go depth 3");
    std::string best = engine.waitFor("bestmove ", Timeout);
    ASSERT_FALSE(best.empty());
    const std::set<std::string> legal = {
        "a2a3", "a2a4", "b2b3", "b2b4", "c2c3", "c2c4", "d2d3", "d2d4", "f2f3", "f2f4", "g2g3", "g2g4",
        "h2h3", "h2h4", "b1a3", "b1c3", "g1e2", "g1f3", "g1h3", "f1e2", "f1d3", "f1c4", "f1b5", "f1a6",
        "d1e2", "d1f3", "d1g4", "d1h5", "e1e2"};
    std::string move = best.substr(9, best.find(' ', 9) == std::string::npos ? std::string::npos : best.find(' ', 9) - 9);
    EXPECT_TRUE(legal.count(move)) << best;
    // Progress lines come before the answer and are UCI info lines.
    bool sawInfo = false;
    for (const auto& line : engine.transcript())
        if (startsWith(line, "info depth 3 ")) sawInfo = true;
    EXPECT_TRUE(sawInfo);
    engine.send("quit");
    EXPECT_EQ(engine.waitExit(Timeout), 1);
}

TEST(Smoke, HelpTextAndStatus) {
    ChildProcess engine({enginePath(), "-help"});
    auto lines = engine.readAll(Timeout);
    EXPECT_EQ(engine.waitExit(Timeout), 1);
    ASSERT_GE(lines.size(), 11u);
    EXPECT_TRUE(startsWith(lines[0], "Quorle 1.8 (") && lines[0].find(") by Ostravel") != std::string::npos);
    EXPECT_TRUE(startsWith(lines[1], "Built on ") && lines[1].find(" at ") != std::string::npos);
    size_t usage = lines[2] == "Popcount instruction enable" ? 4 : 3;
    EXPECT_EQ(lines[usage - 1], "");
    EXPECT_EQ(lines[usage], "Quorle -testsuite <filename.epd> <time>");
    EXPECT_EQ(lines.back(), "Quorle -buildbook <file.pgn> <file.bin> <depth> <count>");
    EXPECT_EQ(lines.size(), usage + 9);
}

TEST(Smoke, PerftFromTheCommandLine) {
    ChildProcess engine({enginePath(), "-perft", "3"});
    auto lines = engine.readAll(Timeout);
    EXPECT_EQ(engine.waitExit(Timeout), 1);
    EXPECT_TRUE(hasLine(lines, "Nodes = 8902"));
}

// A first line that names no protocol ends the program, as does the end of input.
TEST(Smoke, EveryWayToEndGivesStatusOne) {
    const std::vector<std::vector<std::string>> inputs = {
        {"quit"}, {"hello"}, {"uci "}, {"", "isready"}, {"uci", "quit"}, {"uci"}, {}};
    for (const auto& input : inputs) {
        ChildProcess engine({enginePath()});
        for (const auto& line : input) engine.send(line);
        engine.closeInput();  // the ones without quit end by end of input
        EXPECT_EQ(engine.waitExit(Timeout), 1) << (input.empty() ? "(no input)" : input[0]);
    }
}
