// Principal variation search and quiescence search.
#pragma once
#include "board/types.h"

struct Engine;

int search(Engine& engine, int alpha, int beta, int depth, int ply, bool nullAllowed);
int quiescence(Engine& engine, int alpha, int beta, int qdepth, int ply, bool isPv);
int lazyEvaluate(Engine& engine, int alpha, int beta);
