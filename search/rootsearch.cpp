// The root: the book move handed in, quiescence pre-ordering of the root moves, iterative
// deepening with aspiration windows and MultiPV, the time rules between
// iterations, and the end of the search (the answer is worked out exactly
// once, for the caller to act on).
#include "search/rootsearch.h"

#include <cstring>
#include <utility>

#include "board/legality.h"
#include "board/makemove.h"
#include "board/movetext.h"
#include "board/movegen.h"
#include "search/searcher.h"
#include "search/movepicker.h"
#include "search/pvextension.h"
#include "search/search.h"
#include "search/searchconstants.h"
#include "search/syzygy.h"
#include "search/threads.h"
#include "search/timecontrol.h"
#include "search/tt.h"

AspirationWindow AspirationWindow::around(int iteration, int previousScore) {
    if (iteration < AspirationFromIteration) return {-Infinity, Infinity, InitialDelta};
    int low = previousScore - InitialDelta;
    int high = previousScore + InitialDelta;
    if (low < -Infinity) low = -Infinity;
    if (high > Infinity) high = Infinity;
    return {low, high, InitialDelta};
}

void AspirationWindow::failLow() {
    if (2 * delta > AspirationMaxDelta)
        low = -Infinity;
    else
        low = low - delta < -Infinity ? -Infinity : low - delta;
    delta *= 2;
}

void AspirationWindow::failHigh() {
    if (2 * delta > AspirationMaxDelta)
        high = Infinity;
    else
        high = high + delta > Infinity ? Infinity : high + delta;
    delta *= 2;
}

void AspirationWindow::open() {
    low = -Infinity;
    high = Infinity;
    delta = AspirationOpenDelta;
}

namespace {

bool isLegal(Position& pos, Move m) {
    makeMove(pos, m);
    bool legal = !moverLeftInCheck(pos);
    unmakeMove(pos, m);
    return legal;
}

void clearLine(PvLine& line) {
    line.length = 0;
    line.pairs[0].move = NoMove;
}

void copyLine(PvLine& to, const PvLine& from) {
    int n = from.length > PvMaxLength ? PvMaxLength : from.length;
    to.length = n;
    for (int i = 0; i < n; ++i) to.pairs[i] = from.pairs[i];
    if (n == 0) to.pairs[0].move = NoMove;
}

// go searchmoves: only the listed root moves are searched.
bool allowedAtRoot(const SearchLimits& limits, Move m) {
    if (limits.rootMoveCount <= 0) return true;
    for (int i = 0; i < limits.rootMoveCount && i < MaxRootMoves; ++i)
        if (limits.rootMoves[i] == m) return true;
    return false;
}

bool isExcluded(const Searcher& e, Move m) {
    for (int i = 0; i < e.excludedCount; ++i)
        if (e.excludedMoves[i] == m) return true;
    return false;
}

// Writes the moves of the previous lines into the table as move hints, so
// that every node along them finds its PV move first.
void hintPreviousLines(Searcher& e, int numPv) {
    Position& pos = e.position;
    Move made[PvCapacity];
    for (int j = 0; j < numPv; ++j) {
        const PvRecord& record = e.pvRecords[j];
        int n = record.line.length < record.depth ? record.line.length : record.depth;
        if (n > PvMaxLength) n = PvMaxLength;
        int madeCount = 0;
        for (int i = 0; i < n; ++i) {
            Move m = record.line.pairs[i].move;
            if (m == NoMove || !isPseudoLegal(pos, m)) break;
            u64 key = pos.hashKey;
            makeMove(pos, m);
            made[madeCount++] = m;
            if (moverLeftInCheck(pos)) break;
            storeMoveHint(key, m);
        }
        while (madeCount > 0) unmakeMove(pos, made[--madeCount]);
    }
}

void sortRecords(Searcher& e, int numPv) {
    for (int i = 0; i < numPv; ++i) {
        for (int j = i + 1; j < numPv; ++j) {
            const PvRecord& a = e.pvRecords[i];
            const PvRecord& b = e.pvRecords[j];
            if (b.depth > a.depth || (b.depth == a.depth && b.line.pairs[0].score > a.line.pairs[0].score))
                std::swap(e.pvRecords[i], e.pvRecords[j]);
        }
    }
}

// Shown lines shorter than their iteration's depth (cut by a table hit or a
// cut-off below the root) are lengthened from the table; the records keep
// the lines as searched.
void reportLines(Searcher& e, int numPv, int bound, double elapsed) {
    PvLine shown;
    if (numPv == 1) {
        const PvRecord& r = e.pvRecords[0];
        if (r.line.length == 0) return;
        extendLineFromTable(e.position, r.line, r.depth, shown);
        e.listener->onPvLine(r.depth, shown, searchNodes(e), e.selDepth, bound, elapsed);
        return;
    }
    for (int j = 0; j < numPv; ++j) {
        const PvRecord& r = e.pvRecords[j];
        if (r.line.length == 0) continue;
        extendLineFromTable(e.position, r.line, r.depth, shown);
        e.listener->onMultiPvLine(j + 1, r.depth, shown, searchNodes(e), e.selDepth, bound, elapsed);
    }
}

// The previous best move goes to the front; the rest keep their order.
void moveToFront(MovePicker& root, Move best) {
    if (best == NoMove || root.count < 2) return;
    u32 index = 0;
    while (index < root.count && root.list[index].move != best) ++index;
    if (index == 0 || index >= root.count) return;
    MoveEntry entry = root.list[index];
    for (u32 i = index; i > 0; --i) root.list[i] = root.list[i - 1];
    root.list[0] = entry;
}

// The root move list in pickers[0], pre-ordered by a quiescence score;
// illegal moves dropped. Returns their count.
int orderRootMoves(Searcher& e, bool rootInCheck) {
    Position& pos = e.position;
    MovePicker& root = e.pickers[0];
    int generated = generateMoves(pos, root.list, rootInCheck);
    int kept = 0;
    for (int i = 0; i < generated; ++i) {
        Move m = root.list[i].move;
        if (!allowedAtRoot(e.limits, m)) continue;
        makeMove(pos, m);
        if (!moverLeftInCheck(pos)) {
            HistoryEntry& child = pos.history[pos.historyCount];
            child.inCheck = sideToMoveInCheck(pos) ? 1 : 0;
            child.zeroWindow = 0;
            int score = -quiescence(e, -MateScore, MateScore, -1, 1, true);
            root.list[kept].move = m;
            root.list[kept].score = score;
            ++kept;
        }
        unmakeMove(pos, m);
    }
    sortByScore(root.list, kept);
    // In the tablebases: only the moves that keep the best result.
    kept = rankRootMovesByTablebase(e, root.list, kept);
    root.count = u32(kept);
    root.cursor = 0;
    return kept;
}

// Which iterations a helper leaves out, so that the threads spread over
// neighbouring depths rather than all searching the same one: helper i
// (counted from 1) skips depth d when ((d + phase) / size) is odd, with size
// and phase from entry (i - 1) % 20.
constexpr int SkipSize[20] = {1, 1, 2, 2, 2, 2, 3, 3, 3, 3, 3, 3, 4, 4, 4, 4, 4, 4, 4, 4};
constexpr int SkipPhase[20] = {0, 1, 0, 1, 2, 3, 0, 1, 2, 3, 4, 5, 0, 1, 2, 3, 4, 5, 6, 7};

bool helperSkips(int helperIndex, int depth) {
    const int i = (helperIndex - 1) % 20;
    return ((depth + SkipPhase[i]) / SkipSize[i]) % 2 != 0;
}

// How the iterations ended.
struct Iterations {
    Move best = NoMove;
    int endIteration = 1;        // iteration in which the search ended
    bool ranOutOfWork = false;   // iteration limit reached, nothing was stopped
};

// One attempt of line k: searches every root move not excluded with the
// window (low, high); returns the score (fail-hard).
int searchRootAttempt(Searcher& e, int d, int low, int high, int legalCount, bool rootInCheck) {
    Position& pos = e.position;
    MovePicker& root = e.pickers[0];
    PvLine& rootLine = e.pvLines[0];

    e.rootOutcome = 0;
    HistoryEntry& rootNode = pos.history[pos.historyCount];
    rootNode.inCheck = rootInCheck ? 1 : 0;
    rootNode.zeroWindow = 0;
    int alpha = low;
    const int beta = high;
    int bound = UpperBound;
    int movesSearched = 0;

    for (u32 i = 0; i < root.count; ++i) {
        const Move m = root.list[i].move;
        if (e.limits.multiPv > 1 && isExcluded(e, m)) continue;
        makeMove(pos, m);
        ++e.nodes;
        if (e.verbose) e.listener->onCurrentMove(m, movesSearched + 1);
        HistoryEntry& child = pos.history[pos.historyCount];
        const bool givesCheck = sideToMoveInCheck(pos);
        child.inCheck = givesCheck ? 1 : 0;
        const int ext = (givesCheck || pawnToSeventh(m) || legalCount == 1) ? Extension : 0;
        const int newDepth = OnePly * d - OnePly + ext;

        int v;
        if (movesSearched == 0) {
            child.zeroWindow = 0;
            v = newDepth <= QuiescenceDepth ? -quiescence(e, -beta, -alpha, 0, 1, true)
                                            : -search(e, -beta, -alpha, newDepth, 1, true);
        } else {
            child.zeroWindow = 1;
            v = newDepth <= QuiescenceDepth ? -quiescence(e, -alpha - 1, -alpha, 0, 1, false)
                                            : -search(e, -alpha - 1, -alpha, newDepth, 1, true);
            if (v > alpha && v < beta) {
                child.zeroWindow = 0;
                v = newDepth <= QuiescenceDepth ? -quiescence(e, -beta, -alpha, 0, 1, true)
                                                : -search(e, -beta, -alpha, newDepth, 1, true);
            }
        }
        unmakeMove(pos, m);
        if (e.stopCode != StopNone) return 0;
        ++movesSearched;

        if (v > alpha) {
            extendPv(e, 0, m, v);
            if (v >= beta) {
                storeEntry(pos.hashKey, m, v, OnePly * d, 0, LowerBound);
                if (!isTactical(m) && !rootInCheck) {
                    updateKillers(e, 0, m);
                    updateHistory(e, pos.sideToMove, m, d);
                }
                return v;
            }
            alpha = v;
            bound = ExactBound;
        }
    }

    if (movesSearched == 0) {
        e.rootOutcome = 2;
        clearLine(rootLine);
        return rootInCheck ? -MateScore : DrawScore;
    }
    if (movesSearched == 1) e.rootOutcome = 1;
    storeEntry(pos.hashKey, rootLine.pairs[0].move, alpha, OnePly * d, 0, bound);
    return alpha;
}

// Iterative deepening, for the main search (helperIndex 0) and for a helper
// thread (1..63), which skips the iterations its place leaves to others and
// neither reports, hints the previous lines nor applies the time rules.
Iterations deepen(Searcher& e, int legalCount, bool rootInCheck, int helperIndex = 0) {
    Iterations result;
    const bool main = helperIndex == 0;

    // Set-up.
    e.nodes = 0;
    std::memset(e.historyScores, 0, sizeof e.historyScores);
    std::memset(e.killers, 0, sizeof e.killers);
    e.pollCounter = 0;
    int limit = e.limits.timeMode == DepthMode ? e.limits.depthLimit : e.limits.maxDepth;
    if (limit > MaxIterations) limit = MaxIterations;
    computeTimeLimit(e);
    e.searchCount += 1;
    e.verbose = 0;
    clearLine(e.pvLines[0]);
    e.ponderMove = NoMove;
    e.selDepth = 0;

    // MultiPV counts the moves that may be searched.
    int searchable = legalCount;
    if (e.limits.rootMoveCount > 0 && e.limits.rootMoveCount < searchable) searchable = e.limits.rootMoveCount;
    int numPv = e.limits.multiPv < searchable ? e.limits.multiPv : searchable;
    if (numPv > MaxMultiPv) numPv = MaxMultiPv;
    if (numPv < 1) numPv = 1;
    if (e.limits.timeMode == ClockMode) numPv = 1;
    for (int j = 0; j < numPv; ++j) std::memset(&e.pvRecords[j], 0, sizeof e.pvRecords[j]);

    MovePicker& root = e.pickers[0];
    orderRootMoves(e, rootInCheck);

    e.nodes = 0;
    int d = 1;
    if (limit <= 0) {
        if (e.stopCode == StopNone) e.stopCode = StopRequested;
        result.ranOutOfWork = true;
    } else {
        PvLine& rootLine = e.pvLines[0];
        double elapsed = 0;
        u64 mark = e.startTime;
        int rootScore = 0;  // last exact root score, for the time rules
        for (;;) {
            if (!main && helperSkips(helperIndex, d)) {
                if (++d > limit) {
                    e.stopCode = StopRequested;
                    result.ranOutOfWork = true;
                    break;
                }
                continue;
            }
            e.excludedCount = 0;
            for (int j = 0; j < numPv; ++j) e.pvRecords[j].prevScore = e.pvRecords[j].score;

            for (int k = 0; k < numPv; ++k) {
                AspirationWindow window = AspirationWindow::around(d, e.pvRecords[k].prevScore);
                for (;;) {
                    clearLine(rootLine);
                    if (e.verbose) e.listener->onDepth(d);
                    if (main) hintPreviousLines(e, numPv);
                    int v = searchRootAttempt(e, d, window.low, window.high, legalCount, rootInCheck);

                    u64 now = wallClockMicros();
                    elapsed += double(now - mark);
                    mark = now;
                    PvRecord& record = e.pvRecords[k];
                    if (e.stopCode != StopNone) {
                        if (rootLine.length > 0) {
                            copyLine(record.line, rootLine);
                            record.depth = d;
                        }
                        break;
                    }
                    if (main && elapsed > VerboseAfterMicros) e.verbose = 1;
                    bool repeat = true;
                    int bound = ExactBound;
                    if (v <= window.low) {
                        window.failLow();
                        bound = UpperBound;
                    } else if (v >= window.high) {
                        window.failHigh();
                        bound = LowerBound;
                    } else {
                        record.score = v;
                        rootScore = v;
                        repeat = false;
                    }
                    if (v >= MateThreshold || v <= -MateThreshold) window.open();
                    if (rootLine.length > 0) {
                        copyLine(record.line, rootLine);
                        record.depth = d;
                    }
                    if (!repeat) break;
                    if (main && (e.verbose || e.suiteMode)) reportLines(e, numPv, bound, elapsed);
                }

                // Line finished.
                if (main && rootLine.length > 0) {
                    if (numPv == 1) {
                        reportLines(e, 1, ExactBound, elapsed);
                    } else {
                        sortRecords(e, numPv);
                        if (k == numPv - 1 || e.verbose) reportLines(e, numPv, ExactBound, elapsed);
                    }
                }
                if (e.stopCode != StopNone || k == numPv - 1) break;
                Move first = rootLine.pairs[0].move;
                if (first != NoMove && e.excludedCount < MaxMultiPv) e.excludedMoves[e.excludedCount++] = first;
            }

            // Iteration end.
            if (e.limits.timeMode == ClockMode && !e.pondering && e.stopCode == StopNone)
                iterationEndRules(e, d, e.rootOutcome, rootScore, elapsed);
            const PvLine& bestLine = e.pvRecords[0].line;
            if (bestLine.length > 0) {
                result.best = bestLine.pairs[0].move;
                e.ponderMove = bestLine.length > 1 ? bestLine.pairs[1].move : NoMove;
                moveToFront(root, result.best);
            }
            if (e.stopCode != StopNone) break;
            // go mate N: a proved mate in N moves or fewer (MateScore - p:
            // mating at ply p, p = 2N - 1) ends the search, unless the GUI
            // runs it (infinite, ponder) until it says stop.
            if (main && e.limits.mateMoves > 0 && !e.pondering && e.limits.timeMode != InfiniteMode &&
                e.pvRecords[0].score >= MateThreshold && MateScore - e.pvRecords[0].score <= 2 * e.limits.mateMoves - 1) {
                e.stopCode = StopRequested;
                result.ranOutOfWork = true;
                break;
            }
            ++d;
            if (d > limit) {
                e.stopCode = StopRequested;
                result.ranOutOfWork = true;
                break;
            }
        }
    }
    result.endIteration = d;

    // Stopped before the first line had a move (or no iteration at all): the
    // pre-ordering's first move is still a legal answer, which a stale move
    // from an earlier position would not be.
    if (result.best == NoMove && root.count > 0) result.best = root.list[0].move;
    return result;
}

SearchResult finish(Searcher& e, Move best, int completedDepth, bool ranOutOfWork) {
    e.completedDepth = completedDepth;
    SearchResult result;
    result.completedDepth = completedDepth;
    result.nodes = searchNodes(e);

    // A search that ended on its own (iteration limit or book) while the GUI
    // still expects it to run (infinite or ponder) waits for the GUI's stop or
    // ponderhit. Its own stop code is set aside meanwhile so that only a
    // command ends the wait. (An infinite search has no time limit, so any
    // other stop there came from a command.)
    const bool held = e.pondering || e.limits.timeMode == InfiniteMode;
    if (held && ranOutOfWork && (e.stopCode == StopNone || e.stopCode == StopRequested)) {
        const int own = e.stopCode;
        e.stopCode = StopNone;
        awaitSearchRelease(e);
        if (e.stopCode == StopNone) e.stopCode = own;
    }

    // The best line so far: the answer of a search that was cut short.
    const PvLine& line = e.pvRecords[0].line;
    const Move lineBest = line.length > 0 ? line.pairs[0].move : NoMove;
    const Move linePonder = line.length > 1 ? line.pairs[1].move : NoMove;

    if (e.stopCode == StopAbort) {
        result.stopCode = StopAbort;
        result.best = lineBest;
        result.ponder = ponderMoveAfter(e.position, lineBest, linePonder);
        return result;
    }
    Move answer = NoMove;    // when it differs from the move played
    Move answerPonder = NoMove;
    bool answerSet = false;
    if (e.pondering) {
        e.pondering = 0;
        if (e.stopCode == StopWhilePondering) {
            // The GUI stopped the ponder search: the opponent did not play
            // the expected move. The line so far answers; nothing is played.
            answer = lineBest;
            answerPonder = linePonder;
            answerSet = true;
            best = NoMove;
            result.takeBackPonderMove = true;
        } else {
            e.stopCode = StopWhilePondering;
            result.takeBackPonderMove = true;
            e.bestMove = best;
            best = NoMove;
        }
    }
    if (best != NoMove) {
        if (e.limits.timeMode != InfiniteMode) result.play = true;
        e.bestMove = best;
    }
    if (!answerSet) {
        answer = e.bestMove;
        answerPonder = e.ponderMove;
    }
    if (answer == NoMove && e.pickers[0].count > 0) {
        // Stopped before the first root move was searched to its end (a tiny
        // node or time budget): the first of the pre-ordered root moves is
        // still a legal answer, where the null move would lose the game.
        answer = e.pickers[0].list[0].move;
        answerPonder = NoMove;
    }
    result.best = answer;
    // A move to ponder on whenever the opponent has one: the line's second
    // move, else the table's, else any legal reply (the line ended at the
    // root move, or the answer came from the book).
    result.ponder = ponderMoveAfter(e.position, answer, answerPonder);
    result.stopCode = e.stopCode;
    return result;
}

}  // namespace

void awaitSearchRelease(Searcher& searcher) {
    // Nobody could ever send the releasing command.
    if (searcher.listener == &searcher.nullListener) return;
    SearchSignals& signals = *searcher.signals;
    std::unique_lock<std::mutex> lock(signals.mutex);
    for (;;) {
        const int stop = signals.stop.load(std::memory_order_relaxed);
        if (stop != StopNone) {
            searcher.stopCode = stop;
            return;
        }
        if (signals.ponderhit.load(std::memory_order_relaxed)) {
            lock.unlock();
            ponderHit(searcher);
            lock.lock();
        }
        if (searcher.stopCode != StopNone) return;
        if (!searcher.pondering && searcher.limits.timeMode != InfiniteMode) return;
        signals.wake.wait(lock);
    }
}

namespace {

SearchResult searchRoot(Searcher& e, Move bookMove) {
    Position& pos = e.position;
    e.startTime = wallClockMicros();
    e.stopCode = StopNone;
    e.activeHelpers = nullptr;

    const bool rootInCheck = sideToMoveInCheck(pos);
    int candidates;
    if (rootInCheck) {
        candidates = generateEvasions(pos, e.rootCandidates);
    } else {
        candidates = generateCaptures(pos, e.rootCandidates);
        candidates += generateQuiets(pos, e.rootCandidates + candidates);
    }
    int legalCount = 0;
    for (int i = 0; i < candidates; ++i)
        if (isLegal(pos, e.rootCandidates[i].move)) ++legalCount;
    if (legalCount == 0) {
        SearchResult none;
        none.noLegalMove = true;
        return none;
    }

    if (bookMove != NoMove && allowedAtRoot(e.limits, bookMove)) {
        for (int i = 0; i < candidates; ++i) {
            if (e.rootCandidates[i].move == bookMove && isLegal(pos, bookMove)) {
                e.nodes = 0;
                // No search, so no second move to ponder on.
                e.ponderMove = NoMove;
                return finish(e, bookMove, 1, true);
            }
        }
    }

    // A new search, a new table age: set before any helper reads it.
    advanceTableAge();
    // Helpers search beside the main thread; a limited strength is defined
    // for one thread.
    e.activeHelpers = nullptr;
    if (e.helpers != nullptr && e.helpers->count() > 0 && !e.strength.limited) {
        e.helpers->start(pos, e.strength, e.limits);
        e.activeHelpers = e.helpers;
    }
    const Iterations iterations = deepen(e, legalCount, rootInCheck);
    // Before the answer (and before any wait for the GUI's release).
    if (e.activeHelpers != nullptr) e.activeHelpers->stop();
    SearchResult result = finish(e, iterations.best, iterations.endIteration - 1, iterations.ranOutOfWork);
    result.score = e.pvRecords[0].score;
    return result;
}

}  // namespace

SearchResult rootSearch(Searcher& searcher, const Position& root, Move bookMove) {
    // The only writer of `searching`, set for the whole call.
    searcher.searching = 1;
    if (&root != &searcher.position) searcher.position = root;
    const SearchResult result = searchRoot(searcher, bookMove);
    searcher.searching = 0;
    return result;
}

void ponderHit(Searcher& searcher) {
    searcher.signals->ponderhit.store(false, std::memory_order_relaxed);
    searcher.pondering = 0;
    // Check the time budget at once, counted from the start of the ponder search.
    searcher.pollCounter = searcher.pollInterval;
    if (searcher.stopCode == StopNone) pollSearch(searcher);
}

void helperSearch(Searcher& e, int helperIndex) {
    Position& pos = e.position;
    e.startTime = wallClockMicros();
    const bool rootInCheck = sideToMoveInCheck(pos);
    const int legalCount = countLegalMoves(pos);
    if (legalCount == 0) return;
    deepen(e, legalCount, rootInCheck, helperIndex);
}
