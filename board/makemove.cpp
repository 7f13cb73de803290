// The out-of-line make/unmake entries, the general road (castling, en passant,
// promotions) and the null move.
#include "board/makemove.h"

#include "board/attacks.h"

namespace {

// King and rook destinations of castling: kingside g/f, queenside c/d.
inline int castleKingTo(int colour, bool queenside) { return (colour == White ? 0 : 56) + (queenside ? 2 : 6); }
// For example, Black queenside gives 56 + 3 = 59 for the rook, one square beside the king's 56 + 2
// = 58 from castleKingTo.
inline int castleRookTo(int colour, bool queenside) { return (colour == White ? 0 : 56) + (queenside ? 3 : 5); }

// Saturates: past the fifty-move limit a u8 would wrap to 0 after 255
// reversible moves and shrink the repetition window to nothing.
inline u8 nextFiftyCount(const Position& pos, int captured, int piece) {
    // Captures and pawn moves reset the count to 0; otherwise it goes up by one until 255, where
    // adding (255 < 255) = 0 holds it at 255.
    return (captured || piece == Pawn) ? 0 : u8(pos.fiftyCount + (pos.fiftyCount < 255));
}

}  // namespace

// Kept whole and out of line for their many callers (the search, the move-text
// readers, the book); only perft's loops take the inline road.
[[gnu::noinline]] void makeMove(Position& pos, Move m) { makeMoveInline(pos, m); }
// Neither does any work itself: the inline versions run the short road for ordinary moves and hand
// castling, en passant and promotions to makeSpecialMove and unmakeSpecialMove.
[[gnu::noinline]] void unmakeMove(Position& pos, Move m) { unmakeMoveInline(pos, m); }

namespace makemove_detail {

// Castling, en passant and promotions, step by step.
void makeSpecialMove(Position& pos, Move m) {
    const int us = pos.sideToMove, them = pos.opponent;
    const int from = moveFrom(m), to = moveTo(m), piece = movePiece(m);
    const int captured = moveCaptured(m), promotion = movePromotion(m);

    // Saves the keys, rights, en passant file and fifty count before anything changes, and
    // advances ply. unmakeSpecialMove gets them back through popState instead of recomputing them.
    pushState(pos, m);
    const u8 oldRights = pos.castleRights;

    pos.fiftyCount = nextFiftyCount(pos, captured, piece);

    u64 key = pos.hashKey;
    int dest = to;
    const bool castle = isCastle(m);
    // A castling move stores the rook's square as `to`, so a rook below the king means queenside.
    // dest then becomes the king's real landing square.
    const bool queenside = to < from;
    if (castle) dest = castleKingTo(us, queenside);

    // Lift the mover.
    const Bitboard fromBit = bitOf(from);
    pos.occupied &= ~fromBit;
    pos.colourOccupied[us] &= ~fromBit;
    pos.pieces[us][piece] &= ~fromBit;
    key ^= pieceKey[piece][us][from];
    pos.board[from] = Empty;

    // Only the old en passant file leaves the key here; epFile itself is overwritten at the end.
    if (pos.epFile) key ^= epKey[pos.epFile - 1];

    if (piece == Pawn) {
        pos.pawnKey ^= pieceKey[Pawn][us][from];
        // A promoting pawn leaves the pawn key for good. Only a pawn that stays a pawn on dest is
        // entered again.
        if (!promotion) pos.pawnKey ^= pieceKey[Pawn][us][dest];
    }

    if (captured) {
        pos.material[them] -= MaterialValue[captured];
        pos.materialSignature -= signatureIncrement(them, captured);
        pos.phase[them] -= PhaseWeight[captured];
        int victim = to;
        // The en passant target square is empty, so the victim stands one rank behind it; for
        // example, White taking onto 44 removes the pawn on 36. Only here is occupied cleared,
        // because on an ordinary capture the mover fills `to` again.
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
            // Taking a rook on one of the opponent's castling squares removes that wing's right; a
            // rook taken anywhere else leaves the rights alone.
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
        // Every king move, castling or not, drops both of the mover's rights.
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
        // From here on the bitboards, key and board use the promoted type, so the piece placed on
        // dest is the new piece, not the pawn.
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

    // castleKey is indexed by the whole rights mask, so the old mask is XORed out and the new one
    // in, and only when they differ.
    if (pos.castleRights != oldRights) key ^= castleKey[pos.castleRights] ^ castleKey[oldRights];

    pos.sideToMove = them;
    pos.opponent = us;
    pos.hashKey = key ^ SideKey;
    // The stage is recomputed from both sides' phase, since a capture or promotion may have
    // changed either of them.
    pos.stage = stageOf(pos.phase[Black] + pos.phase[White]);
    checkIncrementalState(pos, "makeMove");
}

void unmakeSpecialMove(Position& pos, Move m) {
    // The side that made the move is now the opponent, so `us` is read from pos.opponent before
    // the sides are swapped back.
    const int us = pos.opponent, them = pos.sideToMove;
    const int from = moveFrom(m), to = moveTo(m), piece = movePiece(m);
    const int captured = moveCaptured(m), promotion = movePromotion(m);

    // Keys, rights, en passant file and fifty count are left to popState at the end. The body puts
    // back only the board, bitboards, material, phase, signature and king square.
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
    // After an ordinary capture the victim goes back on dest, so occupied keeps its bit and
    // board[dest] is rewritten below. An en passant destination was empty before the move, so it
    // is cleared.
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
            // The en passant victim's square was emptied by the move, so its occupied bit must
            // come back. For an ordinary capture, occupied still holds the bit.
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
            // The mirror of making the move: rookTo is cleared before the rook's own square is set
            // again.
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

    popState(pos);
    pos.stage = stageOf(pos.phase[Black] + pos.phase[White]);
    checkIncrementalState(pos, "unmakeMove");
}

}  // namespace makemove_detail

// Records the same entry as pushState with move 0 but moves no piece, so unmakeNullMove needs only
// the entry and the side swap.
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

    // Like a capture, the null move restarts the count at 0.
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
    // Popping the entry gives back the hash key as it was, which undoes both the side key and any
    // en passant key removed in makeNullMove.
    const HistoryEntry& saved = pos.history[--pos.historyCount];
    const int us = pos.sideToMove;
    pos.sideToMove = pos.opponent;
    pos.opponent = us;
    // A null move leaves the rights alone: only the fields it changed.
    pos.hashKey = saved.hashKey;
    pos.pawnKey = saved.pawnKey;
    pos.epFile = saved.epFile;
    pos.fiftyCount = saved.fiftyCount;
    checkIncrementalState(pos, "unmakeNullMove");
}
