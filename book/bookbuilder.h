// Builds a book file from a PGN collection.
#pragma once
#include "board/move.h"

struct Position;
struct Position;

// Reads the PGN's opening lines of `depth` plies (1..32), keeps those played
// in at least `count` games, replays them from the start position and writes
// every (position, move) pair with the line's game count as weight. Returns 1
// when the PGN was read (whether or not the book file could be written), 0
// when it cannot be opened or the depth is outside 1..32 (then nothing is read
// or written). The process-wide book is emptied first and holds the result.
int buildBook(Position& pos, const char* pgnFile, const char* bookFile, int depth, int count);  // 0 = failure

// The legal move among the generated ones that a PGN (SAN) move text
// denotes, or NoMove. Castling is "O-O" or "O-O-O" exactly. The position is
// changed only while a candidate is tried, and restored.
Move resolveMoveText(Position& pos, const MoveEntry* moves, int count, const char* text);
