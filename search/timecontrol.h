// Time budget and input polling during a search.
#pragma once
#include "board/types.h"

struct Searcher;

u64 wallClockMicros();
// The one look at the input: 1 when `fd` has a line (or its end) to read, 0
// when nothing came within the timeout, -1 on an error (errno tells which).
int waitForInput(int fd, u32 timeoutMicros);
void computeTimeLimit(Searcher& searcher);
bool pollSearch(Searcher& searcher);
void iterationEndRules(Searcher& searcher, int iteration, int rootOutcome, int rootScore, double elapsed);
