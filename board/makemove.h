// Making and taking back moves in place; every incremental field is kept exact.
// Keys, material, phase and signature are updated by exclusive or /
// difference; taking back restores the keys and the irreversible fields from
// the history entry instead of recomputing them.
#pragma once
#include "board/attacks.h"
#include "board/bitboard.h"
#include "board/consistency.h"
#include "board/keys.h"
#include "board/position.h"

void makeMove(Position& pos, Move m);
void unmakeMove(Position& pos, Move m);
// The search's null move: pushes a HistoryEntry with move 0 (inCheck 0,
// zeroWindow 1) and a keyStack entry, clears epFile and fiftyCount, flips sides.
void makeNullMove(Position& pos);
void unmakeNullMove(Position& pos);

// The same two operations as makeMove and unmakeMove, for the loops that do
// little besides making and taking back moves (perft): the road of ordinary
// moves and captures is compiled into the caller, with no call and no saving
// of registers per move. Castling, en passant and promotions still go out of
// line.
inline void makeMoveInline(Position& pos, Move m);
inline void unmakeMoveInline(Position& pos, Move m);

namespace makemove_detail {

// Castling, en passant and promotions, step by step (out of line, so that the
// short road stays free of their registers).
[[gnu::noinline]] void makeSpecialMove(Position& pos, Move m);
[[gnu::noinline]] void unmakeSpecialMove(Position& pos, Move m);

constexpr u8 BothRights[2] = {BlackKingside | BlackQueenside, WhiteKingside | WhiteQueenside};
constexpr u8 KingsideRight[2] = {BlackKingside, WhiteKingside};
constexpr u8 QueensideRight[2] = {BlackQueenside, WhiteQueenside};

// The state before the move, for unmakeMove and the repetition test.
inline void pushState(Position& pos, Move m) {
    pos.keyStack[pos.ply++] = pos.hashKey;
    HistoryEntry& saved = pos.history[pos.historyCount++];
    saved.hashKey = pos.hashKey;
    saved.pawnKey = pos.pawnKey;
    saved.move = m;
    saved.castleRights = pos.castleRights;
    saved.epFile = pos.epFile;
    saved.fiftyCount = pos.fiftyCount;
}

// The fields the move's history entry holds, back from it (the last step of
// taking back any move; the entry is popped).
inline void popState(Position& pos) {
    const HistoryEntry& saved = pos.history[--pos.historyCount];
    pos.hashKey = saved.hashKey;
    pos.pawnKey = saved.pawnKey;
    pos.castleRights = saved.castleRights;
    pos.epFile = saved.epFile;
    pos.fiftyCount = saved.fiftyCount;
}

// Castling rights lost by an ordinary move: the mover's king or castling rook
// leaving, or an enemy castling rook taken. Returns the hash-key change.
inline u64 updateRights(Position& pos, int us, int from, int to, int piece, int captured) {
    const u8 oldRights = pos.castleRights;
    const int them = us ^ 1;
    if (piece == King) {
        pos.castleRights &= ~BothRights[us];
    } else if (piece == Rook) {
        if (from == pos.castleRookSquare[castleSlot(us, 0)]) pos.castleRights &= ~KingsideRight[us];
        else if (from == pos.castleRookSquare[castleSlot(us, 1)]) pos.castleRights &= ~QueensideRight[us];
    }
    if (captured == Rook) {
        if (to == pos.castleRookSquare[castleSlot(them, 0)]) pos.castleRights &= ~KingsideRight[them];
        else if (to == pos.castleRookSquare[castleSlot(them, 1)]) pos.castleRights &= ~QueensideRight[them];
    }
    return pos.castleRights != oldRights ? castleKey[pos.castleRights] ^ castleKey[oldRights] : 0;
}

// An ordinary capture's victim on `to` leaves its bitboards, keys, material,
// phase and signature (the mover takes its square, so occupied keeps it).
inline void takeVictim(Position& pos, u32 them, u32 captured, u32 to, u64& key) {
    const Bitboard toBit = squareMask[to];
    pos.colourOccupied[them] ^= toBit;
    pos.pieces[them][captured] ^= toBit;
    key ^= pieceKey[captured][them][to];
    if (captured == Pawn) pos.pawnKey ^= pieceKey[Pawn][them][to];
    pos.material[them] -= MaterialValue[captured];
    pos.materialSignature -= signatureIncrement(int(them), int(captured));
    pos.phase[them] -= PhaseWeight[captured];
    pos.stage = stageOf(pos.phase[Black] + pos.phase[White]);
}

}  // namespace makemove_detail

// Ordinary moves and captures take the short road; castling, en passant and
// promotions (a small share of all moves) the general one. On the short road
// the mover goes from `from` to `to` and a victim (if any) stood on `to`, so
// the occupancy changes only on `from` when capturing. Rights are looked at
// only while some remain.
[[gnu::always_inline]] inline void makeMoveInline(Position& pos, Move m) {
    using namespace makemove_detail;
    if (isSpecialMove(m)) {
        makeSpecialMove(pos, m);
        return;
    }
    pushState(pos, m);
    const u32 us = u32(pos.sideToMove), them = us ^ 1;
    const u32 from = m & 63, to = (m >> MoveToShift) & 63, piece = (m >> MovePieceShift) & 7;
    const u32 captured = (m >> MoveCapturedShift) & 7;

    // The counters and rights first, while few values are live.
    const u8 fifty = pos.fiftyCount;
    pos.fiftyCount = (captured || piece == Pawn) ? 0 : u8(fifty + (fifty < 255));
    u64 key = pos.hashKey ^ SideKey;
    if (pos.castleRights) key ^= updateRights(pos, int(us), int(from), int(to), int(piece), int(captured));
    if (pos.epFile) {
        key ^= epKey[pos.epFile - 1];
        pos.epFile = 0;
    }
    // opponent is always sideToMove ^ 1: flipping both in memory needs no registers.
    pos.sideToMove ^= 1;
    pos.opponent ^= 1;

    const u64* moverKeys = pieceKey[piece][us];
    const u64 moverChange = moverKeys[from] ^ moverKeys[to];
    key ^= moverChange;
    // Table loads rather than shifts: no shift count has to sit in cl.
    const Bitboard fromBit = squareMask[from], fromTo = fromBit | squareMask[to];
    pos.colourOccupied[us] ^= fromTo;
    pos.pieces[us][piece] ^= fromTo;
    pos.board[from] = Empty;
    pos.board[to] = u8(piece);
    if (captured) {
        pos.occupied ^= fromBit;
        takeVictim(pos, them, captured, to, key);
    } else {
        pos.occupied ^= fromTo;
    }
    if (piece == Pawn) {
        pos.pawnKey ^= moverChange;
        if (isDoublePush(m)) {
            pos.epFile = u8((to & 7) + 1);
            key ^= epKey[to & 7];
        }
    } else if (piece == King) {
        pos.kingSquare[us] = int(to);
    }
    pos.hashKey = key;
    checkIncrementalState(pos, "makeMove");
}

[[gnu::always_inline]] inline void unmakeMoveInline(Position& pos, Move m) {
    using namespace makemove_detail;
    if (isSpecialMove(m)) {
        unmakeSpecialMove(pos, m);
        return;
    }
    const int us = pos.opponent, them = pos.sideToMove;
    const int from = moveFrom(m), to = moveTo(m), piece = movePiece(m), captured = moveCaptured(m);
    --pos.ply;
    pos.opponent ^= 1;
    pos.sideToMove ^= 1;

    const Bitboard fromBit = squareMask[from], toBit = squareMask[to], fromTo = fromBit | toBit;
    pos.colourOccupied[us] ^= fromTo;
    pos.pieces[us][piece] ^= fromTo;
    pos.board[from] = u8(piece);
    if (captured) {
        pos.occupied ^= fromBit;
        pos.colourOccupied[them] ^= toBit;
        pos.pieces[them][captured] ^= toBit;
        pos.board[to] = u8(captured);
        pos.material[them] += MaterialValue[captured];
        pos.materialSignature += signatureIncrement(them, captured);
        pos.phase[them] += PhaseWeight[captured];
        pos.stage = stageOf(pos.phase[Black] + pos.phase[White]);
    } else {
        pos.occupied ^= fromTo;
        pos.board[to] = Empty;
    }
    if (piece == King) pos.kingSquare[us] = from;
    popState(pos);
    checkIncrementalState(pos, "unmakeMove");
}
