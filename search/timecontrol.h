// Time budget and the poll of a search.
#pragma once
#include "board/types.h"

struct Searcher;

u64 wallClockMicros();
void computeTimeLimit(Searcher& searcher);
// Called at every node: counts the call, checks the node budget and, on due
// calls, the clock; reads the stop and ponderhit signals. False when the
// search is to end (stopCode says why).
bool pollSearch(Searcher& searcher);
void iterationEndRules(Searcher& searcher, int iteration, int rootOutcome, int rootScore, double elapsed);
