// The perft suite's line handling on a small file: which token supplies the
// expected count, the token store's limits, cut over-long lines, rejected
// positions, skipped empty lines; and the bundled suites at depth 1.
#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <string>

#include "frontend/engine.h"
#include "program/toolhost.h"
#include "tools/suites.h"

namespace {

constexpr const char* Start = "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1";

class PerftSuiteTest : public testing::Test {
protected:
    void SetUp() override {
        engine = std::make_unique<Engine>();
        tools = std::make_unique<EngineTools>(*engine);
    }
    std::string writeFile(const std::string& text) {
        const std::string path = testing::TempDir() + "perftsuite_test.epd";
        FILE* f = fopen(path.c_str(), "wb");
        EXPECT_NE(f, nullptr);
        fwrite(text.data(), 1, text.size(), f);
        fclose(f);
        return path;
    }
    std::string run(const std::string& path, int depth, int* result = nullptr) {
        testing::internal::CaptureStdout();
        const int r = runPerftSuite(*tools, 1, path.c_str(), depth);
        if (result) *result = r;
        return testing::internal::GetCapturedStdout();
    }

    std::unique_ptr<Engine> engine;
    std::unique_ptr<EngineTools> tools;
};

TEST_F(PerftSuiteTest, MatchesTheTokenOfTheRequestedDepth) {
    const std::string s = Start;
    std::string many;  // D2 comes 18th, beyond the 16 stored tokens
    for (int i = 0; i < 17; ++i) many += " ;D9 1";
    std::string longLine = s + " ;D2 400";  // cut after 255 characters
    while (longLine.size() < 300) longLine += " ;D7 1";
    const std::string text =
        s + " ;D1 20 ;D2 400 ;D3 8902\n"       // matched
        + s + ";d2 400\n"                        // lower-case letter: matched
        + s + " ;  D2 400\n"                     // blanks after ';': matched
        + s + "\t;D2 400\r\n"                    // control characters are blanks: matched
        + s + " ;D1 20 ;D2 401\n"                // wrong count
        + s + " ;D1 20 ;D3 8902\n"               // no token for depth 2
        + s + " ;D2  400\n"                      // two blanks: the count is empty
        + s + " ;D22 400\n"                      // depth 22, not 2
        + s + " D2 400\n"                        // no ';' before the token
        + s + many + " ;D2 400\n"                // beyond the 16th token
        + "\n\n"                                 // empty lines are skipped
        + "xyz ;D2 400\n"                        // rejected position
        + longLine + "\n"                        // matched, counted once
        + s + " ;D2 400";                        // last line without a line end: matched
    EXPECT_EQ(run(writeFile(text), 2), "score = 6 / 13\n");
}

TEST_F(PerftSuiteTest, MissingFileAndRefusedDepth) {
    int result = 1;
    const std::string missing = testing::TempDir() + "no-such-suite.epd";
    EXPECT_EQ(run(missing, 1, &result), "Cannot read " + missing + " : No such file or directory\n");
    EXPECT_EQ(result, 0);
    const std::string path = writeFile(std::string(Start) + " ;D1 20\n");
    EXPECT_EQ(run(path, 128, &result), "");
    EXPECT_EQ(result, 0);
    // A negative depth runs depth 5.
    const std::string deep = writeFile(std::string(Start) + " ;D4 197281 ;D5 4865609\n");
    EXPECT_EQ(run(deep, -1, &result), "score = 1 / 1\n");
    EXPECT_EQ(result, 1);
}

TEST_F(PerftSuiteTest, BundledSuitesAtDepthOne) {
    EXPECT_EQ(run(QUORLE_DATA_DIR "/perftsuite.epd", 1), "score = 133 / 133\n");
    EXPECT_EQ(run(QUORLE_DATA_DIR "/perft960.epd", 1), "score = 81 / 81\n");
}

}  // namespace
