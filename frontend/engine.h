// The engine as the front end holds it: the game the GUI set up and the
// Searcher of the main thread. A search starts from the game and, when it
// ends with a move to play, the move goes back into the game.
#pragma once
#include "frontend/game.h"
#include "search/rootsearch.h"
#include "search/searcher.h"
#include "search/threads.h"

struct Engine {
    Game game;
    Searcher searcher;       // the main thread's
    SearchHelpers helpers;   // game.threads - 1 helper threads
};

// Sets the number of search threads (clamped to 1..64). The helper threads
// start or end at once when no search runs, else when the next one starts.
void setSearchThreads(Engine& engine, int threads);

// Builds every table, stores hashSizeMb and allocates the hash tables.
void initialise(Engine& engine, int hashSizeMb);
void newGame(Engine& engine);
// The search state and the game record of a new game; the position stays.
void resetSearchState(Engine& engine);
void releaseEngine(Engine& engine);

// Searches the game's position with the game's limits and strength. The best
// move is played in the game (and recorded) unless the search was infinite,
// aborted or stopped while pondering; a ponder search's expected move leaves
// the game when the search ends without ponderhit. The game's thread count
// searches (one thread for a limited strength).
SearchResult rootSearch(Engine& engine);
