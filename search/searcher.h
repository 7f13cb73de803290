// Everything one search thread needs: its own board (the root position,
// copied in when a search starts), the per-ply arrays, the root's lines, the
// move-ordering tables, the node count and the stop and poll state. A second
// Searcher is independent of the first; what searches share is the
// transposition table alone. Nothing in it is allocated during a search.
#pragma once
#include <atomic>

#include "board/position.h"
#include "eval/strength.h"
#include "search/listener.h"
#include "search/movepicker.h"
#include "search/pvline.h"
#include "search/searchlimits.h"
#include "search/signals.h"

class SearchHelpers;

// A value one thread writes and others may read (the node count, read for
// the summed output; the stop code, written by the thread that stops the
// search): relaxed atomic loads and stores, which are plain moves, so the
// owner's hot-path updates cost what a plain field costs.
template <typename T>
class SharedValue {
public:
    SharedValue(T v = T()) : value(v) {}
    SharedValue& operator=(T v) {
        value.store(v, std::memory_order_relaxed);
        return *this;
    }
    // Only the owning thread increments.
    SharedValue& operator++() {
        value.store(value.load(std::memory_order_relaxed) + 1, std::memory_order_relaxed);
        return *this;
    }
    operator T() const { return value.load(std::memory_order_relaxed); }

private:
    std::atomic<T> value;
};

struct Searcher {
    Position position;

    // Root search.
    MoveEntry rootCandidates[MoveListCapacity] = {};
    PvRecord pvRecords[MaxMultiPv] = {};
    Move excludedMoves[MaxMultiPv] = {};
    i32 excludedCount = 0;
    i32 rootOutcome = 0;       // 0 normal, 1 one root move searched, 2 none
    i32 completedDepth = 0;
    u32 searchCount = 0;       // searches since new game
    i32 verbose = 0;
    i32 suiteMode = 0;
    u64 startTime = 0;         // microseconds, wall clock
    i32 searching = 0;         // read and written by the searching thread only
    SharedValue<i32> stopCode = 0;  // StopCode; written by the searching thread (and by the main search for its helpers)
    // The running search is a ponder search: it does not watch the clock
    // until the GUI's ponderhit clears this (see ponderHit).
    i32 pondering = 0;
    Move bestMove = 0;         // the answer of the last search
    Move ponderMove = 0;

    // Main search.
    PvLine pvLines[MaxPly] = {};
    MovePicker pickers[MaxPly] = {};
    Move killers[MaxPly][2] = {};
    i32 historyScores[ColourCount][PieceTypeCount][SquareCount] = {};
    SharedValue<u64> nodes = 0;
    i32 selDepth = 0;

    // Endgame tablebases, set at the root of each search: interior nodes of
    // at most tbProbeLimit pieces (0: none) are probed when tbProbeDepth
    // (quarter plies) remain, or at any depth with fewer pieces. tbRoot: the
    // root moves were narrowed by the tables, whose result for the root is
    // tbRootScore (centipawns). tbHits: successful probes of this search.
    i32 tbProbeLimit = 0;
    i32 tbProbeDepth = OnePly;
    bool tbRoot = false;
    i32 tbRootScore = 0;
    SharedValue<u64> tbHits = 0;

    // The limits of the running search, and the time manager's budget and
    // poll interval, computed when the search starts.
    SearchLimits limits;
    u32 timeLimit = 0;         // microseconds
    u32 pollInterval = 30000;
    u32 pollCounter = 0;
    u64 lastCheckTime = 0;     // microseconds, wall clock: the last due check of a timed search
    // Nodes after which any search of this Searcher stops as if its clock had
    // run out; 0 for none. Set only by test harnesses that must stay quick.
    u64 nodeCeiling = 0;

    // Stop and ponderhit from the protocol's thread: the Engine points this
    // at its own; a Searcher on its own (a helper, a test) has these.
    SearchSignals ownSignals;
    SearchSignals* signals = &ownSignals;

    Strength strength;  // the evaluation's strength setting for this search

    NullListener nullListener;
    SearchListener* listener = &nullListener;

    // The main thread's helpers (lazy SMP), nullptr for none; a helper's own
    // Searcher has none. activeHelpers: the same while they take part in the
    // running search (not for a book move or a limited strength).
    SearchHelpers* helpers = nullptr;
    SearchHelpers* activeHelpers = nullptr;
};

// Nodes of this search: the Searcher's own and, for the main thread, those of
// its helpers.
u64 searchNodes(const Searcher& searcher);
// Tablebase hits of this search, the same way.
u64 searchTbHits(const Searcher& searcher);

// Ponderhit, on the searching thread: the ponder search goes on as a normal
// search, its clock counted from its start and checked at once.
void ponderHit(Searcher& searcher);
