// Pseudo-legal move generators. Each appends at `list` and returns the count
// written; callers supply MoveListCapacity-entry lists.
#pragma once
#include "board/position.h"

int generateCaptures(const Position& pos, MoveEntry* list);
int generateQuiets(const Position& pos, MoveEntry* list);
int generateEvasions(const Position& pos, MoveEntry* list);
int generateMoves(const Position& pos, MoveEntry* list, bool inCheck);
