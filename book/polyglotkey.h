// Polyglot book keys: a Zobrist key over the published Random64 table, so
// that books written by other programs can be read. Independent of the
// engine's own hashKey.
#pragma once
#include "board/position.h"

constexpr int PolyglotRandomCount = 781;
extern const u64 PolyglotRandom64[PolyglotRandomCount];

// Offsets into the table.
constexpr int PolyglotCastleOffset = 768;     // + 0 White short, 1 White long, 2 Black short, 3 Black long
constexpr int PolyglotEnPassantOffset = 772;  // + file of the pawn that just advanced two squares
constexpr int PolyglotTurnOffset = 780;       // in the key when White is to move

// The Polyglot key of the position: pieces, castling rights, the en passant
// file only when a pawn of the side to move stands beside the pawn that just
// advanced two squares (whether or not the capture would be legal), and the
// side to move.
u64 polyglotKey(const Position& pos);
