// The bench: fixed-depth searches over a fixed set of positions, each from a
// new game. Its node total identifies the search: any change of search
// behaviour changes it, and every build gives the same total.
#pragma once
#include <atomic>

#include "board/types.h"
#include "search/searchlimits.h"
#include "tools/report.h"

class ToolEngine;

constexpr int BenchDefaultDepth = 9;

int benchPositionCount();
const char* benchPosition(int index);  // FEN

// Searches every bench position to `depth` plies as a GUI would with
// ucinewgame, position fen and go depth, with the settings that change the
// node count held at their defaults for the run (32 MB table, MultiPV 1, full
// strength, no book) and no search output. Prints one line per position and
// then "Nodes searched: N", "Total time (ms): T" and "Nodes/second: R".
// Afterwards the Engine is in a new game at the start position, with its own
// settings back. Returns the node total.
// Once `stop` turns non-zero (run as a protocol command) the bench ends and
// prints nothing more.
u64 runBench(ToolEngine& engine, int depth, Report& out = standardReport(), const std::atomic<int>* stop = nullptr);
