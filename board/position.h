// The one board state of the program, kept up to date incrementally by
// makeMove/unmakeMove (keys, material, phase, signature) and never copied.
#pragma once
#include "board/bitboard.h"
#include "board/move.h"

// Per piece type (index 7 is 0 everywhere).
constexpr i32 MaterialValue[PieceTypeCount] = {0, 100, 325, 325, 500, 975, 0, 0};
constexpr i32 PhaseWeight[PieceTypeCount] = {0, 0, 1, 1, 2, 4, 0, 0};
// Black's increment; White's is the same shifted left by 32 bits.
constexpr u64 SignatureIncrement[PieceTypeCount] = {0, 0x1, 0x10, 0x100, 0x1000, 0x10000, 0, 0};

inline constexpr u64 signatureIncrement(int colour, int piece) {
    return SignatureIncrement[piece] << (colour == White ? 32 : 0);
}

// Stage by min(phase sum, 24): 0 all pieces .. 3 pawns and kings only.
inline constexpr i32 stageOf(int phaseSum) {
    if (phaseSum > 24) phaseSum = 24;
    return phaseSum == 0 ? 3 : phaseSum <= 8 ? 2 : phaseSum <= 20 ? 1 : 0;
}

struct HistoryEntry {
    u64 hashKey;       // before the move
    u64 pawnKey;       // before the move
    u32 move;          // 0 for a null move
    u8 castleRights;   // before the move
    u8 epFile;         // before the move
    u8 fiftyCount;     // before the move
    u8 inCheck;        // written by the search: side to move at this index is in check
    u8 zeroWindow;     // written by the search: this node has a zero-width window
};

// Saved states since the last set-up. Moves refused by the move-text readers
// keep the game plus the deepest search line (128 plies) below this bound.
constexpr int HistoryCapacity = 1024;

struct Position {
    Bitboard occupied;
    Bitboard colourOccupied[ColourCount];
    Bitboard pieces[ColourCount][PieceTypeCount];  // entries 0 and 7 stay empty
    u64 hashKey;
    u64 pawnKey;
    i32 material[ColourCount];   // pawns included, king 0
    i32 sideToMove;
    i32 opponent;                // always sideToMove ^ 1
    i32 stage;
    i32 phase[ColourCount];
    u64 materialSignature;       // Black bits 0..31, White 32..63; 4-bit counters P N B R Q
    u8 castleRights;
    u8 epFile;                   // 0 none, else file + 1 of the pawn that just advanced two squares
    u8 fiftyCount;
    i32 kingSquare[ColourCount];
    u8 board[SquareCount];       // piece type per square
    i32 castleKingSquare[ColourCount];
    i32 castleRookSquare[4];     // by castling slot
    Bitboard castlePath[4];      // by castling slot: squares that must be empty
    i32 historyCount;
    HistoryEntry history[HistoryCapacity];
    i32 ply;                     // entries in keyStack
    u64 keyStack[HistoryCapacity];
};

inline int colourOn(const Position& pos, int sq) {
    return (pos.colourOccupied[White] >> sq) & 1 ? White : Black;
}

// Bare kings, or one minor piece and no pawns anywhere: no mate is possible.
inline bool bareKingsOrOneMinor(const Position& pos) {
    return (pos.pieces[White][Pawn] | pos.pieces[Black][Pawn]) == 0 &&
           pos.material[White] + pos.material[Black] <= MaterialValue[Bishop];
}
