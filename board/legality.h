// Attack, check and legality tests.
#pragma once
#include "board/position.h"

bool isSquareAttacked(const Position& pos, int sq, int byColour);
inline bool sideToMoveInCheck(const Position& pos) {
    return isSquareAttacked(pos, pos.kingSquare[pos.sideToMove], pos.opponent);
}
// After makeMove: did the side that just moved leave its king attacked?
inline bool moverLeftInCheck(const Position& pos) {
    return isSquareAttacked(pos, pos.kingSquare[pos.opponent], pos.sideToMove);
}
bool isPseudoLegal(const Position& pos, Move m);
int countLegalMoves(Position& pos);
