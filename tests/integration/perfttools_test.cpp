// The perft suite and perft with statistics run from the command line.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/integration/child_process.h"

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

}  // namespace
