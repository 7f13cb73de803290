// Principal variation search and quiescence search.
#pragma once
#include "search/movepicker.h"
#include "board/move.h"

struct Searcher;
struct Position;

int search(Searcher& searcher, int alpha, int beta, int depth, int ply, bool nullAllowed);
int quiescence(Searcher& searcher, int alpha, int beta, int qdepth, int ply, bool isPv);
int lazyEvaluate(Searcher& searcher, int alpha, int beta);

// Shared by both searches.

// The tests every node makes before anything else (stop, poll, ply
// bound, insufficient material, fifty moves, repetition); true when the node
// must return DrawScore at once. Clears the PvLine of the ply first.
bool nodeIsDrawnOrStopped(Searcher& searcher, int ply);
// The PvLine of `ply` becomes m (accepted with score v) followed by the line
// of ply + 1, at most 127 pairs long.
void extendPv(Searcher& searcher, int ply, Move m, int v);
// Empties the PvLine of `ply`.
void clearPv(Searcher& searcher, int ply);
