// Attack, check and legality tests.
#pragma once
#include "board/attacks.h"
#include "board/position.h"

// Does colour `by` attack sq with the occupancy occ? Cheapest lookups first.
inline bool squareAttackedWith(const Position& pos, int sq, int by, Bitboard occ) {
    const Bitboard* p = pos.pieces[by];
    if (p[Pawn] & pawnAttacks[by ^ 1][sq]) return true;
    if (p[Knight] & knightAttacks[sq]) return true;
    if ((p[Bishop] | p[Queen]) & bishopAttacks(sq, occ)) return true;
    if ((p[Rook] | p[Queen]) & rookAttacks(sq, occ)) return true;
    return (p[King] & kingAttacks[sq]) != 0;
}

inline bool isSquareAttacked(const Position& pos, int sq, int byColour) {
    return squareAttackedWith(pos, sq, byColour, pos.occupied);
}
inline bool sideToMoveInCheck(const Position& pos) {
    return isSquareAttacked(pos, pos.kingSquare[pos.sideToMove], pos.opponent);
}
// After makeMove: did the side that just moved leave its king attacked?
inline bool moverLeftInCheck(const Position& pos) {
    return isSquareAttacked(pos, pos.kingSquare[pos.opponent], pos.sideToMove);
}
bool isPseudoLegal(const Position& pos, Move m);
int countLegalMoves(Position& pos);
