#include "search/pvextension.h"

#include "board/legality.h"
#include "board/makemove.h"
#include "board/movegen.h"
#include "search/tt.h"

namespace {

// Makes m when it is a legal move of pos (true), else leaves pos as it is.
bool makeIfLegal(Position& pos, Move m) {
    if (m == NoMove || !isPseudoLegal(pos, m)) return false;
    if (pos.historyCount + 1 >= HistoryCapacity || pos.ply + 1 >= HistoryCapacity) return false;
    makeMove(pos, m);
    if (moverLeftInCheck(pos)) {
        unmakeMove(pos, m);
        return false;
    }
    return true;
}

// The position was seen before, since the last irreversible move.
bool repeats(const Position& pos) {
    int first = pos.historyCount - int(pos.fiftyCount);
    if (first < 0) first = 0;
    for (int i = pos.historyCount - 2; i >= first; i -= 2)
        if (pos.history[i].hashKey == pos.hashKey) return true;
    return false;
}

Move tableMove(const Position& pos) {
    HashEntry copy;
    const HashEntry* entry = probeTable(pos.hashKey, copy);
    return entry ? Move(entry->move) : NoMove;
}

}  // namespace

void extendLineFromTable(Position& pos, const PvLine& line, int depth, PvLine& out) {
    int own = line.length > PvMaxLength ? PvMaxLength : line.length;
    if (own < 0) own = 0;
    int limit = depth > PvMaxLength ? PvMaxLength : depth;
    out.length = 0;
    out.pairs[0].move = NoMove;
    Move made[PvCapacity];
    int madeCount = 0;
    bool playable = true;  // the position at the end of out is on the board
    for (int i = 0; i < own; ++i) {
        out.pairs[out.length++] = line.pairs[i];
        if (playable && makeIfLegal(pos, line.pairs[i].move)) made[madeCount++] = line.pairs[i].move;
        else playable = false;
    }
    i32 score = own > 0 ? line.pairs[own - 1].score : 0;
    while (playable && out.length < limit && !repeats(pos)) {
        const Move m = tableMove(pos);
        if (!makeIfLegal(pos, m)) break;
        made[madeCount++] = m;
        score = -score;
        out.pairs[out.length++] = {m, score};
    }
    while (madeCount > 0) unmakeMove(pos, made[--madeCount]);
}

Move ponderMoveAfter(Position& pos, Move best, Move candidate) {
    if (!makeIfLegal(pos, best)) return NoMove;
    Move reply = NoMove;
    if (candidate != NoMove && makeIfLegal(pos, candidate)) {
        unmakeMove(pos, candidate);
        reply = candidate;
    }
    if (reply == NoMove) {
        const Move hinted = tableMove(pos);
        if (makeIfLegal(pos, hinted)) {
            unmakeMove(pos, hinted);
            reply = hinted;
        }
    }
    if (reply == NoMove) {
        MoveEntry list[MoveListCapacity];
        const int count = generateMoves(pos, list, sideToMoveInCheck(pos));
        for (int i = 0; i < count && reply == NoMove; ++i) {
            if (makeIfLegal(pos, list[i].move)) {
                unmakeMove(pos, list[i].move);
                reply = list[i].move;
            }
        }
    }
    unmakeMove(pos, best);
    return reply;
}
