// Builds a book file from a PGN collection.
#pragma once
#include <vector>

#include "board/move.h"
#include "book/pgn.h"

struct Position;

// Reads the PGN's opening lines of `depth` plies (1..32), keeps those played
// in at least `count` games, replays them from the start position and writes
// every (position, move) pair with the line's game count as weight. Returns 1
// when the book file was written; 0, after one line naming the file and the
// reason, when the depth is outside 1..32, the PGN cannot be read, the book
// path is the PGN file itself (or no regular file), memory runs out, or the
// book cannot be written whole (an existing book is then left untouched).
// The process-wide book is emptied first and holds the result.
int buildBook(Position& pos, const char* pgnFile, const char* bookFile, int depth, int count);  // 0 = failure
// The middle of buildBook on lines already read: the process-wide book holds
// the result (sorted), the position is left at the start; no file.
void buildBookFromLines(Position& pos, const std::vector<BookLine>& lines, int count);

// The legal move among the generated ones that a PGN (SAN) move text
// denotes, or NoMove. Castling is "O-O" or "O-O-O" exactly. The position is
// changed only while a candidate is tried, and restored.
Move resolveMoveText(Position& pos, const MoveEntry* moves, int count, const char* text);
