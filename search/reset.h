// Putting the search state back to a known condition.
#pragma once

struct Engine;

// Builds every table, stores hashSizeMb and allocates the hash tables.
void initialise(Engine& engine, int hashSizeMb);
void newGame(Engine& engine);
void resetSearchState(Engine& engine);
void releaseEngine(Engine& engine);
