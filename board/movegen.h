// Pseudo-legal move generators. Each appends at `list` and returns the count
// written; callers supply MoveListCapacity-entry lists.
#pragma once
#include "board/position.h"

int generateCaptures(const Position& pos, MoveEntry* list);
int generateQuiets(const Position& pos, MoveEntry* list);
int generateEvasions(const Position& pos, MoveEntry* list);
// Quiet (non-capturing, non-promoting) moves that give check, directly or by
// discovery: the discovering pieces in ascending order of their sliders, then
// knights, bishops, rooks, queens and pawns, each pawn's single push before
// its double push. May hold moves that leave the mover's own king attacked.
int generateQuietChecks(const Position& pos, MoveEntry* list);
int generateMoves(const Position& pos, MoveEntry* list, bool inCheck);
