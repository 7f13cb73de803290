#include "board/legality.h"

#include "board/bitboard.h"
#include "board/makemove.h"
#include "board/movegen.h"

namespace {

// Flags that only fit one piece type; a move carrying them on another piece
// never comes from the generators and would corrupt the board if made.
constexpr Move PawnOnlyBits = DoublePushFlag | EnPassantFlag | Move(7) << MovePromotionShift;
constexpr Move UnusedBits = 0xff000000u;

bool castlingPossible(const Position& pos, Move m) {
    const int side = pos.sideToMove, them = pos.opponent;
    const int ksq = pos.castleKingSquare[side];
    if (!(pos.pieces[side][King] & bitOf(ksq)) || moveFrom(m) != ksq) return false;
    const int to = moveTo(m);
    int wing;
    if (to == pos.castleRookSquare[castleSlot(side, 0)]) wing = 0;
    else if (to == pos.castleRookSquare[castleSlot(side, 1)]) wing = 1;
    else return false;
    static constexpr int Right[2][2] = {{BlackKingside, BlackQueenside}, {WhiteKingside, WhiteQueenside}};
    const int slot = castleSlot(side, wing);
    if (!(pos.castleRights & Right[side][wing])) return false;
    if (!(pos.pieces[side][Rook] & bitOf(to))) return false;
    if (pos.castlePath[slot] & pos.occupied) return false;
    const int kingTo = (side == White ? 0 : 56) + (wing ? 2 : 6);
    Bitboard way = between[ksq][kingTo] | bitOf(ksq) | bitOf(kingTo);
    while (way)
        if (isSquareAttacked(pos, popLowest(way), them)) return false;
    return true;
}

// The pieces of `shield` that stand alone between the king on k and one of
// the `sliders` aiming at it along their lines.
Bitboard loneBlockers(const Position& pos, int k, Bitboard diagonal, Bitboard straight, Bitboard shield) {
    Bitboard aiming = (bishopAttacks(k, 0) & diagonal) | (rookAttacks(k, 0) & straight);
    Bitboard lone = 0;
    while (aiming) {
        const Bitboard inBetween = between[k][popLowest(aiming)] & pos.occupied;
        if (inBetween && !(inBetween & (inBetween - 1))) lone |= inBetween & shield;
    }
    return lone;
}

}  // namespace

void computeCheckInfo(const Position& pos, CheckInfo& info) {
    const int us = pos.sideToMove, them = pos.opponent;
    const Bitboard* ours = pos.pieces[us];
    const Bitboard* theirs = pos.pieces[them];
    const int ourKing = pos.kingSquare[us], theirKing = pos.kingSquare[them];
    info.ourKing = ourKing;
    info.theirKing = theirKing;
    info.pinned = loneBlockers(pos, ourKing, theirs[Bishop] | theirs[Queen], theirs[Rook] | theirs[Queen],
                               pos.colourOccupied[us]);
    info.discoverers = loneBlockers(pos, theirKing, ours[Bishop] | ours[Queen], ours[Rook] | ours[Queen],
                                    pos.colourOccupied[us]);
    const Bitboard diagonal = bishopAttacks(theirKing, pos.occupied);
    const Bitboard straight = rookAttacks(theirKing, pos.occupied);
    info.checkSquares[Empty] = 0;
    info.checkSquares[Pawn] = pawnAttacks[them][theirKing];
    info.checkSquares[Knight] = knightAttacks[theirKing];
    info.checkSquares[Bishop] = diagonal;
    info.checkSquares[Rook] = straight;
    info.checkSquares[Queen] = diagonal | straight;
    info.checkSquares[King] = 0;
    info.checkSquares[King + 1] = 0;
}

bool isPseudoLegal(const Position& pos, Move m) {
    if (m == NoMove || (m & UnusedBits)) return false;
    const int side = pos.sideToMove, them = pos.opponent;
    const int from = moveFrom(m), to = moveTo(m), piece = movePiece(m), captured = moveCaptured(m);
    if (piece < Pawn || piece > King) return false;
    if (!(pos.pieces[side][piece] & bitOf(from))) return false;
    if ((m & PawnOnlyBits) && piece != Pawn) return false;
    if (isCastle(m) && piece != King) return false;

    if (!captured || isEnPassant(m)) {
        if (!isCastle(m) && (pos.occupied & bitOf(to))) return false;
    } else {
        if (captured == King || !(pos.pieces[them][captured] & bitOf(to))) return false;
    }

    switch (piece) {
    case Pawn: {
        const int behind = side == White ? to - 8 : to + 8;
        if (behind < 0 || behind > 63) return false;  // no pawn move ends on its own first rank
        if (isEnPassant(m)) return pos.epFile == fileOf(to) + 1 && (pos.pieces[them][Pawn] & bitOf(behind));
        if (isDoublePush(m)) return !(pos.occupied & bitOf(behind));
        return true;
    }
    case Knight:
        return true;
    case Bishop:
        return (bishopAttacks(from, pos.occupied) & bitOf(to)) != 0;
    case Rook:
        return (rookAttacks(from, pos.occupied) & bitOf(to)) != 0;
    case Queen:
        return (queenAttacks(from, pos.occupied) & bitOf(to)) != 0;
    case King:
        return !isCastle(m) || castlingPossible(pos, m);
    default:
        return false;
    }
}

int countLegalMoves(Position& pos) {
    MoveEntry list[MoveListCapacity];
    const int n = generateMoves(pos, list, sideToMoveInCheck(pos));
    int legal = 0;
    for (int i = 0; i < n; ++i) {
        makeMove(pos, list[i].move);
        if (!moverLeftInCheck(pos)) ++legal;
        unmakeMove(pos, list[i].move);
    }
    return legal;
}
