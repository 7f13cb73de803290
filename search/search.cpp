// The principal variation search below the root: fail-hard alpha-beta with a
// transposition table, mate-distance pruning, razoring, static null move,
// null move, internal iterative deepening, futility pruning, check and
// seventh-rank pawn extensions and late-move reductions.
//
// Depths are in quarter plies (4 = one ply). The per-node flags `inCheck` and
// `zeroWindow` live in the Position's HistoryEntry at index historyCount: the
// node's own at the current index, its child's at the index the child's move
// pushes to. makeMove leaves those two fields alone, so a node's flags survive
// its children.
#include "search/search.h"

#include "board/legality.h"
#include "board/makemove.h"
#include "search/searcher.h"
#include "eval/strength.h"
#include "search/movepicker.h"
#include "search/searchconstants.h"
#include "search/syzygy.h"
#include "search/timecontrol.h"
#include "search/tt.h"

namespace {

// Pawns of the side to move standing on their seventh rank.
inline bool pawnOnSeventh(const Position& pos) {
    int us = pos.sideToMove;
    return (pos.pieces[us][Pawn] & (us == White ? Rank7 : Rank2)) != 0;
}

// The child's search at newDepth: quiescence below one ply.
inline int childSearch(Searcher& e, int alpha, int beta, int newDepth, int ply, bool pv) {
    if (newDepth <= QuiescenceDepth) return quiescence(e, alpha, beta, 0, ply + 1, pv);
    return search(e, alpha, beta, newDepth, ply + 1, true);
}

}  // namespace

void clearPv(Searcher& searcher, int ply) {
    PvLine& pv = searcher.pvLines[ply];
    pv.length = 0;
    pv.pairs[0].move = NoMove;
}

bool nodeIsDrawnOrStopped(Searcher& searcher, int ply) {
    Position& pos = searcher.position;
    clearPv(searcher, ply);

    if (searcher.stopCode != StopNone) return true;
    if (!pollSearch(searcher)) return true;
    if (ply > 126) return true;

    if (bareKingsOrOneMinor(pos)) return true;

    // Fifty-move rule; a checkmate on the hundredth half-move still counts.
    if (pos.fiftyCount >= 100) {
        if (!pos.history[pos.historyCount].inCheck || !sideToMoveInCheck(pos)) return true;
        if (countLegalMoves(pos) != 0) return true;
    }

    // One earlier occurrence of the position with the same side to move is a
    // draw; nothing before the last irreversible move can repeat.
    int n = (pos.fiftyCount + 1) / 2;
    for (int i = pos.ply - 2; n > 0 && i >= 0; i -= 2, --n)
        if (pos.keyStack[i] == pos.hashKey) return true;
    return false;
}

void extendPv(Searcher& searcher, int ply, Move m, int v) {
    PvLine& line = searcher.pvLines[ply];
    const PvLine& child = searcher.pvLines[ply + 1];
    int childLength = child.length;
    if (childLength > PvMaxLength - 1) childLength = PvMaxLength - 1;
    line.pairs[0].move = m;
    line.pairs[0].score = v;
    for (int i = 0; i < childLength; ++i) line.pairs[i + 1] = child.pairs[i];
    line.length = childLength + 1;
}

int search(Searcher& searcher, int alpha, int beta, int depth, int ply, bool nullAllowed) {
    Position& pos = searcher.position;
    // 1. Draws, the stop and the poll.
    if (nodeIsDrawnOrStopped(searcher, ply)) return DrawScore;

    if (ply > searcher.selDepth) searcher.selDepth = ply;

    // 2. Mate-distance pruning: no line from here can beat a mate already
    // found nearer the root.
    if (alpha < ply - MateScore) alpha = ply - MateScore;
    if (beta > MateScore - ply) beta = MateScore - ply;
    if (alpha >= beta) return alpha;

    // 3. Transposition table: a cutoff, or at least the move to try first.
    Move hashMove = NoMove;
    HashEntry probed;
    if (HashEntry* entry = probeTable(pos.hashKey, probed)) {
        hashMove = entry->move;
        int score;
        if (tableCutoff(*entry, depth, ply, alpha, beta, score)) return score;
    }

    // Endgame tablebases: a proven win, draw or loss settles the node.
    if (searcher.tbProbeLimit != 0) {
        int score;
        if (probeTablebaseNode(searcher, depth, ply, score)) return score;
    }

    HistoryEntry& node = pos.history[pos.historyCount];
    const bool inCheck = node.inCheck != 0;
    const u8 nodeZeroWindow = node.zeroWindow;
    const bool isPv = nodeZeroWindow == 0;
    const int plies = depth / OnePly;
    const int us = pos.sideToMove;

    bool evalKnown = false;
    int eval = 0;

    if (!inCheck && !isPv) {
        // 4. Razoring: far below beta at low depth, trust a quiescence probe.
        if (depth <= ShallowDepth && hashMove == NoMove && pos.phase[us] != 0 && beta >= -PruningBetaLimit && beta <= PruningBetaLimit &&
            !pawnOnSeventh(pos)) {
            eval = lazyEvaluate(searcher, alpha, beta);
            evalKnown = true;
            if (eval + RazorMargin[plies] < beta) {
                int t = beta - RazorMargin[plies];
                int v = quiescence(searcher, t - 1, t, 0, ply + 1, false);
                if (v < t) return v;
            }
        }

        // 5. Static null move: far above beta at low depth.
        if (depth <= ShallowDepth && nullAllowed && pos.phase[us] != 0 && beta >= -PruningBetaLimit && beta <= PruningBetaLimit &&
            !pawnOnSeventh(pos)) {
            if (!evalKnown) {
                eval = lazyEvaluate(searcher, alpha, beta);
                evalKnown = true;
            }
            int v = eval - FutilityMargin[plies];
            if (v >= beta) return v;
        }

        // 6. Null move: pass, and if the opponent still cannot reach beta
        // with a reduced search, the node fails high.
        if (nullAllowed && pos.phase[us] != 0 && depth >= NullMoveMinDepth) {
            int r = depth > NullMoveDeepAbove ? NullMoveDeepReduction : NullMoveReduction;
            int nullDepth = depth - r - OnePly;
            makeNullMove(pos);
            if (nullDepth > QuiescenceDepth) prefetchTable(pos.hashKey);
            HistoryEntry& child = pos.history[pos.historyCount];
            child.inCheck = 0;
            child.zeroWindow = 1;
            int v = nullDepth <= QuiescenceDepth ? -quiescence(searcher, -beta, -beta + 1, 0, ply + 1, false)
                                   : -search(searcher, -beta, -beta + 1, nullDepth, ply + 1, false);
            unmakeNullMove(pos);
            if (searcher.stopCode != StopNone) return DrawScore;
            if (v >= beta) {
                storeEntry(pos.hashKey, NoMove, v, depth, ply, LowerBound);
                return v;
            }
        }
    }

    // 7. Internal iterative deepening: a PV node without a hash move first
    // searches two plies shallower to find one.
    if (!inCheck && isPv && depth >= IidMinDepth && hashMove == NoMove && nullAllowed) {
        u8 savedInCheck = node.inCheck;
        u8 savedZeroWindow = node.zeroWindow;
        search(searcher, alpha, beta, depth - IidReduction, ply, true);
        HistoryEntry& again = pos.history[pos.historyCount];
        again.inCheck = savedInCheck;
        again.zeroWindow = savedZeroWindow;
        HashEntry* entry = probeTable(pos.hashKey, probed);
        hashMove = entry ? entry->move : NoMove;
        // The shallow search left its line here; this node builds its own.
        clearPv(searcher, ply);
    }

    if (searcher.stopCode != StopNone) return DrawScore;

    // 8. Futility: at low depth, a node whose evaluation plus margin stays
    // at or below alpha searches only its first move and the tactical ones.
    bool futile = false;
    int futilityValue = 0;
    if (!inCheck && !isPv && depth <= ShallowDepth && pos.stage <= 1) {
        if (!evalKnown) {
            eval = lazyEvaluate(searcher, alpha, beta);
            evalKnown = true;
        }
        futilityValue = eval + FutilityMargin[plies];
        futile = futilityValue <= alpha;
    }

    // 9. The moves, in the picker's order.
    startPicker(searcher, ply, hashMove, inCheck);
    // Filled before the first ordinary move: legality and checks without
    // attack tests (in check, and for castling, en passant and promotions,
    // the tests after making the move decide).
    CheckInfo checks;
    bool checksKnown = false;
    int movesSearched = 0;
    int skipped = 0;
    int bound = UpperBound;
    Move m;
    i32 s;
    while (nextMove(searcher, ply, m, s)) {
        if (searcher.strength.limited && movesSearched >= 1 && skipped <= 1 &&
            skipForStrength(searcher.strength, pos.hashKey, depth)) {
            ++skipped;
            continue;
        }

        const bool ordinary = !inCheck && !isSpecialMove(m);
        if (ordinary) {
            if (!checksKnown) {
                computeCheckInfo(pos, checks);
                checksKnown = true;
            }
            if (!ordinaryMoveIsLegal(pos, checks, m)) continue;
            makeMove(pos, m);
        } else {
            makeMove(pos, m);
            if (moverLeftInCheck(pos)) {
                unmakeMove(pos, m);
                continue;
            }
        }
        ++searcher.nodes;
        HistoryEntry& child = pos.history[pos.historyCount];
        const bool givesCheck = ordinary ? ordinaryMoveGivesCheck(checks, m) : sideToMoveInCheck(pos);
        child.inCheck = givesCheck ? 1 : 0;

        const int ext = (givesCheck || pawnToSeventh(m)) ? Extension : 0;
        const int newDepth = depth - OnePly + ext;
        // The child probes the table first thing (quiescence never does).
        if (newDepth > QuiescenceDepth) prefetchTable(pos.hashKey);

        if (futile && ext == 0 && movesSearched >= 1 && !isTactical(m) && futilityValue <= alpha) {
            ++movesSearched;
            unmakeMove(pos, m);
            continue;
        }

        int v;
        if (movesSearched == 0) {
            child.zeroWindow = nodeZeroWindow;
            v = -childSearch(searcher, -beta, -alpha, newDepth, ply, isPv);
        } else {
            // Late moves first get a reduced zero-window probe.
            if (movesSearched >= LmrMinMoves && depth >= LmrMinDepth && ext == 0 && !inCheck && !isTactical(m) && s != Killer1Score &&
                s != Killer2Score) {
                child.zeroWindow = 1;
                v = -search(searcher, -alpha - 1, -alpha, depth - LmrReduction, ply + 1, true);
            } else {
                v = alpha + 1;
            }
            if (v > alpha) {
                child.zeroWindow = 1;
                v = -childSearch(searcher, -alpha - 1, -alpha, newDepth, ply, false);
                if (v > alpha && v < beta) {
                    child.zeroWindow = 0;
                    v = -childSearch(searcher, -beta, -alpha, newDepth, ply, true);
                }
            }
        }

        ++movesSearched;
        unmakeMove(pos, m);
        if (searcher.stopCode != StopNone) return DrawScore;

        if (v > alpha) {
            if (v >= beta) {
                storeEntry(pos.hashKey, m, v, depth, ply, LowerBound);
                if (!isTactical(m) && !inCheck) {
                    updateKillers(searcher, ply, m);
                    updateHistory(searcher, us, m, plies);
                }
                return v;
            }
            alpha = v;
            bound = ExactBound;
            if (isPv) extendPv(searcher, ply, m, v);
        }
    }

    // 10. The node's result into the table; no legal move is mate or stalemate.
    if (movesSearched >= 1) {
        // Move 0 (zero-window node, or alpha never rose) keeps the stored move.
        storeEntry(pos.hashKey, searcher.pvLines[ply].pairs[0].move, alpha, depth, ply, bound);
        return alpha;
    }
    clearPv(searcher, ply);
    return inCheck ? ply - MateScore : DrawScore;
}
