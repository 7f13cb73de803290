// Shared set-up for the evaluation tests: tables built once per test program,
// positions read from FEN, and the colour-mirrored FEN of a position.
#pragma once
#include <gtest/gtest.h>

#include <cctype>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "board/attacks.h"
#include "board/fen.h"
#include "board/position.h"
#include "eval/evaluate.h"
#include "eval/pawns.h"
#include "eval/tables.h"
#include "tests/unit/position_support.h"

class EvalEnvironment : public ::testing::Environment {
public:
    void SetUp() override {
        initAttackTables();
        initEvaluationTables();
        ASSERT_TRUE(allocatePawnTable());
    }
    void TearDown() override { releasePawnTable(); }
};

inline ::testing::Environment* const evalEnvironment = ::testing::AddGlobalTestEnvironment(new EvalEnvironment);

// A row of the reference-value tables.
struct ValueCase {
    const char* name;
    const char* fen;
    int value;  // side to move's view
};

inline int evaluateFen(const std::string& fen) { return evaluate(*positionFromFen(fen)); }

inline EvalTrace traceFen(const std::string& fen) {
    EvalTrace trace;
    evaluate(*positionFromFen(fen), trace);
    return trace;
}

// The same position with the ranks flipped, the colours swapped and the other
// side to move; castling and en passant follow.
inline std::string mirrorFen(const std::string& fen) {
    std::istringstream in(fen);
    std::string board, side, castling = "-", ep = "-", rest;
    in >> board >> side >> castling >> ep;
    std::getline(in, rest);

    std::vector<std::string> ranks;
    std::stringstream rankStream(board);
    for (std::string rank; std::getline(rankStream, rank, '/');) ranks.push_back(rank);
    std::string mirrored;
    for (auto it = ranks.rbegin(); it != ranks.rend(); ++it) {
        if (!mirrored.empty()) mirrored += '/';
        for (char ch : *it) mirrored += std::isupper(ch) ? char(std::tolower(ch)) : char(std::toupper(ch));
    }
    for (char& ch : castling)
        if (ch != '-') ch = std::isupper(ch) ? char(std::tolower(ch)) : char(std::toupper(ch));
    if (ep != "-" && ep.size() == 2) ep[1] = ep[1] == '3' ? '6' : '3';
    return mirrored + ' ' + (side == "w" ? "b" : "w") + ' ' + castling + ' ' + ep + rest;
}

inline std::vector<std::string> readEpdFens(const std::string& path) {
    std::vector<std::string> fens;
    std::ifstream file(path);
    for (std::string line; std::getline(file, line);) {
        const auto cut = line.find(';');
        std::string fen = line.substr(0, cut);
        while (!fen.empty() && std::isspace(static_cast<unsigned char>(fen.back()))) fen.pop_back();
        if (!fen.empty()) fens.push_back(fen);
    }
    return fens;
}
