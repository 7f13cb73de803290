// Staged move picker, killer and history tables.
#pragma once
#include "board/move.h"

struct Engine;

struct MovePicker {
    i32 step;
    i32 ply;
    u32 cursor;
    u32 badCursor;   // postponed losing captures are written from the last entry downward
    u32 hashMove;
    u32 killer1;
    u32 killer2;
    u32 count;
    MoveEntry list[MoveListCapacity];
};

constexpr i32 HashMoveScore = 100000;
constexpr i32 Killer1Score = 45010;
constexpr i32 Killer2Score = 45000;

void startPicker(Engine& engine, int ply, Move hashMove, bool inCheck);
// Next move of the ply's picker; false when exhausted.
bool nextMove(Engine& engine, int ply, Move& move, i32& score);
void updateKillers(Engine& engine, int ply, Move m);
void updateHistory(Engine& engine, int side, Move m, int plies);
void scoreAndSort(const Engine& engine, MoveEntry* list, int count);
// Insertion sort by score, highest first; equal scores keep generation order.
void sortByScore(MoveEntry* list, int count);
