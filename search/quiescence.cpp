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

}  // namespace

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
