#include "frontend/linereader.h"

#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace {

constexpr size_t Capacity = LineReader::MaxLineLength + 1;

}  // namespace

LineReader::LineReader(int inputFd) : fd(inputFd), buffer(new char[Capacity + 1]) {}

char* LineReader::next() {
    for (;;) {
        char* start = buffer.get() + begin;
        char* newline = static_cast<char*>(memchr(start, '\n', end - begin));
        if (newline == nullptr) {
            if (dropping) begin = end = 0;  // still inside the long line
            if (inputEnded && !dropping && end > begin) {
                // The last line had no newline.
                buffer[end] = '\0';
                char* line = start;
                begin = end;
                size_t length = strlen(line);
                if (length > 0 && line[length - 1] == '\r') line[length - 1] = '\0';
                return line;
            }
            return nullptr;
        }
        begin = size_t(newline - buffer.get()) + 1;
        if (dropping) {
            dropping = false;
            continue;
        }
        *newline = '\0';
        if (newline > start && newline[-1] == '\r') newline[-1] = '\0';
        return start;
    }
}

bool LineReader::fill() {
    if (inputEnded) return false;
    if (begin > 0) {
        memmove(buffer.get(), buffer.get() + begin, end - begin);
        end -= begin;
        begin = 0;
    }
    if (end == Capacity) {
        // No newline within the longest line allowed: the line is dropped
        // up to its newline, wherever that comes.
        dropping = true;
        begin = end = 0;
    }
    for (;;) {
        const ssize_t n = read(fd, buffer.get() + end, Capacity - end);
        if (n > 0) {
            end += size_t(n);
            return true;
        }
        if (n < 0 && errno == EINTR) continue;
        inputEnded = true;
        return false;
    }
}
