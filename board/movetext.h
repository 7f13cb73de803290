// Moves as text: coordinate notation in and out, long algebraic out.
#pragma once
#include "board/position.h"

// How castling is written: the king's two-square step (standard chess), the
// king taking its own rook (UCI Chess960), or "O-O" / "O-O-O" (xboard's
// Chess960).
enum class CastleText { KingStep, KingTakesRook, Letters };
void moveToCoordinate(Move m, CastleText castling, char* out);  // out: at least 6 chars
void moveToLongText(Move m, char* out);                  // out: at least 12 chars

// The pieces of reading a GUI's move text. Moves built here are candidates
// only: isGeneratedMove (and a legality test after making it) decides.
int promotionOfLetter(char c);                             // 'q' 'r' 'b' 'n', else 0
bool readSquares(const char* text, int& from, int& to);  // "e2e4"; false outside a..h / 1..8
Move buildMove(const Position& pos, bool chess960, int from, int to, int promotion);
Move buildCastleText(const Position& pos, bool chess960, bool queenside);  // "O-O" / "O-O-O"
// True when m is one of the moves the generators produce for this position.
bool isGeneratedMove(const Position& pos, Move m);

// Before a game move is made: when the board's saved-state stacks are full
// (or would leave less than the deepest search line's room), the oldest
// entries are dropped so that long games go on.
void makeRoomForHistory(Position& pos);
