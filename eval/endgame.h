// Known endings, the KPK bitbase and scale factors.
#pragma once
#include "board/types.h"

struct Position;

// Either a final value (centipawns, side to move's view) or a scale factor
// out of 32 for the blended score (32 = unscaled).
struct EndgameVerdict {
    bool exact;
    i32 value;  // the final value when exact
    i32 scale;  // 32, 8, 4 or 2 when not exact
};

// Looks at the exact material; meant for positions with at most 8 phase
// points left (stage 2 or 3).
EndgameVerdict recogniseEndgame(const Position& pos);

// King and pawn against king. The bitbase works in a frame where the pawn moves
// up the board and stands on files a-d, ranks 2-7.
constexpr int KpkBits = 1 << 18;
constexpr int KpkBytes = KpkBits / 8;

// Bit index: pawnSideToMove * 2^17 + (4 * (pawn rank - 1) + pawn file) * 2^12
// + attacking king * 2^6 + defending king (ranks counted from 1).
inline constexpr int kpkIndex(int pawnSideToMove, int pawnSq, int attackerKing, int defenderKing) {
    return pawnSideToMove << 17 | (4 * (pawnSq >> 3) + (pawnSq & 7)) << 12 | attackerKing << 6 | defenderKing;
}

// Builds the bitbase by retrograde analysis; later calls do nothing.
void initKpkBitbase();
// Normalised frame only (pawn on a2..d7): does the pawn's side win?
bool kpkWon(int pawnSideToMove, int pawnSq, int attackerKing, int defenderKing);
