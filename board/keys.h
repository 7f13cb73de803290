// Zobrist keys. Fixed constants: the opening book stores keys, so a book can
// only be read by a build with the same tables.
#pragma once
#include "board/position.h"

extern const u64 pieceKey[7][2][64];  // [piece type][colour][square]; type 0 all zero
extern const u64 castleKey[16];       // by castling-rights set
extern const u64 epKey[8];            // by file of the en passant pawn (epFile - 1)
constexpr u64 SideKey = 0xf039404e0dd3333fULL;  // in the key when Black is to move

u64 computeHashKey(const Position& pos);
u64 computePawnKey(const Position& pos);
