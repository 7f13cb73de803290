// Perft, divide and perft with move statistics.
#pragma once
#include "board/types.h"

struct Engine;

u64 perft(Engine& engine, int depth);
void runPerft(Engine& engine, int depth);
void runDivide(Engine& engine, int depth);
void runPerftStats(Engine& engine, int depth);
