// Staged move picker, killer and history tables.
#pragma once
#include "board/move.h"
#include "board/position.h"

struct Searcher;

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
constexpr i32 CaptureBaseScore = 50000;

// Captures and promotions: most valuable victim first, cheapest attacker
// first among equal victims, promotions by the piece they make.
inline i32 captureScore(Move m) {
    i32 score = CaptureBaseScore + 16 * MaterialValue[moveCaptured(m)] - MaterialValue[movePiece(m)];
    if (movePromotion(m) != Empty) score += 16 * MaterialValue[movePromotion(m)];
    return score;
}

void startPicker(Searcher& searcher, int ply, Move hashMove, bool inCheck);
// Next move of the ply's picker; false when exhausted.
bool nextMove(Searcher& searcher, int ply, Move& move, i32& score);
void updateKillers(Searcher& searcher, int ply, Move m);
void updateHistory(Searcher& searcher, int side, Move m, int plies);
void scoreAndSort(const Searcher& searcher, MoveEntry* list, int count);
// Insertion sort by score, highest first; equal scores keep generation order.
void sortByScore(MoveEntry* list, int count);
