// Time budget and input polling during a search.
#pragma once
#include "board/types.h"

struct Engine;

u64 wallClockMicros();
void computeTimeLimit(Engine& engine);
bool pollSearch(Engine& engine);
void iterationEndRules(Engine& engine, int iteration, int rootOutcome, int rootScore, double elapsed);
