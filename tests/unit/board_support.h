// Helpers shared by the board tests: set-up, move lookup by squares, and a
// from-scratch recomputation of every incremental Position field.
#pragma once
#include <gtest/gtest.h>

#include <cstddef>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "board/consistency.h"
#include "board/attacks.h"
#include "board/bitboard.h"
#include "board/fen.h"
#include "board/keys.h"
#include "board/legality.h"
#include "board/makemove.h"
#include "board/movegen.h"
#include "tests/unit/position_support.h"

namespace boardtest {

inline std::unique_ptr<Position> positionFrom(const char* fen) {
    initAttackTables();
    return positionFromFen(fen);
}

inline int sq(const char* name) { return makeSquare(name[0] - 'a', name[1] - '1'); }

inline std::vector<Move> movesOf(const MoveEntry* list, int n) {
    std::vector<Move> v;
    for (int i = 0; i < n; ++i) v.push_back(list[i].move);
    return v;
}

inline std::vector<Move> captures(const Position& pos) {
    MoveEntry list[MoveListCapacity];
    return movesOf(list, generateCaptures(pos, list));
}
inline std::vector<Move> quiets(const Position& pos) {
    MoveEntry list[MoveListCapacity];
    return movesOf(list, generateQuiets(pos, list));
}
inline std::vector<Move> evasions(const Position& pos) {
    MoveEntry list[MoveListCapacity];
    return movesOf(list, generateEvasions(pos, list));
}

inline std::vector<Move> legalMoves(Position& pos) {
    MoveEntry list[MoveListCapacity];
    int n = generateMoves(pos, list, sideToMoveInCheck(pos));
    std::vector<Move> v;
    for (int i = 0; i < n; ++i) {
        makeMove(pos, list[i].move);
        if (!moverLeftInCheck(pos)) v.push_back(list[i].move);
        unmakeMove(pos, list[i].move);
    }
    return v;
}

// "e2e4"-style lookup among the pseudo-legal moves (promotion letter last).
inline Move findMove(const Position& pos, const char* text) {
    std::vector<Move> all = sideToMoveInCheck(pos) ? evasions(pos) : captures(pos);
    if (!sideToMoveInCheck(pos))
        for (Move m : quiets(pos)) all.push_back(m);
    const int from = sq(text), to = sq(text + 2);
    const char* promo = std::strchr("nbrq", text[4] ? text[4] : '#');
    const int promotion = text[4] && promo ? int(promo - "nbrq") + Knight : 0;
    for (Move m : all)
        if (moveFrom(m) == from && moveTo(m) == to && movePromotion(m) == promotion) return m;
    ADD_FAILURE() << "no move " << text;
    return NoMove;
}

// Every incremental field equals its value from scratch.
inline ::testing::AssertionResult consistent(const Position& pos) {
    if (const char* fault = incrementalStateFault(pos)) return ::testing::AssertionFailure() << fault;
    return ::testing::AssertionSuccess();
}

// Bit-for-bit equality of everything a make/unmake pair must restore: all
// fields before the stacks, and the live parts of both stacks.
inline bool samePosition(const Position& a, const Position& b) {
    if (std::memcmp(&a, &b, offsetof(Position, historyCount)) != 0) return false;
    if (a.historyCount != b.historyCount || a.ply != b.ply) return false;
    if (std::memcmp(a.history, b.history, sizeof(HistoryEntry) * size_t(a.historyCount)) != 0) return false;
    return std::memcmp(a.keyStack, b.keyStack, sizeof(u64) * size_t(a.ply)) == 0;
}

}  // namespace boardtest
