// Whole input lines: carriage returns, lines past the bound dropped whole
// however the reads cut them, and a last line without its newline.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <string>
#include <thread>
#include <vector>

#include "frontend/linereader.h"

namespace {

// Every line the reader gives for `input`, written to a pipe in pieces of
// `piece` bytes by another thread (so that reads end inside lines).
std::vector<std::string> linesOf(const std::string& input, size_t piece) {
    int fds[2];
    EXPECT_EQ(pipe(fds), 0);
    std::thread writer([&] {
        for (size_t at = 0; at < input.size(); at += piece) {
            const size_t n = std::min(piece, input.size() - at);
            EXPECT_EQ(write(fds[1], input.data() + at, n), ssize_t(n));
        }
        close(fds[1]);
    });
    LineReader reader(fds[0]);
    std::vector<std::string> lines;
    for (;;) {
        while (char* line = reader.next()) lines.emplace_back(line);
        if (!reader.fill()) break;
    }
    while (char* line = reader.next()) lines.emplace_back(line);
    writer.join();
    close(fds[0]);
    return lines;
}

TEST(LineReader, WholeLinesOnly) {
    const size_t max = LineReader::MaxLineLength;
    const std::string longest(max, 'a');
    const std::string tooLong(max + 1, 'b');
    const struct {
        const char* what;
        std::string input;
        std::vector<std::string> lines;
    } cases[] = {
        {"carriage returns", "uci\r\nisready\r\n\r\nquit\n", {"uci", "isready", "", "quit"}},
        {"last line without newline", "isready\nquit", {"isready", "quit"}},
        {"the longest line", longest + "\nisready\n", {longest, "isready"}},
        {"one past the bound", tooLong + "isready\nquit\n", {"quit"}},
        {"far past the bound, no newline at the end", std::string(3 * max, 'c') + "isready", {}},
        {"only a carriage return is removed", "go \r\r\n", {"go \r"}},
    };
    for (const auto& c : cases)
        for (size_t piece : {size_t(1), size_t(4093), size_t(65536)}) {
            if (piece == 1 && c.input.size() > 1000) continue;  // a million writes
            EXPECT_EQ(linesOf(c.input, piece), c.lines) << c.what << ", pieces of " << piece;
        }
}

}  // namespace
