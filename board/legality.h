// Attack, check and legality tests.
#pragma once
#include "board/attacks.h"
#include "board/bitboard.h"
#include "board/move.h"
#include "board/position.h"

// Does colour `by` attack sq with the occupancy occ? Cheapest lookups first.
inline bool squareAttackedWith(const Position& pos, int sq, int by, Bitboard occ) {
    const Bitboard* p = pos.pieces[by];
    if (p[Pawn] & pawnAttacks[by ^ 1][sq]) return true;
    if (p[Knight] & knightAttacks[sq]) return true;
    // A slider lookup only when a slider stands on one of the square's lines.
    const Bitboard diagonal = p[Bishop] | p[Queen], straight = p[Rook] | p[Queen];
    if ((diagonal & bothDiagonals[sq]) && (diagonal & bishopAttacks(sq, occ))) return true;
    if ((straight & fileAndRank[sq]) && (straight & rookAttacks(sq, occ))) return true;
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
// What settles the legality and the check of an ordinary move (not castling,
// en passant or promotion) without making it, computed once per node for the
// side to move. Valid while the position is the one it was computed for.
struct CheckInfo {
    Bitboard pinned;       // our pieces that alone shield our king from an enemy slider
    Bitboard discoverers;  // our pieces that alone stand between one of our sliders and the enemy king
    Bitboard checkSquares[PieceTypeCount];  // from where a piece of that type attacks the enemy king
    int ourKing;
    int theirKing;
};
void computeCheckInfo(const Position& pos, CheckInfo& info);

// For a pseudo-legal ordinary move while the side to move is not in check:
// the same answer as making it and testing moverLeftInCheck. A pinned piece
// may only move along its pin line; the king only to a square not attacked
// once it has left its own.
inline bool ordinaryMoveIsLegal(const Position& pos, const CheckInfo& info, Move m) {
    const int from = moveFrom(m), to = moveTo(m);
    if (movePiece(m) == King) return !squareAttackedWith(pos, to, pos.opponent, pos.occupied ^ bitOf(from));
    return !(info.pinned & bitOf(from)) || lineDirection[info.ourKing][to] == lineDirection[info.ourKing][from];
}
// For an ordinary move, before or after making it: the same answer as
// sideToMoveInCheck after making it. Direct check from the destination, or a
// discovered one when the mover leaves the line between a slider and the king.
inline bool ordinaryMoveGivesCheck(const CheckInfo& info, Move m) {
    const int from = moveFrom(m), to = moveTo(m);
    if (info.checkSquares[movePiece(m)] & bitOf(to)) return true;
    return (info.discoverers & bitOf(from)) && lineDirection[info.theirKing][to] != lineDirection[info.theirKing][from];
}

bool isPseudoLegal(const Position& pos, Move m);
int countLegalMoves(Position& pos);
