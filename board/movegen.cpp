// Pseudo-legal move generation. Pieces are visited by type in a fixed order,
// each type's pieces and each piece's targets in ascending square order, and
// moves are written straight into the caller's list.
#include "board/movegen.h"

#include "board/attacks.h"
#include "board/bitboard.h"
#include "board/legality.h"

namespace {

constexpr Move PawnPiece = Move(Pawn) << MovePieceShift;

// Squares one step forward for the colour, and the ranks that matter to it.
template <int Us>
struct PawnGeometry {
    static constexpr Bitboard LastRank = Us == White ? Rank8 : Rank1;
    static constexpr Bitboard SeventhRank = Us == White ? Rank7 : Rank2;
    static constexpr Bitboard SecondRank = Us == White ? Rank2 : Rank7;
    static constexpr int Forward = Us == White ? 8 : -8;
    static Bitboard advance(Bitboard b) { return Us == White ? b << 8 : b >> 8; }
};

inline void addPromotions(MoveEntry*& out, int from, int to, int captured) {
    Move base = encodeMove(from, to, Pawn, captured);
    out++->move = base | Move(Queen) << MovePromotionShift;
    out++->move = base | Move(Rook) << MovePromotionShift;
    out++->move = base | Move(Knight) << MovePromotionShift;
    out++->move = base | Move(Bishop) << MovePromotionShift;
}

// Non-capturing pawn moves onto `targets`, each from `Steps` squares behind
// (1: single push, 2: double push). No target may lie on the last rank.
template <int Us, int Steps>
inline void addPushes(MoveEntry*& out, Bitboard targets) {
    constexpr int Back = Steps * PawnGeometry<Us>::Forward;
    constexpr Move Flags = Steps == 2 ? DoublePushFlag : 0;
    while (targets) {
        int to = popLowest(targets);
        out++->move = Move(to - Back) | Move(to) << MoveToShift | PawnPiece | Flags;
    }
}

// Non-capturing promotions onto `targets` (all on the last rank).
template <int Us>
inline void addPushPromotions(MoveEntry*& out, Bitboard targets) {
    while (targets) {
        int to = popLowest(targets);
        addPromotions(out, to - PawnGeometry<Us>::Forward, to, 0);
    }
}

// Captures of the piece on `target` by every piece in `takers` (no pawns).
inline void addCapturesOn(const Position& pos, MoveEntry*& out, Bitboard takers, int target, int captured) {
    while (takers) {
        int from = popLowest(takers);
        out++->move = encodeMove(from, target, pos.board[from], captured);
    }
}

// Moves of one piece type onto `targets`, captured taken from the board
// unless every target is known to be empty (Quiet).
template <int Piece, bool Quiet = false>
inline void addPieceMoves(const Position& pos, MoveEntry*& out, Bitboard pieces, Bitboard targets) {
    const Bitboard occ = pos.occupied;
    while (pieces) {
        int from = popLowest(pieces);
        Bitboard t;
        if constexpr (Piece == Knight) t = knightAttacks[from];
        else if constexpr (Piece == Bishop) t = bishopAttacks(from, occ);
        else if constexpr (Piece == Rook) t = rookAttacks(from, occ);
        else if constexpr (Piece == Queen) t = queenAttacks(from, occ);
        else t = kingAttacks[from];
        t &= targets;
        const Move base = Move(from) | Move(Piece) << MovePieceShift;
        while (t) {
            int to = popLowest(t);
            if constexpr (Quiet)
                out++->move = base | Move(to) << MoveToShift;
            else
                out++->move = base | Move(to) << MoveToShift | Move(pos.board[to]) << MoveCapturedShift;
        }
    }
}

// En passant target square, when the recorded double step really left an
// enemy pawn behind an empty square (a FEN may name a square without one).
template <int Us>
inline int enPassantTarget(const Position& pos) {
    if (!pos.epFile) return -1;
    int target = makeSquare(pos.epFile - 1, Us == White ? 5 : 2);
    int victim = target - PawnGeometry<Us>::Forward;
    if (!(pos.pieces[Us ^ 1][Pawn] & bitOf(victim)) || (pos.occupied & bitOf(target))) return -1;
    return target;
}

// En passant captures onto `target` by our `pawns`.
template <int Us>
inline void addEnPassant(MoveEntry*& out, int target, Bitboard pawns) {
    Bitboard takers = pawnAttacks[Us ^ 1][target] & pawns;
    while (takers) {
        int from = popLowest(takers);
        out++->move = encodeMove(from, target, Pawn, Pawn, 0, EnPassantFlag);
    }
}

template <int Us>
int captures(const Position& pos, MoveEntry* list) {
    using G = PawnGeometry<Us>;
    constexpr int Them = Us ^ 1;
    MoveEntry* out = list;
    const Bitboard enemy = pos.colourOccupied[Them];
    const Bitboard* own = pos.pieces[Us];

    addPieceMoves<Knight>(pos, out, own[Knight], enemy);
    addPieceMoves<Bishop>(pos, out, own[Bishop], enemy);
    addPieceMoves<Rook>(pos, out, own[Rook], enemy);
    addPieceMoves<Queen>(pos, out, own[Queen], enemy);
    addPieceMoves<King>(pos, out, own[King], enemy);

    const Bitboard pawns = own[Pawn];
    addPushPromotions<Us>(out, G::advance(pawns & G::SeventhRank) & ~pos.occupied);
    // White takes towards the a-file first (+7), Black towards the h-file (-7).
    constexpr int FirstStep = Us == White ? 7 : -7;
    constexpr int SecondStep = Us == White ? 9 : -9;
    const Bitboard first = (Us == White ? (pawns << 7) & ~FileH : (pawns >> 7) & ~FileA) & enemy;
    const Bitboard second = (Us == White ? (pawns << 9) & ~FileA : (pawns >> 9) & ~FileH) & enemy;
    for (int pass = 0; pass < 2; ++pass) {
        Bitboard t = pass == 0 ? first : second;
        const int step = pass == 0 ? FirstStep : SecondStep;
        while (t) {
            int to = popLowest(t);
            int from = to - step;
            if (bitOf(to) & G::LastRank) addPromotions(out, from, to, pos.board[to]);
            else out++->move = Move(from) | Move(to) << MoveToShift | PawnPiece | Move(pos.board[to]) << MoveCapturedShift;
        }
    }
    int target = enPassantTarget<Us>(pos);
    if (target >= 0) addEnPassant<Us>(out, target, pawns);
    return int(out - list);
}

template <int Us>
int quiets(const Position& pos, MoveEntry* list) {
    using G = PawnGeometry<Us>;
    constexpr int Them = Us ^ 1;
    MoveEntry* out = list;
    const Bitboard occ = pos.occupied;
    const Bitboard* own = pos.pieces[Us];

    constexpr int Rights[2] = {Us == White ? WhiteKingside : BlackKingside, Us == White ? WhiteQueenside : BlackQueenside};
    if (pos.castleRights & (Rights[0] | Rights[1])) {
        const int ksq = pos.castleKingSquare[Us];
        for (int wing = 0; wing < 2; ++wing) {
            const int slot = castleSlot(Us, wing);
            if (!(pos.castleRights & Rights[wing]) || (pos.castlePath[slot] & occ)) continue;
            const int kingTo = (Us == White ? 0 : 56) + (wing ? 2 : 6);
            Bitboard way = between[ksq][kingTo] | bitOf(ksq) | bitOf(kingTo);
            bool attacked = false;
            while (way && !attacked) attacked = isSquareAttacked(pos, popLowest(way), Them);
            if (!attacked) out++->move = encodeMove(ksq, pos.castleRookSquare[slot], King, 0, 0, CastleFlag);
        }
    }

    const Bitboard empty = ~occ;
    addPieceMoves<Knight, true>(pos, out, own[Knight], empty);
    addPieceMoves<Bishop, true>(pos, out, own[Bishop], empty);
    addPieceMoves<Rook, true>(pos, out, own[Rook], empty);
    addPieceMoves<Queen, true>(pos, out, own[Queen], empty);
    addPieceMoves<King, true>(pos, out, own[King], empty);

    const Bitboard single = G::advance(own[Pawn]) & empty;
    addPushes<Us, 1>(out, single & ~G::LastRank);
    addPushes<Us, 2>(out, G::advance(single & G::advance(G::SecondRank)) & empty);
    return int(out - list);
}

template <int Us>
int evasions(const Position& pos, MoveEntry* list) {
    using G = PawnGeometry<Us>;
    constexpr int Them = Us ^ 1;
    MoveEntry* out = list;
    const Bitboard occ = pos.occupied;
    const Bitboard* own = pos.pieces[Us];
    const Bitboard* theirs = pos.pieces[Them];
    const int ksq = pos.kingSquare[Us];

    const Bitboard checkers = (knightAttacks[ksq] & theirs[Knight]) | (pawnAttacks[Us][ksq] & theirs[Pawn]) |
                              (rookAttacks(ksq, occ) & (theirs[Rook] | theirs[Queen])) |
                              (bishopAttacks(ksq, occ) & (theirs[Bishop] | theirs[Queen]));

    // King steps, tested with the king lifted so it cannot retreat along a checking line.
    if (own[King] & bitOf(ksq)) {
        const Bitboard withoutKing = occ ^ bitOf(ksq);
        Bitboard t = kingAttacks[ksq] & ~pos.colourOccupied[Us];
        while (t) {
            int to = popLowest(t);
            if (!squareAttackedWith(pos, to, Them, withoutKing)) out++->move = encodeMove(ksq, to, King, pos.board[to]);
        }
    }
    if (!checkers || (checkers & (checkers - 1))) return int(out - list);

    const int c = lowestSquare(checkers);
    const int checker = pos.board[c];
    if (checker >= Bishop && checker <= Queen && !(kingAttacks[ksq] & bitOf(c))) {
        const Bitboard block = between[c][ksq];
        const Bitboard single = G::advance(own[Pawn]) & ~occ;
        addPushes<Us, 1>(out, single & block & ~G::LastRank);
        addPushPromotions<Us>(out, single & block & G::LastRank);
        addPushes<Us, 2>(out, G::advance(single & G::advance(G::SecondRank)) & ~occ & block);
        addPieceMoves<Knight, true>(pos, out, own[Knight], block);
        addPieceMoves<Bishop, true>(pos, out, own[Bishop], block);
        addPieceMoves<Rook, true>(pos, out, own[Rook], block);
        addPieceMoves<Queen, true>(pos, out, own[Queen], block);
    }

    // Captures of the checker; pins are left to the king test after making.
    Bitboard takers = pawnAttacks[Them][c] & own[Pawn];
    while (takers) {
        int from = popLowest(takers);
        if (bitOf(c) & G::LastRank) addPromotions(out, from, c, checker);
        else out++->move = encodeMove(from, c, Pawn, checker);
    }
    const int target = enPassantTarget<Us>(pos);
    if (target >= 0 && target - G::Forward == c) addEnPassant<Us>(out, target, own[Pawn]);
    addCapturesOn(pos, out, knightAttacks[c] & own[Knight], c, checker);
    addCapturesOn(pos, out, bishopAttacks(c, occ) & (own[Bishop] | own[Queen]), c, checker);
    addCapturesOn(pos, out, rookAttacks(c, occ) & (own[Rook] | own[Queen]), c, checker);
    return int(out - list);
}

// Pushes of the single pawn `pawn` landing in `allowed`: its single push,
// then its double push.
template <int Us>
inline void addPushesOf(MoveEntry*& out, Bitboard pawn, Bitboard empty, Bitboard allowed) {
    using G = PawnGeometry<Us>;
    const Bitboard single = G::advance(pawn) & empty & ~G::LastRank;
    addPushes<Us, 1>(out, single & allowed);
    addPushes<Us, 2>(out, G::advance(single & G::advance(G::SecondRank)) & empty & allowed);
}

template <int Us>
int quietChecks(const Position& pos, MoveEntry* list) {
    constexpr int Them = Us ^ 1;
    MoveEntry* out = list;
    const int k = pos.kingSquare[Them];
    const Bitboard occ = pos.occupied;
    const Bitboard empty = ~occ;
    const Bitboard* own = pos.pieces[Us];

    // Discovered checks: exactly one of our pieces between the enemy king and
    // one of our sliders on a common line; it may go anywhere off that line.
    Bitboard sliders = ((own[Bishop] | own[Queen]) & bishopAttacks(k, 0)) | ((own[Rook] | own[Queen]) & rookAttacks(k, 0));
    Bitboard discoverers = 0;
    while (sliders) {
        const int s = popLowest(sliders);
        const Bitboard line = between[k][s];
        const Bitboard blockers = line & occ;
        if (popCount(blockers) != 1 || !(blockers & pos.colourOccupied[Us])) continue;
        discoverers |= blockers;
        const Bitboard away = empty & ~line;
        switch (pos.board[lowestSquare(blockers)]) {
            case Pawn: addPushesOf<Us>(out, blockers, empty, ~line); break;
            case Knight: addPieceMoves<Knight, true>(pos, out, blockers, away); break;
            case Bishop: addPieceMoves<Bishop, true>(pos, out, blockers, away); break;
            case Rook: addPieceMoves<Rook, true>(pos, out, blockers, away); break;
            case Queen: addPieceMoves<Queen, true>(pos, out, blockers, away); break;
            default: addPieceMoves<King, true>(pos, out, blockers, away); break;
        }
    }

    // Direct checks by every other piece, onto the empty squares from which it attacks the king.
    const Bitboard diagonal = bishopAttacks(k, occ);
    const Bitboard straight = rookAttacks(k, occ);
    addPieceMoves<Knight, true>(pos, out, own[Knight] & ~discoverers, empty & knightAttacks[k]);
    addPieceMoves<Bishop, true>(pos, out, own[Bishop] & ~discoverers, empty & diagonal);
    addPieceMoves<Rook, true>(pos, out, own[Rook] & ~discoverers, empty & straight);
    addPieceMoves<Queen, true>(pos, out, own[Queen] & ~discoverers, empty & (diagonal | straight));
    Bitboard pawns = own[Pawn] & ~discoverers;
    while (pawns) addPushesOf<Us>(out, bitOf(popLowest(pawns)), empty, pawnAttacks[Them][k]);
    return int(out - list);
}

}  // namespace

int generateQuietChecks(const Position& pos, MoveEntry* list) {
    return pos.sideToMove == White ? quietChecks<White>(pos, list) : quietChecks<Black>(pos, list);
}

int generateCaptures(const Position& pos, MoveEntry* list) {
    return pos.sideToMove == White ? captures<White>(pos, list) : captures<Black>(pos, list);
}

int generateQuiets(const Position& pos, MoveEntry* list) {
    return pos.sideToMove == White ? quiets<White>(pos, list) : quiets<Black>(pos, list);
}

int generateEvasions(const Position& pos, MoveEntry* list) {
    return pos.sideToMove == White ? evasions<White>(pos, list) : evasions<Black>(pos, list);
}

int generateMoves(const Position& pos, MoveEntry* list, bool inCheck) {
    if (inCheck) return generateEvasions(pos, list);
    int n = generateCaptures(pos, list);
    return n + generateQuiets(pos, list + n);
}
