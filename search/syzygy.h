// Syzygy endgame tablebases through the Fathom probing library: loading the
// tables, win/draw/loss probes inside the search, and the ranking of the root
// moves by distance to zeroing (DTZ), with the WDL tables as fallback.
//
// The tables are process-wide (Fathom keeps them in globals): they are loaded
// and the options changed only while no search runs. Interior probes are safe
// from every search thread; the root ranking is serialised here.
#pragma once
#include <cstddef>

#include "board/move.h"
#include "board/types.h"

struct Position;
struct Searcher;
struct MoveEntry;

// A tablebase win found at ply p scores TablebaseWinScore - p (a loss the
// negation): far outside the evaluation's range, below every mate score, and
// nearer wins first. Beyond TablebaseWinThreshold a score is a tablebase (or
// mate) result, which the transposition table stores relative to the ply.
constexpr int TablebaseWinScore = 20000;
constexpr int TablebaseWinThreshold = TablebaseWinScore - MaxPly;

// Option ranges.
constexpr int MinSyzygyProbeDepth = 1;
constexpr int MaxSyzygyProbeDepth = 100;
constexpr int MaxSyzygyProbeLimit = 7;
// Longest SyzygyPath accepted (':'-separated directories).
constexpr std::size_t MaxSyzygyPathLength = 4095;

struct TablebaseOptions {
    int probeDepth = 1;      // plies of remaining depth an interior probe needs (unless fewer pieces than the largest table)
    bool rule50 = true;      // wins and losses the fifty-move rule turns into draws score as draws
    int probeLimit = MaxSyzygyProbeLimit;  // most pieces probed, kings included
};

struct TablebaseFiles {
    int wdl = 0;      // .rtbw files found
    int dtz = 0;      // .rtbz files found
    int largest = 0;  // pieces of the largest table loaded, 0 for none
};

// The options every search reads; change them only while no search runs.
TablebaseOptions& tablebaseOptions();

// Loads the tables of `path` (directories separated by ':'); "", "<empty>" or
// a path without tables unloads them. A directory that does not exist is no
// error: it holds no tables. Never while a search runs.
TablebaseFiles loadTablebases(const char* path);
// The path of the last load ("<empty>" for none).
const char* tablebasePath();
// Pieces of the largest table loaded, 0 when none are.
int tablebaseLargest();
// The report line of a load, without prefix: "Found 35 WDL and 35 DTZ
// tablebase files (up to 4 pieces)" or "No tablebase files found".
void describeTablebaseFiles(const TablebaseFiles& files, char* out, std::size_t size);

// WDL results from the side to move's view.
enum TablebaseWdl : int { TbLoss = -2, TbBlessedLoss = -1, TbDraw = 0, TbCursedWin = 1, TbWin = 2 };
constexpr int TbProbeFailed = 100;

// The WDL table's result for the position, or TbProbeFailed (castling rights,
// a non-zero fifty-move counter, too many pieces, a missing table).
int probeWdl(const Position& pos);
// The search score of a WDL result at `ply`.
int tablebaseScore(int wdl, int ply, bool rule50);

// Root: sets the Searcher's tablebase state for the search that starts (and
// clears its tablebase hits), and when the root is in the tables keeps of
// the `count` root moves in `list` only those that keep the best tablebase
// result (MultiPV: all, the best first). Returns the new count.
int rankRootMovesByTablebase(Searcher& searcher, MoveEntry* list, int count);
// The root is covered by the loaded tables (no book move is wanted there).
bool rootInTablebases(const Position& pos);

// Interior node: when the position is probed (see Searcher::tbProbeLimit),
// stores the result in the transposition table as the bound it proves, sets
// `score` (the node's value) and returns true; counts the hit.
bool probeTablebaseNode(Searcher& searcher, int depth, int ply, int& score);

// The score to report for a root line: the tablebase result of the root when
// the search ran without interior probes and found no mate.
int reportedRootScore(const Searcher& searcher, int score);
