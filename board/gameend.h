// Whether the game is over by the rules of chess: checkmate, stalemate, or a
// draw by rule (insufficient material, the fifty-move rule, threefold
// repetition). Reads the position and its saved states since the set-up,
// which are the game's history.
#pragma once
#include "board/position.h"

enum class GameEnd { None, WhiteMates, BlackMates, Stalemate, InsufficientMaterial, FiftyMoves, Repetition };

// The first rule that ends the game in this position, in this order: mate or
// stalemate (so that mate on the hundredth quiet ply still wins),
// insufficient material, fifty moves (100 plies without a capture or pawn
// move), threefold repetition. Makes and takes back moves; the position is
// left as it was.
GameEnd gameEndOf(Position& pos);

// No mate is possible by any series of moves: bare kings, king and one minor
// piece against the bare king, or one bishop each on squares of one colour.
bool insufficientMaterial(const Position& pos);

// How many times the current position (pieces, side to move, castling rights
// and an en passant capture that a pawn stands ready to make) has stood on
// the board since the last capture or pawn move, this time included.
int repetitionCount(const Position& pos);

inline bool isDrawByRule(GameEnd end) {
    return end == GameEnd::InsufficientMaterial || end == GameEnd::FiftyMoves || end == GameEnd::Repetition;
}
