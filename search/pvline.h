// A principal variation: pair i is the move played at ply + i of the line and
// the score with which it was accepted there. The score shown for a line is
// that of its first pair.
#pragma once
#include "board/move.h"
#include "board/movetext.h"

constexpr int PvCapacity = 128;
constexpr int PvMaxLength = 127;

struct PvPair {
    Move move;
    i32 score;
};

struct PvLine {
    i32 length;
    PvPair pairs[PvCapacity];
};

struct PvRecord {
    i32 prevScore;   // the line's score at the end of the previous iteration
    i32 score;       // the line's last exact score
    i32 depth;       // iteration that produced `line` (plies)
    PvLine line;
};

constexpr int MaxMultiPv = 32;

// The line's moves in coordinate notation separated by blanks; out: at least
// PvCapacity * 6 chars.
void pvToText(const PvLine& line, CastleText castling, char* out);
