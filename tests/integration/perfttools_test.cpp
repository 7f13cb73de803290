// The perft suite and perft with statistics run from the command line.
#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <string>
#include <vector>

#include "tests/integration/child_process.h"
#include "tests/temp_files.h"

namespace {

std::vector<std::string> runTool(const std::vector<std::string>& args, int* status) {
    std::vector<std::string> argv = {enginePath()};
    argv.insert(argv.end(), args.begin(), args.end());
    ChildProcess program(argv);
    program.closeInput();
    std::vector<std::string> lines = program.readAll(120000);
    *status = program.waitExit(10000);
    return lines;
}

TEST(PerftTools, SuitesScoreEveryLineAtDepthThree) {
    struct Suite {
        const char* file;
        const char* score;
    } suites[] = {{"perftsuite.epd", "score = 133 / 133"}, {"perft960.epd", "score = 81 / 81"}};
    for (const Suite& s : suites) {
        int status = -1;
        const auto lines = runTool({"-perftsuite", dataDir() + "/" + s.file, "3"}, &status);
        EXPECT_EQ(status, 1) << s.file;
        ASSERT_FALSE(lines.empty()) << s.file;
        EXPECT_EQ(lines.back(), s.score);
    }
}

TEST(PerftTools, StatisticsFromTheStartPosition) {
    int status = -1;
    const auto lines = runTool({"-perftd", "4"}, &status);
    EXPECT_EQ(status, 1);
    const std::vector<std::string> expected = {
        "Depth 4", "Nodes = 197281", "Nodes captures = 1576", "Nodes e.p = 0", "Nodes check = 469",
        "Nodes mate = 8", "Nodes promotion = 0", "Nodes castle = 0",
    };
    ASSERT_EQ(lines.size(), expected.size() + 2);
    for (size_t i = 0; i < expected.size(); ++i) EXPECT_EQ(lines[i], expected[i]);
    EXPECT_EQ(lines[8].rfind("Time = ", 0), 0u) << lines[8];
    EXPECT_EQ(lines[9].rfind("Speed = ", 0), 0u) << lines[9];
}

// Depths the tools cannot run are refused at once (nothing printed, status
// 0), not clamped to 127 (which never finishes) or to 0.
TEST(PerftTools, OutOfRangeDepthsAreRefused) {
    TempDir dir;
    const std::string suite = dir.file("kings.epd");
    // Only a depth-5 count: the line is scored only when the suite runs depth 5.
    std::ofstream(suite) << "4k3/8/8/8/8/8/8/4K3 w - - 0 1 ;D5 7922\n";
    struct Case {
        std::vector<std::string> args;
        int status;
        std::string lastLine;
    } cases[] = {
        {{"-perft", "300"}, 0, "Depth out of range : 300 (0 to 127)"},
        {{"-perft", "128"}, 0, "Depth out of range : 128 (0 to 127)"},
        {{"-divide", "99999999999999999999"}, 0, "Depth out of range : 99999999999999999999 (0 to 127)"},
        {{"-perft", "-3"}, 0, "Depth out of range : -3 (0 to 127)"},
        {{"-perftd", "0"}, 0, "Depth out of range : 0 (1 to 127)"},
        {{"-perftd", "500", "-fen", "4k3/8/8/8/8/8/8/4K3 w - - 0 1"}, 0, "Depth out of range : 500 (1 to 127)"},
        {{"-perftsuite", suite, "500"}, 0, "Depth out of range : 500 (0 to 127)"},
        // In range: depth 0 counts the legal moves; a negative suite depth means 5.
        {{"-perft", "0", "-fen", "4k3/8/8/8/8/8/8/4K3 w - - 0 1"}, 1, "Speed = "},
        {{"-perftsuite", suite, "-1"}, 1, "score = 1 / 1"},
        {{"-perftsuite", suite, "5"}, 1, "score = 1 / 1"},
        {{"-perftsuite", suite, "4"}, 1, "score = 0 / 1"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args[0] + " " + c.args[1] + (c.args.size() > 2 ? " " + c.args[2] : ""));
        const auto begin = std::chrono::steady_clock::now();
        int status = -1;
        const auto lines = runTool(c.args, &status);
        EXPECT_LT(std::chrono::steady_clock::now() - begin, std::chrono::seconds(60));
        EXPECT_EQ(status, c.status);
        ASSERT_FALSE(lines.empty());
        EXPECT_EQ(lines.back().rfind(c.lastLine, 0), 0u) << lines.back();
    }
}

// perft 500 in a protocol is refused at once: the interpreter answers isready.
TEST(PerftTools, ProtocolPerftRefusesHugeDepths) {
    struct Case {
        const char* protocol;
        const char* sync;
        const char* answer;
    } cases[] = {{"uci", "isready", "readyok"}, {"xboard", "ping 7", "pong 7"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.protocol);
        ChildProcess engine({enginePath()});
        engine.send(c.protocol);
        for (const char* line : {"perft 500", "divide 99999999999999999999", "perft -3", "perftd 128", c.sync})
            engine.send(line);
        EXPECT_EQ(engine.waitFor(c.answer, 5000), c.answer);
        for (const std::string& line : engine.transcript()) EXPECT_NE(line.rfind("Nodes", 0), 0u) << line;
        engine.send("perft 2");
        EXPECT_EQ(engine.waitFor("Nodes = ", 5000), "Nodes = 400");
        engine.send("quit");
        EXPECT_EQ(engine.waitExit(5000), 1);
    }
}

}  // namespace

namespace {

// perft, divide and perftd run on the search thread: UCI answers isready
// meanwhile (xboard's pong follows the run, as ping asks); stop (xboard ?)
// ends them with nothing printed, and the board is as before; quit ends the
// program during one.
TEST(PerftTools, ProtocolPerftAnswersDuringTheRunAndStops) {
    struct Case {
        const char* protocol;
        const char* sync;
        const char* answer;
        const char* stop;
    } cases[] = {{"uci", "isready", "readyok", "stop"}, {"xboard", nullptr, nullptr, "?"}};
    for (const Case& c : cases) {
        for (const char* run : {"perft 127", "divide 127", "perftd 127"}) {
            SCOPED_TRACE(std::string(c.protocol) + " " + run);
            ChildProcess engine({enginePath()});
            engine.send(c.protocol);
            engine.send(run);
            if (c.sync) {
                engine.send(c.sync);
                EXPECT_EQ(engine.waitFor(c.answer, 20000), c.answer);
            }
            engine.send(c.stop);
            engine.send("perft 2");
            EXPECT_EQ(engine.waitFor("Nodes = ", 20000), "Nodes = 400");
            for (const std::string& line : engine.transcript()) {
                EXPECT_NE(line.rfind("Depth 127", 0), 0u) << line;
                EXPECT_EQ(line.find("total"), std::string::npos) << line;
            }
            engine.send(run);
            engine.send("quit");
            EXPECT_EQ(engine.waitExit(20000), 1);
        }
    }
}

}  // namespace
