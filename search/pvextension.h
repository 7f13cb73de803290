// Lines for display: a principal variation cut short by a table hit or a
// cut-off is lengthened from the transposition table, and the answer gets a
// move to ponder on whenever the opponent has one. Neither changes the table
// nor the position (every move made is taken back).
#pragma once
#include "board/position.h"
#include "search/pvline.h"

// `line` followed by table moves from the position at its end, up to `depth`
// moves in all (at most PvMaxLength); stops at an illegal or missing move or
// at a position that repeats one since the last irreversible move. The
// line's own moves are kept as they are (at most PvMaxLength).
void extendLineFromTable(Position& pos, const PvLine& line, int depth, PvLine& out);

// A move for the opponent after `best`: `candidate` when it is legal there,
// else the table's move when legal, else the first legal reply; NoMove when
// `best` is not a legal move here or the position after it has no legal move.
Move ponderMoveAfter(Position& pos, Move best, Move candidate);
