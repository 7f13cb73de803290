// Making and taking back moves in place; every incremental field is kept exact.
#pragma once
#include "board/position.h"

void makeMove(Position& pos, Move m);
void unmakeMove(Position& pos, Move m);
// The search's null move: pushes a HistoryEntry with move 0 (inCheck 0,
// zeroWindow 1) and a keyStack entry, clears epFile and fiftyCount, flips sides.
void makeNullMove(Position& pos);
void unmakeNullMove(Position& pos);
