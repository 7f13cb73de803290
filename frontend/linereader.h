// Whole input lines from a file descriptor. A line is everything up to a
// newline, at most MaxLineLength characters; a longer one is dropped whole
// (never split into several commands). A carriage return before the newline
// is removed, so that "uci\r\n" reads as "uci". Text after the last newline
// counts as a line once the input has ended.
#pragma once
#include <cstddef>
#include <memory>

class LineReader {
public:
    static constexpr size_t MaxLineLength = size_t(1) << 20;  // 1 MiB

    explicit LineReader(int fd);

    // The next whole line already read, or nullptr. The text stays valid
    // until the next call of next() or fill().
    char* next();
    // One read of what the descriptor has (blocks when it has nothing).
    // False once the input has ended or failed; the lines read before stay
    // available through next().
    bool fill();
    bool ended() const { return inputEnded; }

private:
    int fd;
    std::unique_ptr<char[]> buffer;  // MaxLineLength + 1 chars: a longest line and its newline
    size_t begin = 0;                // first unread char
    size_t end = 0;                  // one past the last char read
    bool dropping = false;           // inside a line that was too long: skip to its newline
    bool inputEnded = false;
};
