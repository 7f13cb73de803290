// Making and taking back moves in place. Keys, material, phase and signature
// are updated by exclusive or / difference; taking back restores the keys and
// the irreversible fields from the history entry instead of recomputing them.
#include "board/makemove.h"

#include "board/attacks.h"
#include "board/bitboard.h"
#include "board/consistency.h"
#include "board/keys.h"

namespace {

// King and rook destinations of castling: kingside g/f, queenside c/d.
inline int castleKingTo(int colour, bool queenside) { return (colour == White ? 0 : 56) + (queenside ? 2 : 6); }
inline int castleRookTo(int colour, bool queenside) { return (colour == White ? 0 : 56) + (queenside ? 3 : 5); }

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

// Saturates: past the fifty-move limit a u8 would wrap to 0 after 255
// reversible moves and shrink the repetition window to nothing.
inline u8 nextFiftyCount(const Position& pos, int captured, int piece) {
    return (captured || piece == Pawn) ? 0 : u8(pos.fiftyCount + (pos.fiftyCount < 255));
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

// Kept out of line so that the short road stays free of their registers.
[[gnu::noinline]] void makeSpecialMove(Position& pos, Move m);
[[gnu::noinline]] void unmakeSpecialMove(Position& pos, Move m);

}  // namespace

// Castling, en passant and promotions take the general road below; every
// other move (the great majority) the short one.
// Ordinary moves and captures: the mover goes from `from` to `to`, a victim
// (if any) stood on `to`, so the occupancy changes only on `from` when
// capturing. Rights are looked at only while some remain.
void makeMove(Position& pos, Move m) {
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

void unmakeMove(Position& pos, Move m) {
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

    const HistoryEntry& saved = pos.history[--pos.historyCount];
    pos.hashKey = saved.hashKey;
    pos.pawnKey = saved.pawnKey;
    pos.castleRights = saved.castleRights;
    pos.epFile = saved.epFile;
    pos.fiftyCount = saved.fiftyCount;
    checkIncrementalState(pos, "unmakeMove");
}

namespace {

// Castling, en passant and promotions, step by step.
void makeSpecialMove(Position& pos, Move m) {
    const int us = pos.sideToMove, them = pos.opponent;
    const int from = moveFrom(m), to = moveTo(m), piece = movePiece(m);
    const int captured = moveCaptured(m), promotion = movePromotion(m);

    pushState(pos, m);
    const u8 oldRights = pos.castleRights;

    pos.fiftyCount = nextFiftyCount(pos, captured, piece);

    u64 key = pos.hashKey;
    int dest = to;
    const bool castle = isCastle(m);
    const bool queenside = to < from;
    if (castle) dest = castleKingTo(us, queenside);

    // Lift the mover.
    const Bitboard fromBit = bitOf(from);
    pos.occupied &= ~fromBit;
    pos.colourOccupied[us] &= ~fromBit;
    pos.pieces[us][piece] &= ~fromBit;
    key ^= pieceKey[piece][us][from];
    pos.board[from] = Empty;

    if (pos.epFile) key ^= epKey[pos.epFile - 1];

    if (piece == Pawn) {
        pos.pawnKey ^= pieceKey[Pawn][us][from];
        if (!promotion) pos.pawnKey ^= pieceKey[Pawn][us][dest];
    }

    if (captured) {
        pos.material[them] -= MaterialValue[captured];
        pos.materialSignature -= signatureIncrement(them, captured);
        pos.phase[them] -= PhaseWeight[captured];
        int victim = to;
        if (isEnPassant(m)) {
            victim = us == White ? to - 8 : to + 8;
            pos.occupied &= ~bitOf(victim);
            pos.board[victim] = Empty;
        }
        const Bitboard victimBit = bitOf(victim);
        pos.colourOccupied[them] &= ~victimBit;
        pos.pieces[them][captured] &= ~victimBit;
        key ^= pieceKey[captured][them][victim];
        if (captured == Pawn) {
            pos.pawnKey ^= pieceKey[Pawn][them][victim];
        } else if (captured == Rook) {
            if (victim == pos.castleRookSquare[castleSlot(them, 0)]) pos.castleRights &= ~KingsideRight[them];
            else if (victim == pos.castleRookSquare[castleSlot(them, 1)]) pos.castleRights &= ~QueensideRight[them];
        }
    }

    if (piece == King) {
        if (castle) {
            // Clear before set: the rook may land where the king stood.
            const int rookTo = castleRookTo(us, queenside);
            const Bitboard rookFrom = bitOf(to), rookDest = bitOf(rookTo);
            pos.occupied = (pos.occupied & ~rookFrom) | rookDest;
            pos.colourOccupied[us] = (pos.colourOccupied[us] & ~rookFrom) | rookDest;
            pos.pieces[us][Rook] = (pos.pieces[us][Rook] & ~rookFrom) | rookDest;
            key ^= pieceKey[Rook][us][rookTo] ^ pieceKey[Rook][us][to];
            pos.board[to] = Empty;
            pos.board[rookTo] = Rook;
        }
        pos.castleRights &= ~BothRights[us];
        pos.kingSquare[us] = dest;
    } else if (piece == Rook) {
        if (from == pos.castleRookSquare[castleSlot(us, 0)]) pos.castleRights &= ~KingsideRight[us];
        else if (from == pos.castleRookSquare[castleSlot(us, 1)]) pos.castleRights &= ~QueensideRight[us];
    }

    int placed = piece;
    if (promotion) {
        pos.material[us] += MaterialValue[promotion] - MaterialValue[Pawn];
        pos.materialSignature += signatureIncrement(us, promotion) - signatureIncrement(us, Pawn);
        pos.phase[us] += PhaseWeight[promotion];
        placed = promotion;
    }

    const Bitboard destBit = bitOf(dest);
    pos.occupied |= destBit;
    pos.colourOccupied[us] |= destBit;
    pos.pieces[us][placed] |= destBit;
    key ^= pieceKey[placed][us][dest];
    pos.board[dest] = u8(placed);

    if (isDoublePush(m)) {
        pos.epFile = u8(fileOf(to) + 1);
        key ^= epKey[fileOf(to)];
    } else {
        pos.epFile = 0;
    }

    if (pos.castleRights != oldRights) key ^= castleKey[pos.castleRights] ^ castleKey[oldRights];

    pos.sideToMove = them;
    pos.opponent = us;
    pos.hashKey = key ^ SideKey;
    pos.stage = stageOf(pos.phase[Black] + pos.phase[White]);
    checkIncrementalState(pos, "makeMove");
}

void unmakeSpecialMove(Position& pos, Move m) {
    const int us = pos.opponent, them = pos.sideToMove;
    const int from = moveFrom(m), to = moveTo(m), piece = movePiece(m);
    const int captured = moveCaptured(m), promotion = movePromotion(m);

    --pos.ply;
    pos.opponent = them;
    pos.sideToMove = us;

    const bool castle = isCastle(m);
    const bool queenside = to < from;
    const int dest = castle ? castleKingTo(us, queenside) : to;
    int standing = piece;
    if (promotion) {
        pos.material[us] -= MaterialValue[promotion] - MaterialValue[Pawn];
        pos.materialSignature -= signatureIncrement(us, promotion) - signatureIncrement(us, Pawn);
        pos.phase[us] -= PhaseWeight[promotion];
        standing = promotion;
    }

    const Bitboard destBit = bitOf(dest);
    pos.pieces[us][standing] &= ~destBit;
    pos.colourOccupied[us] &= ~destBit;
    if (!captured || isEnPassant(m)) {
        pos.occupied &= ~destBit;
        pos.board[dest] = Empty;
    }

    if (captured) {
        pos.material[them] += MaterialValue[captured];
        pos.materialSignature += signatureIncrement(them, captured);
        pos.phase[them] += PhaseWeight[captured];
        int victim = to;
        if (isEnPassant(m)) {
            victim = us == White ? to - 8 : to + 8;
            pos.occupied |= bitOf(victim);
        }
        pos.colourOccupied[them] |= bitOf(victim);
        pos.pieces[them][captured] |= bitOf(victim);
        pos.board[victim] = u8(captured);
    }

    if (piece == King) {
        if (castle) {
            const int rookTo = castleRookTo(us, queenside);
            const Bitboard rookFrom = bitOf(to), rookDest = bitOf(rookTo);
            pos.occupied = (pos.occupied & ~rookDest) | rookFrom;
            pos.colourOccupied[us] = (pos.colourOccupied[us] & ~rookDest) | rookFrom;
            pos.pieces[us][Rook] = (pos.pieces[us][Rook] & ~rookDest) | rookFrom;
            pos.board[rookTo] = Empty;
            pos.board[to] = Rook;
        }
        pos.kingSquare[us] = from;
    }

    // Last, so a king whose from-square is the rook's or its own destination comes back right.
    const Bitboard fromBit = bitOf(from);
    pos.occupied |= fromBit;
    pos.colourOccupied[us] |= fromBit;
    pos.pieces[us][piece] |= fromBit;
    pos.board[from] = u8(piece);

    const HistoryEntry& saved = pos.history[--pos.historyCount];
    pos.hashKey = saved.hashKey;
    pos.pawnKey = saved.pawnKey;
    pos.castleRights = saved.castleRights;
    pos.epFile = saved.epFile;
    pos.fiftyCount = saved.fiftyCount;
    pos.stage = stageOf(pos.phase[Black] + pos.phase[White]);
    checkIncrementalState(pos, "unmakeMove");
}

}  // namespace

void makeNullMove(Position& pos) {
    pos.keyStack[pos.ply++] = pos.hashKey;
    HistoryEntry& saved = pos.history[pos.historyCount++];
    saved.hashKey = pos.hashKey;
    saved.pawnKey = pos.pawnKey;
    saved.move = 0;
    saved.castleRights = pos.castleRights;
    saved.epFile = pos.epFile;
    saved.fiftyCount = pos.fiftyCount;
    saved.inCheck = 0;
    saved.zeroWindow = 1;

    pos.fiftyCount = 0;
    if (pos.epFile) {
        pos.hashKey ^= epKey[pos.epFile - 1];
        pos.epFile = 0;
    }
    const int us = pos.sideToMove;
    pos.sideToMove = pos.opponent;
    pos.opponent = us;
    pos.hashKey ^= SideKey;
    checkIncrementalState(pos, "makeNullMove");
}

void unmakeNullMove(Position& pos) {
    --pos.ply;
    const HistoryEntry& saved = pos.history[--pos.historyCount];
    const int us = pos.sideToMove;
    pos.sideToMove = pos.opponent;
    pos.opponent = us;
    pos.hashKey = saved.hashKey;
    pos.pawnKey = saved.pawnKey;
    pos.epFile = saved.epFile;
    pos.fiftyCount = saved.fiftyCount;
    checkIncrementalState(pos, "unmakeNullMove");
}
