// Setting up positions: start position, FEN reading and writing, castling
// set-up.
#pragma once
#include "board/position.h"

constexpr int FenBufferSize = 128;  // the longest FEN written is 87 characters

// A refused text leaves the position as it was. Refused besides malformed
// fields: a board that is not exactly eight ranks of eight squares, more than
// 16 pieces or two kings of a colour, and a position whose side not to move
// is in check. Castling rights that the pieces cannot have (king off its back
// rank or on a corner file, no rook on that wing) are dropped.
// With `standardCastling` (standard chess, as opposed to Chess960) a right
// also needs the king on e1/e8 and its rook in the corner.
void setStartPosition(Position& pos);
bool readFen(Position& pos, const char* text, bool standardCastling = false);
void setupCastling(Position& pos);
bool writeFen(const Position& pos, char* out);
// Empties the board: no pieces, White to move, castleRights 15, no en passant.
void clearPosition(Position& pos);
