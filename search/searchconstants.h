// The search's numbers in one place. Depths are quarter plies (OnePly = 4),
// margins and window widths centipawns, times microseconds.
#pragma once
#include "board/move.h"
#include "board/types.h"

// A child whose remaining depth is below one ply gets the quiescence search.
constexpr int QuiescenceDepth = OnePly - 1;
// Check, seventh-rank pawn and single-reply extension.
constexpr int Extension = OnePly;

// The lazy evaluation returns the material balance when it lies this far
// outside the window: one minor piece less a pawn's worth of slack.
constexpr int LazyMargin = 324;

// Razoring, the static null move and futility pruning: only below four plies.
constexpr int ShallowDepth = 4 * OnePly - 1;
// Indexed by remaining plies; only 1..3 are reachable by the rules above.
constexpr int FutilityMargin[8] = {0, 100, 200, 300, 975, 975, 975, 975};
constexpr int RazorMargin[8] = {0, 200, 400, 600, 975, 975, 975, 975};
// Razoring and the static null move need a beta that is no mate score.
constexpr int PruningBetaLimit = MateThreshold - 1;

// Null move: from two plies on, reduced by two plies (three above six plies).
constexpr int NullMoveMinDepth = 2 * OnePly;
constexpr int NullMoveDeepAbove = 6 * OnePly - 1;
constexpr int NullMoveReduction = 2 * OnePly;
constexpr int NullMoveDeepReduction = 3 * OnePly;

// Internal iterative deepening: PV nodes above four plies without a hash
// move search two plies shallower first.
constexpr int IidMinDepth = 4 * OnePly + 1;
constexpr int IidReduction = 2 * OnePly;

// Late-move reduction: from the fifth move of a node of at least three plies,
// a zero-window probe two plies shallower.
constexpr int LmrMinMoves = 4;
constexpr int LmrMinDepth = 3 * OnePly;
constexpr int LmrReduction = 2 * OnePly;

// Aspiration windows: +-30 around the previous score from the sixth
// iteration; each failure widens the failing side by delta and doubles
// delta, and a side whose doubled delta would pass 640 opens completely.
constexpr int AspirationFromIteration = 6;
constexpr int AspirationDelta = 30;
constexpr int AspirationMaxDelta = 640;
constexpr int AspirationOpenDelta = AspirationMaxDelta + 1;

// After this long a search also reports its current move and each new depth.
constexpr double VerboseAfterMicros = 2000000.0;

// A pawn arriving on rank 2 or rank 7 (for the mover, its seventh rank).
inline bool pawnToSeventh(Move m) {
    if (movePiece(m) != Pawn) return false;
    const int r = rankOf(moveTo(m));
    return r == 1 || r == 6;
}
