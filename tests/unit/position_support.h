// Set-up and message helpers shared by the unit tests: a Position read from
// FEN, and a move as coordinate text.
#pragma once
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "board/fen.h"
#include "board/position.h"

// A Position is large (its history stacks), so tests keep it on the heap.
inline std::unique_ptr<Position> positionFromFen(const std::string& fen) {
    auto pos = std::make_unique<Position>();
    EXPECT_TRUE(readFen(*pos, fen.c_str())) << fen;
    return pos;
}

// From-square, to-square and a promotion letter ("e7e8q"); "none" for NoMove.
inline std::string moveText(Move m) {
    if (m == NoMove) return "none";
    std::string s;
    s += char('a' + fileOf(moveFrom(m)));
    s += char('1' + rankOf(moveFrom(m)));
    s += char('a' + fileOf(moveTo(m)));
    s += char('1' + rankOf(moveTo(m)));
    if (movePromotion(m)) s += " pnbrqk"[movePromotion(m)];
    return s;
}
