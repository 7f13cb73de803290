// The packed 32-bit Move. Bits from the lowest:
//   0-5 from, 6-11 to (for castling: the castling rook's square), 12-14 piece,
//   15-17 captured (Pawn for en passant, 0 for castling), 18-20 promotion,
//   21 castle, 22 doublePush, 23 enPassant, 24-31 always 0.
// 0 means no move (and is what a null move records). A move is identified by
// its whole value.
#pragma once
#include "board/types.h"

using Move = uint32_t;
constexpr Move NoMove = 0;

constexpr u32 MoveToShift = 6;
constexpr u32 MovePieceShift = 12;
constexpr u32 MoveCapturedShift = 15;
constexpr u32 MovePromotionShift = 18;
constexpr Move CastleFlag = 0x200000;
constexpr Move DoublePushFlag = 0x400000;
constexpr Move EnPassantFlag = 0x800000;

inline constexpr Move encodeMove(int from, int to, int piece, int captured = 0, int promotion = 0, Move flags = 0) {
    return Move(from) | Move(to) << MoveToShift | Move(piece) << MovePieceShift |
           Move(captured) << MoveCapturedShift | Move(promotion) << MovePromotionShift | flags;
}
inline constexpr int moveFrom(Move m) { return int(m & 63); }
inline constexpr int moveTo(Move m) { return int((m >> MoveToShift) & 63); }
inline constexpr int movePiece(Move m) { return int((m >> MovePieceShift) & 7); }
inline constexpr int moveCaptured(Move m) { return int((m >> MoveCapturedShift) & 7); }
inline constexpr int movePromotion(Move m) { return int((m >> MovePromotionShift) & 7); }
inline constexpr bool isCastle(Move m) { return (m & CastleFlag) != 0; }
inline constexpr bool isDoublePush(Move m) { return (m & DoublePushFlag) != 0; }
inline constexpr bool isEnPassant(Move m) { return (m & EnPassantFlag) != 0; }
// Castling, en passant and promotions: the moves that change more than the
// mover's square and, for a capture, the victim on the destination.
inline constexpr bool isSpecialMove(Move m) {
    return (m & (CastleFlag | EnPassantFlag | Move(7) << MovePromotionShift)) != 0;
}
// Capture or promotion: the moves the search treats as tactical.
inline constexpr bool isTactical(Move m) { return (m & (Move(7) << MoveCapturedShift | Move(7) << MovePromotionShift)) != 0; }

// One entry of a move list: the generators write only the move; the score is
// for move ordering.
struct MoveEntry {
    Move move;
    i32 score;
};

// Room for every pseudo-legal move of 16 pieces (the most a FEN may give a
// colour) at up to 27 moves each: hand-made boards can pass 256 moves.
constexpr int MaxPiecesPerColour = 16;
constexpr int MoveListCapacity = 512;
struct MoveList {
    MoveEntry entries[MoveListCapacity];
};
static_assert(MaxPiecesPerColour * 27 <= MoveListCapacity, "a queen moves to at most 27 squares");
