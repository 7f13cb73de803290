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
#include "search/engine.h"
#include "search/movepicker.h"
#include "search/strength.h"
#include "search/tt.h"
#include "search/timecontrol.h"

namespace {

// Indexed by remaining plies; only 1..3 are reachable by the rules below.
constexpr int FutilityMargin[8] = {0, 100, 200, 300, 975, 975, 975, 975};
constexpr int RazorMargin[8] = {0, 200, 400, 600, 975, 975, 975, 975};
// Razoring and the static null move need a beta that is no mate score.
constexpr int PruningBetaLimit = MateThreshold - 1;

// Pawns of the side to move standing on their seventh rank.
inline bool pawnOnSeventh(const Position& pos) {
    int us = pos.sideToMove;
    return (pos.pieces[us][Pawn] & (us == White ? Rank7 : Rank2)) != 0;
}

// A pawn arriving on rank 2 or rank 7 (for the mover, its seventh rank).
inline bool pawnToSeventh(Move m) {
    if (movePiece(m) != Pawn) return false;
    int r = rankOf(moveTo(m));
    return r == 1 || r == 6;
}

// The child's search at newDepth: quiescence below one ply.
inline int childSearch(Engine& e, int alpha, int beta, int newDepth, int ply, bool pv) {
    if (newDepth <= 3) return quiescence(e, alpha, beta, 0, ply + 1, pv);
    return search(e, alpha, beta, newDepth, ply + 1, true);
}

}  // namespace

void clearPv(Engine& engine, int ply) {
    PvLine& pv = engine.pvLines[ply];
    pv.length = 0;
    pv.pairs[0].move = NoMove;
}

bool nodeIsDrawnOrStopped(Engine& engine, int ply) {
    Position& pos = engine.position;
    clearPv(engine, ply);

    if (engine.stopCode != StopNone) return true;
    if (!pollSearch(engine)) return true;
    if (ply > 126) return true;

    // Bare kings, or one minor piece with no pawns anywhere.
    if ((pos.pieces[White][Pawn] | pos.pieces[Black][Pawn]) == 0 && pos.material[White] + pos.material[Black] <= 325)
        return true;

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

void extendPv(Engine& engine, int ply, Move m, int v) {
    PvLine& line = engine.pvLines[ply];
    const PvLine& child = engine.pvLines[ply + 1];
    int childLength = child.length;
    if (childLength > PvMaxLength - 1) childLength = PvMaxLength - 1;
    line.pairs[0].move = m;
    line.pairs[0].score = v;
    for (int i = 0; i < childLength; ++i) line.pairs[i + 1] = child.pairs[i];
    line.length = childLength + 1;
}

int search(Engine& engine, int alpha, int beta, int depth, int ply, bool nullAllowed) {
    Position& pos = engine.position;
    if (nodeIsDrawnOrStopped(engine, ply)) return DrawScore;

    if (ply > engine.selDepth) engine.selDepth = ply;

    // Mate-distance pruning: no line from here can beat a mate already found
    // nearer the root.
    if (alpha < ply - MateScore) alpha = ply - MateScore;
    if (beta > MateScore - ply) beta = MateScore - ply;
    if (alpha >= beta) return alpha;

    Move hashMove = NoMove;
    if (HashEntry* entry = probeTable(pos.hashKey)) {
        hashMove = entry->move;
        int score;
        if (tableCutoff(*entry, depth, ply, alpha, beta, score)) return score;
    }

    HistoryEntry& node = pos.history[pos.historyCount];
    const bool inCheck = node.inCheck != 0;
    const u8 nodeZeroWindow = node.zeroWindow;
    const bool isPv = nodeZeroWindow == 0;
    const int plies = depth / 4;
    const int us = pos.sideToMove;

    bool evalKnown = false;
    int eval = 0;

    if (!inCheck && !isPv) {
        // Razoring: far below beta at low depth, trust a quiescence probe.
        if (depth <= 15 && hashMove == NoMove && pos.phase[us] != 0 && beta >= -PruningBetaLimit && beta <= PruningBetaLimit &&
            !pawnOnSeventh(pos)) {
            eval = lazyEvaluate(engine, alpha, beta);
            evalKnown = true;
            if (eval + RazorMargin[plies] < beta) {
                int t = beta - RazorMargin[plies];
                int v = quiescence(engine, t - 1, t, 0, ply + 1, false);
                if (v < t) return v;
            }
        }

        // Static null move: far above beta at low depth.
        if (depth <= 15 && nullAllowed && pos.phase[us] != 0 && beta >= -PruningBetaLimit && beta <= PruningBetaLimit &&
            !pawnOnSeventh(pos)) {
            if (!evalKnown) {
                eval = lazyEvaluate(engine, alpha, beta);
                evalKnown = true;
            }
            int v = eval - FutilityMargin[plies];
            if (v >= beta) return v;
        }

        // Null move: pass, and if the opponent still cannot reach beta with a
        // reduced search, the node fails high.
        if (nullAllowed && pos.phase[us] != 0 && depth >= 8) {
            int r = depth > 23 ? 12 : 8;
            int nullDepth = depth - r - 4;
            makeNullMove(pos);
            if (nullDepth > 3) prefetchTable(pos.hashKey);
            HistoryEntry& child = pos.history[pos.historyCount];
            child.inCheck = 0;
            child.zeroWindow = 1;
            int v = nullDepth <= 3 ? -quiescence(engine, -beta, -beta + 1, 0, ply + 1, false)
                                   : -search(engine, -beta, -beta + 1, nullDepth, ply + 1, false);
            unmakeNullMove(pos);
            if (engine.stopCode != StopNone) return DrawScore;
            if (v >= beta) {
                storeEntry(pos.hashKey, NoMove, v, depth, ply, LowerBound);
                return v;
            }
        }
    }

    // Internal iterative deepening: a PV node without a hash move first
    // searches two plies shallower to find one.
    if (!inCheck && isPv && depth >= 17 && hashMove == NoMove && nullAllowed) {
        u8 savedInCheck = node.inCheck;
        u8 savedZeroWindow = node.zeroWindow;
        search(engine, alpha, beta, depth - 8, ply, true);
        HistoryEntry& again = pos.history[pos.historyCount];
        again.inCheck = savedInCheck;
        again.zeroWindow = savedZeroWindow;
        HashEntry* entry = probeTable(pos.hashKey);
        hashMove = entry ? entry->move : NoMove;
        // The shallow search left its line here; this node builds its own.
        clearPv(engine, ply);
    }

    if (engine.stopCode != StopNone) return DrawScore;

    bool futile = false;
    int futilityValue = 0;
    if (!inCheck && !isPv && depth <= 15 && pos.stage <= 1) {
        if (!evalKnown) {
            eval = lazyEvaluate(engine, alpha, beta);
            evalKnown = true;
        }
        futilityValue = eval + FutilityMargin[plies];
        futile = futilityValue <= alpha;
    }

    startPicker(engine, ply, hashMove, inCheck);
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
    while (nextMove(engine, ply, m, s)) {
        if (strengthLimited && movesSearched >= 1 && skipped <= 1 && skipForStrength(pos.hashKey, depth)) {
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
        ++engine.nodes;
        HistoryEntry& child = pos.history[pos.historyCount];
        const bool givesCheck = ordinary ? ordinaryMoveGivesCheck(checks, m) : sideToMoveInCheck(pos);
        child.inCheck = givesCheck ? 1 : 0;

        const int ext = (givesCheck || pawnToSeventh(m)) ? 4 : 0;
        const int newDepth = depth - 4 + ext;
        // The child probes the table first thing (quiescence never does).
        if (newDepth > 3) prefetchTable(pos.hashKey);

        if (futile && ext == 0 && movesSearched >= 1 && !isTactical(m) && futilityValue <= alpha) {
            ++movesSearched;
            unmakeMove(pos, m);
            continue;
        }

        int v;
        if (movesSearched == 0) {
            child.zeroWindow = nodeZeroWindow;
            v = -childSearch(engine, -beta, -alpha, newDepth, ply, isPv);
        } else {
            if (movesSearched >= 4 && depth >= 12 && ext == 0 && !inCheck && !isTactical(m) && s != Killer1Score &&
                s != Killer2Score) {
                child.zeroWindow = 1;
                v = -search(engine, -alpha - 1, -alpha, depth - 8, ply + 1, true);
            } else {
                v = alpha + 1;
            }
            if (v > alpha) {
                child.zeroWindow = 1;
                v = -childSearch(engine, -alpha - 1, -alpha, newDepth, ply, false);
                if (v > alpha && v < beta) {
                    child.zeroWindow = 0;
                    v = -childSearch(engine, -beta, -alpha, newDepth, ply, true);
                }
            }
        }

        ++movesSearched;
        unmakeMove(pos, m);
        if (engine.stopCode != StopNone) return DrawScore;

        if (v > alpha) {
            if (v >= beta) {
                storeEntry(pos.hashKey, m, v, depth, ply, LowerBound);
                if (!isTactical(m) && !inCheck) {
                    updateKillers(engine, ply, m);
                    updateHistory(engine, us, m, plies);
                }
                return v;
            }
            alpha = v;
            bound = ExactBound;
            if (isPv) extendPv(engine, ply, m, v);
        }
    }

    if (movesSearched >= 1) {
        // Move 0 (zero-window node, or alpha never rose) keeps the stored move.
        storeEntry(pos.hashKey, engine.pvLines[ply].pairs[0].move, alpha, depth, ply, bound);
        return alpha;
    }
    clearPv(engine, ply);
    return inCheck ? ply - MateScore : DrawScore;
}
