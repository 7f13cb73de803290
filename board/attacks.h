// Precomputed attack tables and magic-bitboard slider lookups, built once by
// initAttackTables() (called from initialise) and read-only afterwards.
#pragma once
#include "board/types.h"

extern Bitboard squareMask[64];
extern Bitboard clearMask[64];
extern Bitboard pawnAttacks[2][64];
extern Bitboard knightAttacks[64];
extern Bitboard kingAttacks[64];
extern Bitboard diagonalLine[64];
extern Bitboard antiDiagonalLine[64];
extern Bitboard bothDiagonals[64];     // diagonalLine | antiDiagonalLine
extern Bitboard fileAndRank[64];       // the square's whole file and rank
extern u8 lineDirection[64][64];   // 1 file, 2 rank, 3 a1-h8 diagonal, 4 a8-h1 diagonal, 0 none
extern Bitboard between[64][64];   // strictly between, when on a common line
extern Bitboard rookMask[64];
extern Bitboard bishopMask[64];
extern const i32 rookShift[64];
extern const i32 bishopShift[64];
extern const u64 rookMagic[64];
extern const u64 bishopMagic[64];
extern Bitboard rookTable[102400];
extern Bitboard bishopTable[5248];
extern u32 rookBlock[64];
extern u32 bishopBlock[64];

void initAttackTables();

// Ray walks behind the magic tables (table building and the magic finder):
// the attack set of a rook or bishop on sq, and its relevant-occupancy mask.
Bitboard slidingAttacks(int sq, Bitboard occ, bool rook);
Bitboard slidingMask(int sq, bool rook);

inline Bitboard rookAttacks(int sq, Bitboard occ) {
    return rookTable[rookBlock[sq] + (((occ & rookMask[sq]) * rookMagic[sq]) >> rookShift[sq])];
}
inline Bitboard bishopAttacks(int sq, Bitboard occ) {
    return bishopTable[bishopBlock[sq] + (((occ & bishopMask[sq]) * bishopMagic[sq]) >> bishopShift[sq])];
}
inline Bitboard queenAttacks(int sq, Bitboard occ) { return rookAttacks(sq, occ) | bishopAttacks(sq, occ); }
