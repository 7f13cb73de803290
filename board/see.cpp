// Static exchange evaluation: the material outcome of a move followed by the
// whole capture sequence on its destination, each side recapturing with its
// least valuable attacker and free to stop. No move is made; the exchange runs
// on copies of the occupancy and of the attacker set.
#include "board/see.h"

#include "board/attacks.h"

namespace {

// Sliders standing behind a piece just lifted from a line through `target`
// join the attackers. Pieces already used are no longer in `occ`, so they
// never come back.
inline void addXrays(Bitboard& attackers, Bitboard occ, int target, int lifted, Bitboard diagonal, Bitboard straight) {
    const int dir = lineDirection[target][lifted];
    if (dir == 1 || dir == 2)
        attackers |= rookAttacks(target, occ) & straight & occ;
    else if (dir == 3 || dir == 4)
        attackers |= bishopAttacks(target, occ) & diagonal & occ;
}

}  // namespace

int see(const Position& pos, Move m) {
    const int from = moveFrom(m);
    const int target = moveTo(m);
    const int mover = pos.sideToMove;

    const Bitboard diagonal = pos.pieces[Black][Bishop] | pos.pieces[White][Bishop] |
                              pos.pieces[Black][Queen] | pos.pieces[White][Queen];
    const Bitboard straight = pos.pieces[Black][Rook] | pos.pieces[White][Rook] |
                              pos.pieces[Black][Queen] | pos.pieces[White][Queen];
    Bitboard occ = pos.occupied;

    Bitboard attackers =
        (pos.pieces[White][Pawn] & pawnAttacks[Black][target]) |
        (pos.pieces[Black][Pawn] & pawnAttacks[White][target]) |
        ((pos.pieces[White][Knight] | pos.pieces[Black][Knight]) & knightAttacks[target]) |
        ((pos.pieces[White][King] | pos.pieces[Black][King]) & kingAttacks[target]) |
        (bishopAttacks(target, occ) & diagonal) | (rookAttacks(target, occ) & straight);

    // Running material totals from the mover's view. Every step uses up one
    // attacker; a FEN may fill all 63 other squares, and the king rule appends
    // at most two more entries, so 66 entries always suffice.
    int balance[66];
    balance[0] = ExchangeValue[moveCaptured(m)];
    // A promoting pawn keeps the pawn's value: no promotion gain is counted.
    int onTarget = ExchangeValue[movePiece(m)];

    attackers &= ~bitOf(from);
    occ &= ~bitOf(from);
    if (isEnPassant(m) && movePromotion(m) == 0)
        occ &= ~bitOf(mover == White ? target - 8 : target + 8);
    addXrays(attackers, occ, target, from, diagonal, straight);

    if (attackers == 0) return balance[0];

    int side = mover ^ 1;
    int sign = -1;
    int d = 1;
    for (;;) {
        int square = -1;
        int value = 0;
        for (int type = Pawn; type <= Queen; ++type) {
            const Bitboard candidates = attackers & pos.pieces[side][type];
            if (candidates) {
                square = lowestSquare(candidates);
                value = ExchangeValue[type];
                break;
            }
        }
        if (square >= 0) {
            balance[d] = balance[d - 1] + sign * onTarget;
            onTarget = value;
            attackers &= ~bitOf(square);
            occ &= ~bitOf(square);
            addXrays(attackers, occ, target, square, diagonal, straight);
            sign = -sign;
            side ^= 1;
            ++d;
            if (attackers == 0) break;
            continue;
        }
        if (attackers & pos.pieces[side][King]) {
            // The king may take only when nothing of the other side defends.
            balance[d] = balance[d - 1] + sign * onTarget;
            ++d;
            if (attackers & pos.colourOccupied[side ^ 1]) {
                balance[d] = balance[d - 1] - sign * ExchangeValue[King];
                ++d;
            }
        }
        break;
    }

    // Fold back: at an even entry the mover's opponent chooses (the lower
    // outcome), at an odd entry the mover's side (the higher one).
    for (int i = d - 1; i >= 1; --i) {
        const int j = i - 1;
        if ((j & 1) == 0)
            balance[j] = balance[i] < balance[j] ? balance[i] : balance[j];
        else
            balance[j] = balance[i] > balance[j] ? balance[i] : balance[j];
    }
    return balance[0];
}
