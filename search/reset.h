// Putting the search state back to a known condition.
#pragma once

struct Searcher;

// Builds the attack and evaluation tables every search reads (once per run
// is enough; again is harmless).
void initialiseTables();
// A new game for one Searcher: no search on, its move-ordering tables, time
// budget and counters back to their start values.
void resetSearcher(Searcher& searcher);
