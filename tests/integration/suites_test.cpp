// The command-line test suites and speed runs, through the real program.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>

#include "tests/integration/child_process.h"

namespace {

std::vector<std::string> runTool(const std::vector<std::string>& args, int& status, int timeoutMs = 60000) {
    std::vector<std::string> argv{enginePath()};
    argv.insert(argv.end(), args.begin(), args.end());
    ChildProcess tool(argv);
    tool.closeInput();
    std::vector<std::string> lines = tool.readAll(timeoutMs);
    status = tool.waitExit(5000);
    return lines;
}

bool hasLine(const std::vector<std::string>& lines, const std::string& text) {
    return std::find(lines.begin(), lines.end(), text) != lines.end();
}

bool hasLineStarting(const std::vector<std::string>& lines, const std::string& prefix) {
    return std::any_of(lines.begin(), lines.end(), [&](const std::string& l) { return l.rfind(prefix, 0) == 0; });
}

}  // namespace

TEST(Suites, EvalSuitePrintsEachPositionWithItsValue) {
    std::string file = dataDir() + "/suites/fens.txt";
    int status = 0;
    auto lines = runTool({"-evalsuite", file}, status);
    EXPECT_EQ(status, 1);
    // The line end of the file is part of the line, read as a blank.
    EXPECT_TRUE(hasLine(lines, "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1  ; eval 5"));
    EXPECT_TRUE(hasLineStarting(lines, "Speed : "));
    EXPECT_TRUE(hasLineStarting(lines, "Time : 00:00:"));
}

TEST(Suites, FenCheckReportsInvalidLinesAndTheCount) {
    std::string file = dataDir() + "/suites/fens.txt";
    int status = 0;
    auto lines = runTool({"-checkfensuite", file}, status);
    EXPECT_EQ(status, 1);
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(lines[0], "Check FEN suite : '" + file + "'");
    EXPECT_FALSE(hasLine(lines, "")) << "no tool prints an empty line after its header";
    EXPECT_TRUE(hasLine(lines, "Checked 1 / 4 valid FEN string"));
    EXPECT_EQ(std::count_if(lines.begin(), lines.end(),
                            [](const std::string& l) { return l.rfind("Invalid FEN String : '", 0) == 0; }),
              3);
}

TEST(Suites, TestSuiteSolvesScoresAndListsFailures) {
    std::string file = dataDir() + "/suites/small.epd";
    int status = 0;
    auto lines = runTool({"-testsuite", file, "1"}, status, 120000);
    EXPECT_EQ(status, 1);
    EXPECT_TRUE(hasLine(lines, "Test suite : " + file));
    EXPECT_TRUE(hasLine(lines, "ERROR : bad FEN !"));
    // Four lines read; the bad FEN line is a failure whatever the search does.
    EXPECT_TRUE(hasLineStarting(lines, "Score = ")) << "no score line";
    auto score = std::find_if(lines.begin(), lines.end(), [](const std::string& l) { return l.rfind("Score = ", 0) == 0; });
    ASSERT_NE(score, lines.end());
    EXPECT_EQ(score->substr(score->size() - 4), " / 4");
    EXPECT_NE(*score, "Score = 4 / 4");
    auto bad = std::find(lines.begin(), lines.end(), "Bad results : ");
    ASSERT_NE(bad, lines.end());
    EXPECT_TRUE(std::find_if(bad, lines.end(), [](const std::string& l) { return l.find("badfen.001") != std::string::npos; }) != lines.end());
    EXPECT_TRUE(hasLineStarting(lines, "Total nodes = "));
    EXPECT_TRUE(hasLineStarting(lines, "Depth min = "));
}

TEST(Suites, SeeSuiteReportsItsSpeed) {
    std::string file = dataDir() + "/suites/small.epd";
    int status = 0;
    auto lines = runTool({"-testsee", file}, status);
    EXPECT_EQ(status, 1);
    EXPECT_TRUE(hasLineStarting(lines, "Time = 00:00:"));
    EXPECT_TRUE(hasLineStarting(lines, "Speed : "));
}

TEST(Suites, MissingFileIsOneLineAndTheFailureStatus) {
    for (const char* tool : {"-evalsuite", "-checkfensuite", "-testsee"}) {
        int status = 1;
        auto lines = runTool({tool, "/nonexistent/file.epd"}, status);
        EXPECT_EQ(status, 0) << tool;
        ASSERT_EQ(lines.size(), 1u) << tool;
        EXPECT_EQ(lines[0], "Cannot read /nonexistent/file.epd : No such file or directory") << tool;
    }
}
