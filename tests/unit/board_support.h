// Helpers shared by the board tests: set-up, move lookup by squares, and a
// from-scratch recomputation of every incremental Position field.
#pragma once
#include <gtest/gtest.h>

#include <cstddef>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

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
    Bitboard colour[2] = {0, 0};
    i32 material[2] = {0, 0}, phase[2] = {0, 0};
    u64 signature = 0;
    for (int c = 0; c < 2; ++c) {
        if (pos.pieces[c][Empty] || pos.pieces[c][7]) return ::testing::AssertionFailure() << "spare boards";
        for (int p = Pawn; p <= King; ++p) {
            Bitboard b = pos.pieces[c][p];
            if (colour[c] & b) return ::testing::AssertionFailure() << "overlap";
            colour[c] |= b;
            while (b) {
                int s = popLowest(b);
                if (pos.board[s] != p) return ::testing::AssertionFailure() << "board at " << s;
                material[c] += MaterialValue[p];
                phase[c] += PhaseWeight[p];
                signature += signatureIncrement(c, p);
            }
        }
        if (colour[c] != pos.colourOccupied[c]) return ::testing::AssertionFailure() << "colour occupancy";
        if (material[c] != pos.material[c]) return ::testing::AssertionFailure() << "material";
        if (phase[c] != pos.phase[c]) return ::testing::AssertionFailure() << "phase";
        if (pos.pieces[c][King] && !(pos.pieces[c][King] & bitOf(pos.kingSquare[c])))
            return ::testing::AssertionFailure() << "king square";
    }
    if (colour[0] & colour[1]) return ::testing::AssertionFailure() << "colours overlap";
    if (pos.occupied != (colour[0] | colour[1])) return ::testing::AssertionFailure() << "occupied";
    for (int s = 0; s < 64; ++s)
        if (!(pos.occupied & bitOf(s)) && pos.board[s] != Empty) return ::testing::AssertionFailure() << "ghost " << s;
    if (signature != pos.materialSignature) return ::testing::AssertionFailure() << "signature";
    if (pos.stage != stageOf(phase[0] + phase[1])) return ::testing::AssertionFailure() << "stage";
    if (pos.opponent != (pos.sideToMove ^ 1)) return ::testing::AssertionFailure() << "opponent";
    if (pos.hashKey != computeHashKey(pos)) return ::testing::AssertionFailure() << "hashKey";
    if (pos.pawnKey != computePawnKey(pos)) return ::testing::AssertionFailure() << "pawnKey";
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
