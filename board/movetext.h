// Moves as text: coordinate notation in and out, long algebraic out.
#pragma once
#include "board/position.h"

struct Engine;
struct PvLine;

void moveToCoordinate(const Engine& engine, Move m, char* out);   // out: at least 6 chars
void pvToText(const Engine& engine, const PvLine& line, char* out);  // out: at least 128 * 6 chars
void moveToLongText(Move m, char* out);                           // out: at least 12 chars
bool playMoveText(Engine& engine, const char* text);
bool playMoveList(Engine& engine, const char* text);

// Before a game move is made: when the game record or the board's saved-state
// stacks are full (or would leave less than the deepest search line's room),
// the oldest entries are dropped so that long games go on.
void makeRoomForGameMove(Engine& engine);
