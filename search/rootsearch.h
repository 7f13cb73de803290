// Iterative deepening and the root search.
#pragma once

#include "board/move.h"
#include "search/searchconstants.h"
#include "search/searchlimits.h"

struct Position;
struct Searcher;

// What a search found and why it ended; the protocol that started it decides
// from this alone what to print and what to do next.
struct SearchResult {
    Move best = NoMove;         // the answer; NoMove after an abort without a line, or with no legal move
    Move ponder = NoMove;       // the reply the answer expects, NoMove when unknown
    bool play = false;          // `best` is to be played in the game (not after an infinite or ponder search)
    bool played = false;        // set by the caller that played `best` in the game
    bool takeBackPonderMove = false;  // a ponder search ended without ponderhit: its expected move leaves the game
    bool noLegalMove = false;   // mate or stalemate at the root: nothing was searched
    i32 stopCode = StopNone;    // StopCode: why the search ended
    i32 score = 0;              // centipawns, side to move's view: the best line's last exact score (0 for a book move)
    i32 completedDepth = 0;     // plies
    u64 nodes = 0;
};

// Searches `root` (copied to the Searcher's own board) with the Searcher's
// limits; `bookMove`, when not NoMove and legal there, answers at once
// without a search. The result says whether its move is to be played.
SearchResult rootSearch(Searcher& searcher, const Position& root, Move bookMove = NoMove);

// An infinite or ponder search that has run out of work must not report its
// move before the GUI releases it: sleeps until the Searcher's signals carry
// a stop, or a ponderhit ends the pondering of a search that is not
// infinite. Returns at once when the search is neither infinite nor
// pondering, or has no listener (nobody could release it).
void awaitSearchRelease(Searcher& searcher);

// Iteration limit: deeper requests are searched to this depth, so that the
// stored table depth (quarter plies) always fits its 9-bit field.
constexpr int MaxIterations = MaxSearchDepth;

// The aspiration window of one root line (centipawns); its numbers are in
// searchconstants.h.
struct AspirationWindow {
    int low;
    int high;
    int delta;

    static constexpr int Infinity = 32001;
    static constexpr int InitialDelta = AspirationDelta;

    // Full window through iteration 5, then the previous score +- 30.
    static AspirationWindow around(int iteration, int previousScore);
    void failLow();
    void failHigh();
    // After a mate score: nothing is gained by a narrow window.
    void open();
};
