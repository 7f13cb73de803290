// A UCI session on a program for the integration tests: the handshake, a
// sync point, and a search's answer with the lines that came before it.
#pragma once
#include <cstdlib>
#include <string>
#include <vector>

#include "board/types.h"
#include "tests/integration/child_process.h"

class UciSession {
public:
    explicit UciSession(const std::string& program = enginePath(), const std::string& workingDir = "")
        : engine_({program}, workingDir) {
        engine_.send("uci");
        ok_ = !engine_.waitFor("uciok", 10000).empty();
    }
    ~UciSession() {
        engine_.send("quit");
        engine_.closeInput();
        engine_.waitExit(10000);
    }
    UciSession(const UciSession&) = delete;
    UciSession& operator=(const UciSession&) = delete;

    bool ok() const { return ok_; }
    void send(const std::string& line) { engine_.send(line); }

    // Every line read until one starts with `prefix`, that one included.
    std::vector<std::string> linesUntil(const std::string& prefix, int timeoutMs) {
        const size_t before = engine_.transcript().size();
        engine_.waitFor(prefix, timeoutMs);
        return std::vector<std::string>(engine_.transcript().begin() + static_cast<long>(before),
                                        engine_.transcript().end());
    }
    // isready; the lines before readyok.
    std::vector<std::string> sync() {
        engine_.send("isready");
        std::vector<std::string> lines = linesUntil("readyok", 10000);
        if (!lines.empty()) lines.pop_back();
        return lines;
    }

    // The answer to a go command: the move, and whether any search output
    // ("info depth ...") came before it (a book move comes without).
    struct Answer {
        std::string move;
        bool searched = false;
        u64 lastNodes = 0;  // nodes of the last info line that gives them
    };
    Answer go(const std::string& command, int timeoutMs = 60000) {
        engine_.send(command);
        Answer answer;
        for (const std::string& line : linesUntil("bestmove", timeoutMs)) {
            if (line.rfind("info depth", 0) == 0) answer.searched = true;
            const size_t nodes = line.rfind("info", 0) == 0 ? line.find(" nodes ") : std::string::npos;
            if (nodes != std::string::npos) answer.lastNodes = strtoull(line.c_str() + nodes + 7, nullptr, 10);
            if (line.rfind("bestmove ", 0) == 0) {
                const size_t end = line.find(' ', 9);
                answer.move = line.substr(9, end == std::string::npos ? std::string::npos : end - 9);
            }
        }
        return answer;
    }

private:
    ChildProcess engine_;
    bool ok_ = false;
};

inline bool mentionsMissingBook(const std::vector<std::string>& lines) {
    for (const std::string& l : lines)
        if (l == "info string book file not found") return true;
    return false;
}
