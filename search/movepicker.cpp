// Staged move picker: hash move, good captures, killers, quiets by history,
// losing captures; in check the hash move and then the scored evasions.
// Generation is lazy so that an early cutoff never pays for the quiet moves.
#include "search/movepicker.h"

#include "board/legality.h"
#include "board/movegen.h"
#include "board/see.h"
#include "search/searcher.h"

namespace {

enum PickerStep : i32 {
    StepDone = 0,
    StepHashMove = 1,
    StepGenerateCaptures = 2,
    StepGoodCaptures = 3,
    StepKiller1 = 4,
    StepKiller2 = 5,
    StepGenerateQuiets = 6,
    StepQuiets = 7,
    StepLosingCaptures = 8,
    StepEvasionHashMove = 9,
    StepGenerateEvasions = 10,
    StepEvasions = 11,
};

constexpr i32 QuietBaseScore = 4000;
constexpr u32 LastListIndex = MoveListCapacity - 1;

inline bool isCaptureOrQueening(Move m) { return moveCaptured(m) != Empty || movePromotion(m) == Queen; }

// Quiet moves by history; the base keeps them apart from the unscored
// (losing-capture) and under-promotion ranges.
inline i32 quietScore(const Searcher& searcher, Move m) {
    return searcher.historyScores[searcher.position.sideToMove][movePiece(m)][moveTo(m)] + QuietBaseScore;
}

// The stored move, when it can be played here. Otherwise it is forgotten so
// that the later steps need not skip it.
inline bool takeHashMove(MovePicker& p, const Position& pos, Move& move, i32& score) {
    if (p.hashMove != 0 && isPseudoLegal(pos, p.hashMove)) {
        move = p.hashMove;
        score = HashMoveScore;
        return true;
    }
    p.hashMove = 0;
    return false;
}

// A killer, unless it is empty, the hash move already tried, or not playable here.
inline bool takeKiller(const MovePicker& p, const Position& pos, Move killer, i32 killerScore, Move& move,
                       i32& score) {
    if (killer == 0 || killer == p.hashMove || !isPseudoLegal(pos, killer)) return false;
    move = killer;
    score = killerScore;
    return true;
}

// Next entry of list[cursor..count) that was not tried in an earlier step.
// Killers are 0 in check, where no killer step runs.
inline bool takeFromList(MovePicker& p, Move& move, i32& score) {
    while (p.cursor < p.count) {
        const MoveEntry& entry = p.list[p.cursor++];
        Move m = entry.move;
        if (m == p.hashMove || m == p.killer1 || m == p.killer2) continue;
        move = m;
        score = entry.score;
        return true;
    }
    return false;
}

// The postponed losing captures are read from the back of the list down to
// (not including) badCursor.
inline void beginLosingCaptures(MovePicker& p) {
    p.step = StepLosingCaptures;
    p.cursor = LastListIndex;
    p.count = p.badCursor;
}

}  // namespace

void sortByScore(MoveEntry* list, int count) {
    for (int i = 1; i < count; ++i) {
        MoveEntry item = list[i];
        int j = i;
        while (j > 0 && list[j - 1].score < item.score) {
            list[j] = list[j - 1];
            --j;
        }
        list[j] = item;
    }
}


void scoreAndSort(const Searcher& searcher, MoveEntry* list, int count) {
    for (int i = 0; i < count; ++i) {
        Move m = list[i].move;
        if (isCaptureOrQueening(m))
            list[i].score = captureScore(m);
        else if (movePromotion(m) != Empty)
            list[i].score = -1;
        else
            list[i].score = quietScore(searcher, m);
    }
    sortByScore(list, count);
}

void startPicker(Searcher& searcher, int ply, Move hashMove, bool inCheck) {
    MovePicker& picker = searcher.pickers[ply];
    picker.step = inCheck ? StepEvasionHashMove : StepHashMove;
    picker.ply = ply;
    picker.hashMove = hashMove;
    picker.cursor = 0;
    picker.badCursor = LastListIndex;
    picker.count = 0;
    picker.killer1 = 0;
    picker.killer2 = 0;
}

bool nextMove(Searcher& searcher, int ply, Move& move, i32& score) {
    MovePicker& p = searcher.pickers[ply];
    const Position& pos = searcher.position;
    for (;;) {
        switch (p.step) {
        case StepHashMove:
            p.step = StepGenerateCaptures;
            if (takeHashMove(p, pos, move, score)) return true;
            break;

        case StepGenerateCaptures: {
            p.badCursor = LastListIndex;
            p.cursor = 0;
            p.count = u32(generateCaptures(pos, p.list));
            if (p.count == 0) {
                p.step = StepKiller1;
                break;
            }
            for (u32 i = 0; i < p.count; ++i) {
                Move m = p.list[i].move;
                p.list[i].score = isCaptureOrQueening(m) ? captureScore(m) : QuietBaseScore;
            }
            sortByScore(p.list, int(p.count));
            p.step = StepGoodCaptures;
            break;
        }

        case StepGoodCaptures:
            while (p.cursor < p.count) {
                MoveEntry entry = p.list[p.cursor++];
                Move m = entry.move;
                // Only a capture by a more valuable piece can lose material;
                // losing ones wait at the back of the list. The back slot must
                // lie beyond the captures still to be read.
                if (MaterialValue[moveCaptured(m)] < MaterialValue[movePiece(m)] && p.badCursor >= p.count &&
                    see(pos, m) < 0) {
                    p.list[p.badCursor--] = entry;
                    continue;
                }
                if (m == p.hashMove) continue;
                move = m;
                score = entry.score;
                return true;
            }
            p.step = StepKiller1;
            break;

        case StepKiller1:
            p.killer1 = searcher.killers[ply][0];
            p.killer2 = searcher.killers[ply][1];
            p.step = StepKiller2;
            if (takeKiller(p, pos, p.killer1, Killer1Score, move, score)) return true;
            break;

        case StepKiller2:
            p.step = StepGenerateQuiets;
            if (takeKiller(p, pos, p.killer2, Killer2Score, move, score)) return true;
            break;

        case StepGenerateQuiets: {
            u32 n = u32(generateQuiets(pos, p.list + p.count));
            // Quiet moves must not run into the postponed captures.
            if (p.count + n > p.badCursor + 1) n = p.badCursor + 1 - p.count;
            if (n == 0) {
                beginLosingCaptures(p);
                break;
            }
            MoveEntry* quiets = p.list + p.count;
            for (u32 i = 0; i < n; ++i) quiets[i].score = quietScore(searcher, quiets[i].move);
            sortByScore(quiets, int(n));
            p.count += n;
            p.step = StepQuiets;
            break;
        }

        case StepQuiets:
            if (takeFromList(p, move, score)) return true;
            beginLosingCaptures(p);
            break;

        case StepLosingCaptures:
            while (p.cursor > p.count) {
                const MoveEntry& entry = p.list[p.cursor--];
                if (entry.move == p.hashMove) continue;
                move = entry.move;
                score = entry.score;
                return true;
            }
            p.step = StepDone;
            break;

        case StepEvasionHashMove:
            p.step = StepGenerateEvasions;
            if (takeHashMove(p, pos, move, score)) return true;
            break;

        case StepGenerateEvasions: {
            p.count = u32(generateEvasions(pos, p.list));
            if (p.count == 0) {
                p.step = StepDone;
                break;
            }
            const Move k1 = searcher.killers[ply][0];
            const Move k2 = searcher.killers[ply][1];
            for (u32 i = 0; i < p.count; ++i) {
                Move m = p.list[i].move;
                if (isCaptureOrQueening(m))
                    p.list[i].score = captureScore(m);
                else if (m == k1)
                    p.list[i].score = Killer1Score;
                else if (m == k2)
                    p.list[i].score = Killer2Score;
                else
                    p.list[i].score = quietScore(searcher, m);
            }
            sortByScore(p.list, int(p.count));
            p.cursor = 1;
            p.step = StepEvasions;
            if (p.list[0].move != p.hashMove) {
                move = p.list[0].move;
                score = p.list[0].score;
                return true;
            }
            break;
        }

        case StepEvasions:
            if (takeFromList(p, move, score)) return true;
            p.step = StepDone;
            break;

        default:
            p.step = StepDone;
            return false;
        }
    }
}

void updateKillers(Searcher& searcher, int ply, Move m) {
    Move* k = searcher.killers[ply];
    if (k[0] != m) {
        k[1] = k[0];
        k[0] = m;
    }
}

void updateHistory(Searcher& searcher, int side, Move m, int plies) {
    i32& counter = searcher.historyScores[side][movePiece(m)][moveTo(m)];
    i32 n = counter + plies * plies;
    if (n <= 9999) counter = n;
}
