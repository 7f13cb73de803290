// Perft, divide and perft with move statistics.
#pragma once
#include "board/types.h"
#include "tools/perftstate.h"
#include "tools/report.h"

struct Position;

// The tools run depths 0..127 only (one move list per remaining depth); any
// other depth is refused: nothing is searched or printed, perft returns 0.
inline constexpr bool perftDepthAllowed(int depth) { return depth >= 0 && depth <= PerftMaxDepth; }

// The runs end early, printing nothing, once `stop` turns non-zero (see
// perftStopped); the board is then as it was.
u64 perft(Position& pos, int depth);
void runPerft(Position& pos, int depth, Report& out = standardReport(), const std::atomic<int>* stop = nullptr);
void runDivide(Position& pos, int depth, Report& out = standardReport(), const std::atomic<int>* stop = nullptr);
// The counts of the run are left in `state` (untouched for a refused depth);
// state.stop ends it early.
void runPerftStats(Position& pos, int depth, PerftState& state, Report& out = standardReport());

// Leaf count `depth` plies below pos, lists[d] serving remaining depth d; a
// partial count once `stop` turns non-zero.
u64 perftCount(Position& pos, MoveList* lists, int depth, const std::atomic<int>* stop = nullptr);
// nodes * 1,000,000 / elapsed microseconds (16,000 when no time passed),
// rounded to single precision and truncated.
int perftSpeed(u64 nodes, double elapsedMicros);
