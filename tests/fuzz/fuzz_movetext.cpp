// Move texts against a position, as the protocols hand them over. The first
// line sets the position: a FEN (the start position when it is refused),
// with a leading '*' for Chess960 notation. Every further line is a move
// list when it holds a blank, else one move text. A refused move text must
// leave the board and the game record alone; every accepted one must be a
// legal move, recorded once. At the end every legal move is written in the
// notation in force and read back: it must name the same move, both as
// coordinates and, for castling, as O-O / O-O-O.
#include <algorithm>

#include "board/attacks.h"
#include "board/fen.h"
#include "board/legality.h"
#include "board/makemove.h"
#include "board/movegen.h"
#include "board/movetext.h"
#include "frontend/engine.h"
#include "frontend/game.h"
#include "search/rootsearch.h"
#include "tests/fuzz/fuzz_support.h"

namespace {

Engine* engine = nullptr;
Position* before = nullptr;

void checkRecord(const Engine& e, const char* when) {
    const Position& pos = e.game.position;
    fuzz::checkConsistent(pos, when);
    fuzz::check(e.game.gameMoveCount >= 0 && e.game.gameMoveCount <= GameRecordCapacity, when, "game record count");
    fuzz::check(e.game.bookPly >= 0 && e.game.bookPly <= e.game.gameMoveCount, when, "bookPly");
    fuzz::check(pos.historyCount >= 0 && pos.historyCount <= HistoryCapacity - MaxPly, when, "history room");
    fuzz::check(pos.ply == pos.historyCount, when, "key stack and history differ");
    if (e.game.gameMoveCount > 0 && pos.historyCount > 0)
        fuzz::check(e.game.gameMoves[e.game.gameMoveCount - 1].move == pos.history[pos.historyCount - 1].move, when,
                    "last game move is not the last move made");
}

bool isLegalMove(Position& pos, Move m) {
    MoveEntry list[MoveListCapacity];
    const int count = generateMoves(pos, list, sideToMoveInCheck(pos));
    for (int i = 0; i < count; ++i) {
        if (list[i].move != m) continue;
        makeMove(pos, m);
        const bool legal = !moverLeftInCheck(pos);
        unmakeMove(pos, m);
        return legal;
    }
    return false;
}

// Plays one text; checks what a refusal and an acceptance must leave.
bool playChecked(Engine& e, const char* text, bool list) {
    Position& pos = e.game.position;
    fuzz::snapshot(*before, pos);
    const int recorded = e.game.gameMoveCount;
    const bool played = list ? playMoveList(e.game, text) : playMoveText(e.game, text);
    checkRecord(e, list ? "after playMoveList" : "after playMoveText");
    if (!list) {
        if (!played) {
            fuzz::check(fuzz::samePosition(pos, *before) && e.game.gameMoveCount == recorded, "refused move text changed the game",
                        text);
        } else {
            const Move m = e.game.gameMoves[e.game.gameMoveCount - 1].move;
            // The record may have dropped its oldest entries to make room.
            fuzz::check(e.game.gameMoveCount == recorded + 1 || e.game.gameMoveCount <= recorded, "accepted move not recorded once", text);
            unmakeMove(pos, m);
            fuzz::check(isLegalMove(pos, m), "accepted move is not legal", text);
            makeMove(pos, m);
        }
    }
    return played;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    initAttackTables();
    engine = new Engine();
    before = new Position();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > 16384) return 0;
    const std::string input = fuzz::text(data, size);
    Engine& e = *engine;
    size_t lineEnd = input.find('\n');
    std::string header = input.substr(0, lineEnd);
    e.game.chess960 = 0;
    if (!header.empty() && header[0] == '*') {
        e.game.chess960 = 1;
        header.erase(0, 1);
    }
    if (!readFen(e.game, header.c_str())) setStartPosition(e.game);
    e.game.position.historyCount = 0;
    e.game.position.ply = 0;
    // Only boards that can arise in a game: the readers check moves with the
    // king test, which means nothing with missing or extra kings or with the
    // side not to move in check.
    Position& pos = e.game.position;
    if (popCount(pos.pieces[White][King]) != 1 || popCount(pos.pieces[Black][King]) != 1 || moverLeftInCheck(pos))
        return 0;
    checkRecord(e, "after set-up");

    while (lineEnd != std::string::npos) {
        const size_t start = lineEnd + 1;
        lineEnd = input.find('\n', start);
        const std::string line = input.substr(start, lineEnd == std::string::npos ? std::string::npos : lineEnd - start);
        playChecked(e, line.c_str(), line.find(' ') != std::string::npos);
    }

    // Every legal move written and read back.
    MoveEntry list[MoveListCapacity];
    const int count = generateMoves(pos, list, sideToMoveInCheck(pos));
    Move legal[MoveListCapacity];
    char texts[MoveListCapacity][8];
    int legalCount = 0;
    for (int i = 0; i < count; ++i) {
        const Move m = list[i].move;
        makeMove(pos, m);
        const bool isLegal = !moverLeftInCheck(pos);
        unmakeMove(pos, m);
        if (!isLegal) continue;
        moveToCoordinate(m, castleTextOf(e.game), texts[legalCount]);
        legal[legalCount++] = m;
    }
    for (int i = 0; i < legalCount; ++i) {
        const Move m = legal[i];
        // Standard notation cannot tell a Chess960 castling written as the
        // king's step to g1 (c1) from a king that really steps there: such a
        // text may be read as either of the moves it names.
        auto meant = [&](Move read, const char* t) {
            if (read == m) return true;
            for (int j = 0; j < legalCount; ++j)
                if (legal[j] == read && std::strcmp(texts[j], t) == 0) return true;
            return false;
        };
        const char* castleText = isCastle(m) ? (moveTo(m) > moveFrom(m) ? "O-O" : "O-O-O") : nullptr;
        for (const char* t : {static_cast<const char*>(texts[i]), castleText}) {
            if (t == nullptr) continue;
            fuzz::snapshot(*before, pos);
            fuzz::check(playMoveText(e.game, t), "written move refused", t);
            fuzz::check(t == castleText ? e.game.gameMoves[e.game.gameMoveCount - 1].move == m
                                        : meant(e.game.gameMoves[e.game.gameMoveCount - 1].move, t),
                        "written move read as another", t);
            fuzz::check(takeBackGameMove(e.game), "written move cannot be taken back", t);
            fuzz::check(fuzz::samePosition(pos, *before), "take-back did not restore the board", t);
        }
    }
    return 0;
}
