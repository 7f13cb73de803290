// Reading the perft suites (FEN ;D1 count ;D2 count ...) and checking each
// line at its deepest published depth within a node budget.
#pragma once
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "board/fen.h"
#include "frontend/engine.h"
#include "tools/perft.h"
#include "frontend/game.h"

namespace {

// Node budget per suite line: every line goes to its deepest published count
// within it. Sanitizer builds run some twenty times slower and check memory
// rather than counts, so they take a tenth.
#if defined(__SANITIZE_ADDRESS__)
constexpr u64 PerftLineBudget = 200000;
#else
constexpr u64 PerftLineBudget = 2000000;
#endif

struct SuiteLine {
    std::string fen;
    std::vector<std::pair<int, u64>> counts;  // depth, leaf count
};

inline std::vector<SuiteLine> readSuite(const char* name) {
    std::vector<SuiteLine> lines;
    std::ifstream in(std::string(QUORLE_DATA_DIR) + "/" + name);
    std::string text;
    while (std::getline(in, text)) {
        size_t semi = text.find(';');
        if (semi == std::string::npos) continue;
        SuiteLine line;
        line.fen = text.substr(0, semi);
        std::stringstream rest(text.substr(semi));
        std::string token;
        while (std::getline(rest, token, ';')) {
            int depth;
            unsigned long long count;
            if (std::sscanf(token.c_str(), " D%d %llu", &depth, &count) == 2) line.counts.emplace_back(depth, count);
        }
        lines.push_back(line);
    }
    return lines;
}

inline void runPerftSuiteFile(Engine& engine, const char* name, u64 budget, size_t expectedLines) {
    std::vector<SuiteLine> lines = readSuite(name);
    ASSERT_EQ(lines.size(), expectedLines);
    for (const SuiteLine& line : lines) {
        ASSERT_TRUE(readFen(engine.game, line.fen.c_str())) << line.fen;
        int depth = 0;
        u64 expected = 0;
        for (auto [d, count] : line.counts)
            if (count <= budget && d > depth) depth = d, expected = count;
        ASSERT_GT(depth, 0) << line.fen;
        EXPECT_EQ(perft(engine.game.position, depth), expected) << line.fen << " depth " << depth;
    }
}

}  // namespace
