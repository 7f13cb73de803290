// Setting up positions: start position, FEN reading and writing, castling
// set-up, and the text board printout.
#pragma once
#include "board/position.h"

struct Engine;

constexpr int FenBufferSize = 128;  // the longest FEN written is 87 characters

void setStartPosition(Engine& engine);
bool readFen(Engine& engine, const char* text);
// The same readers on a bare Position (no game record touched); used by tools and tests.
void setStartPosition(Position& pos);
bool readFen(Position& pos, const char* text);
void setupCastling(Position& pos);
bool writeFen(const Position& pos, char* out);
void printBoard(const Position& pos);
// Empties the board: no pieces, White to move, castleRights 15, no en passant.
void clearPosition(Position& pos);
