// Iterative deepening and the root search.
#pragma once

struct Engine;

bool rootSearch(Engine& engine);
// Takes back the last move of the game record (xboard undo).
bool takeBackGameMove(Engine& engine);
