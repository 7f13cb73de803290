// Quiescence search: captures and queen promotions (losing ones filtered by
// exchange evaluation), every evasion when in check, and at the first
// quiescence ply the quiet moves that give check. No table access.
//
// qdepth is 0 at the first quiescence ply below the main search and falls by
// one per ply; the root's pre-ordering calls in with -1 so that it never
// generates quiet checks.
#include "board/attacks.h"
#include "board/bitboard.h"
#include "board/legality.h"
#include "board/makemove.h"
#include "board/movegen.h"
#include "board/see.h"
#include "search/searcher.h"
#include "search/movepicker.h"
#include "search/search.h"

namespace {

// Captures not losing material by the victim/mover comparison come first, by
// victim then by cheapest mover; everything else waits for an exchange test.
constexpr i32 DoubtfulScore = 2000;
constexpr i32 NeverSearched = -1;

i32 quiescenceScore(Move m) {
    int promotion = movePromotion(m);
    int captured = moveCaptured(m);
    if (captured == Empty && promotion != Empty && promotion != Queen) return NeverSearched;
    if (MaterialValue[captured] < MaterialValue[movePiece(m)]) return DoubtfulScore;
    return captureScore(m);
}

// Appends the non-capturing moves of the piece on `from` to the squares in
// `targets` (which holds only empty squares).
int addMoves(MoveEntry* list, int n, int from, int piece, Bitboard targets) {
    while (targets) {
        int to = popLowest(targets);
        list[n++].move = encodeMove(from, to, piece);
    }
    return n;
}

// Single and double pushes of our pawns in `pawns` whose destination lies in
// `allowed`; never onto the last rank.
int addPawnPushes(MoveEntry* list, int n, const Position& pos, Bitboard pawns, Bitboard allowed) {
    const int us = pos.sideToMove;
    const Bitboard empty = ~pos.occupied;
    const Bitboard lastRank = us == White ? Rank8 : Rank1;
    const Bitboard secondRank = us == White ? Rank2 : Rank7;
    const int step = us == White ? 8 : -8;
    while (pawns) {
        int from = popLowest(pawns);
        int to = from + step;
        // A FEN may put a pawn on its last rank (or on its own first rank): it has no push.
        if (to < 0 || to > 63) continue;
        if (!(empty & bitOf(to)) || (bitOf(to) & lastRank)) continue;
        if (allowed & bitOf(to)) list[n++].move = encodeMove(from, to, Pawn);
        if (bitOf(from) & secondRank) {
            int to2 = to + step;
            if ((empty & bitOf(to2)) && (allowed & bitOf(to2)))
                list[n++].move = encodeMove(from, to2, Pawn, 0, 0, DoublePushFlag);
        }
    }
    return n;
}

Bitboard pieceMoves(int piece, int from, Bitboard occ) {
    switch (piece) {
        case Knight: return knightAttacks[from];
        case Bishop: return bishopAttacks(from, occ);
        case Rook: return rookAttacks(from, occ);
        case Queen: return queenAttacks(from, occ);
        case King: return kingAttacks[from];
        default: return 0;
    }
}

// Non-capturing moves of `pieces` (all of type Piece) onto `targets`, the
// empty squares from which that piece type attacks the enemy king.
template <int Piece>
int addDirectChecks(MoveEntry* list, int n, Bitboard pieces, Bitboard occ, Bitboard targets) {
    while (pieces) {
        int from = popLowest(pieces);
        Bitboard attacks;
        if constexpr (Piece == Knight) attacks = knightAttacks[from];
        else if constexpr (Piece == Bishop) attacks = bishopAttacks(from, occ);
        else if constexpr (Piece == Rook) attacks = rookAttacks(from, occ);
        else attacks = queenAttacks(from, occ);
        n = addMoves(list, n, from, Piece, attacks & targets);
    }
    return n;
}

}  // namespace

int generateQuietChecks(const Position& pos, MoveEntry* list) {
    const int us = pos.sideToMove;
    const int them = pos.opponent;
    const int k = pos.kingSquare[them];
    const Bitboard occ = pos.occupied;
    const Bitboard empty = ~occ;
    const Bitboard ours = pos.colourOccupied[us];
    int n = 0;

    // Discovered checks: exactly one of our pieces between the enemy king and
    // one of our sliders on a common line.
    const Bitboard diagonalSliders = (pos.pieces[us][Bishop] | pos.pieces[us][Queen]) & bishopAttacks(k, 0);
    const Bitboard straightSliders = (pos.pieces[us][Rook] | pos.pieces[us][Queen]) & rookAttacks(k, 0);
    Bitboard sliders = diagonalSliders | straightSliders;
    Bitboard discoverers = 0;
    while (sliders) {
        int s = popLowest(sliders);
        Bitboard line = between[k][s];
        Bitboard blockers = line & occ;
        if (popCount(blockers) != 1 || !(blockers & ours)) continue;
        int b = lowestSquare(blockers);
        discoverers |= blockers;
        int piece = pos.board[b];
        if (piece == Pawn)
            n = addPawnPushes(list, n, pos, bitOf(b), ~line);
        else
            n = addMoves(list, n, b, piece, pieceMoves(piece, b, occ) & empty & ~line);
    }

    // Direct checks by every other piece.
    const Bitboard diagonalFromKing = bishopAttacks(k, occ);
    const Bitboard straightFromKing = rookAttacks(k, occ);
    const Bitboard* own = pos.pieces[us];
    n = addDirectChecks<Knight>(list, n, own[Knight] & ~discoverers, occ, empty & knightAttacks[k]);
    n = addDirectChecks<Bishop>(list, n, own[Bishop] & ~discoverers, occ, empty & diagonalFromKing);
    n = addDirectChecks<Rook>(list, n, own[Rook] & ~discoverers, occ, empty & straightFromKing);
    n = addDirectChecks<Queen>(list, n, own[Queen] & ~discoverers, occ, empty & (diagonalFromKing | straightFromKing));
    // Squares from which a pawn of ours attacks the king.
    n = addPawnPushes(list, n, pos, pos.pieces[us][Pawn] & ~discoverers, pawnAttacks[them][k]);
    return n;
}

int quiescence(Searcher& searcher, int alpha, int beta, int qdepth, int ply, bool isPv) {
    Position& pos = searcher.position;
    if (nodeIsDrawnOrStopped(searcher, ply)) return DrawScore;

    const HistoryEntry& node = pos.history[pos.historyCount];
    const bool inCheck = node.inCheck != 0;
    const u8 nodeZeroWindow = node.zeroWindow;

    MovePicker& picker = searcher.pickers[ply];
    MoveEntry* list = picker.list;
    int count;
    if (inCheck) {
        count = generateEvasions(pos, list);
        scoreAndSort(searcher, list, count);
    } else {
        int standPat = lazyEvaluate(searcher, alpha, beta);
        if (standPat > alpha) {
            if (standPat >= beta) return standPat;
            alpha = standPat;
        }
        count = generateCaptures(pos, list);
        for (int i = 0; i < count; ++i) list[i].score = quiescenceScore(list[i].move);
        sortByScore(list, count);
    }
    picker.count = u32(count);

    // Filled before the first ordinary move (see search).
    CheckInfo checks;
    bool checksKnown = false;
    int movesSearched = 0;
    int result = 0;
    // Plays m, when legal, and searches it one ply deeper. True when the node
    // is finished: `result` is then its value (a beta cutoff, or DrawScore
    // after a stop). Otherwise alpha and the PV follow the move's score.
    auto searchMove = [&](Move m, bool givesCheck) {
        const bool ordinary = !inCheck && !isSpecialMove(m);
        if (ordinary) {
            if (!checksKnown) {
                computeCheckInfo(pos, checks);
                checksKnown = true;
            }
            if (!ordinaryMoveIsLegal(pos, checks, m)) return false;
            makeMove(pos, m);
        } else {
            makeMove(pos, m);
            if (moverLeftInCheck(pos)) {
                unmakeMove(pos, m);
                return false;
            }
        }
        ++searcher.nodes;
        ++movesSearched;
        HistoryEntry& child = pos.history[pos.historyCount];
        child.inCheck = (givesCheck || (ordinary ? ordinaryMoveGivesCheck(checks, m) : sideToMoveInCheck(pos))) ? 1 : 0;
        child.zeroWindow = nodeZeroWindow;
        int v = -quiescence(searcher, -beta, -alpha, qdepth - 1, ply + 1, isPv);
        unmakeMove(pos, m);
        if (searcher.stopCode != StopNone) {
            result = DrawScore;
            return true;
        }
        if (v > alpha) {
            if (v >= beta) {
                result = v;
                return true;
            }
            alpha = v;
            if (isPv) extendPv(searcher, ply, m, v);
        }
        return false;
    };

    for (int i = 0; i < count; ++i) {
        const Move m = list[i].move;
        const i32 s = list[i].score;
        if (s == NeverSearched) continue;
        if (!inCheck && s <= DoubtfulScore && see(pos, m) < 0) continue;
        if (searchMove(m, false)) return result;
    }

    if (!inCheck && qdepth >= 0) {
        // Every move of this list gives check by construction.
        count = generateQuietChecks(pos, list);
        scoreAndSort(searcher, list, count);
        picker.count = u32(count);
        for (int i = 0; i < count; ++i) {
            const Move m = list[i].move;
            if (see(pos, m) < 0) continue;
            if (searchMove(m, true)) return result;
        }
    }

    if (inCheck && movesSearched == 0) {
        clearPv(searcher, ply);
        return ply - MateScore;
    }
    return alpha;
}
