// The Engine's game: set-up from the start or FEN, and the GUI's moves,
// each checked against the generated moves, played and recorded.
#include "search/gamerecord.h"

#include <cstring>

#include "board/fen.h"
#include "board/legality.h"
#include "board/makemove.h"
#include "board/movetext.h"
#include "book/book.h"
#include "search/engine.h"

void setStartPosition(Engine& engine) {
    setStartPosition(engine.position);
    engine.gameMoveCount = 0;
    engine.bookPly = 0;
    engine.bestMove = 0;
}

bool readFen(Engine& engine, const char* text) {
    if (!readFen(engine.position, text)) return false;
    engine.gameMoveCount = 0;
    engine.bookPly = 0;
    engine.bestMove = 0;
    return true;
}

namespace {

inline bool isBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

// Plays a candidate move when it is one of the moves the generators produce
// for this position and does not leave the mover's king attacked. Records it
// in the game record, making room first in a long game.
bool checkAndPlay(Engine& engine, Move m) {
    Position& pos = engine.position;
    if (!isGeneratedMove(pos, m)) return false;

    makeRoomForGameMove(engine);
    makeMove(pos, m);
    if (moverLeftInCheck(pos)) {
        unmakeMove(pos, m);
        return false;
    }
    const int recorded = engine.gameMoveCount;
    engine.gameMoves[recorded].move = m;
    engine.bookPly = (recorded < engine.bookPly ? recorded : engine.bookPly) + 1;
    engine.gameMoveCount = recorded + 1;
    engine.bestMove = m;
    return true;
}

}  // namespace

void makeRoomForGameMove(Engine& engine) {
    // The newest KeptGameMoves record entries cover every take-back a GUI
    // asks for; the book is long out of play by then.
    constexpr int KeptGameMoves = 256;
    static_assert(KeptGameMoves < GameRecordCapacity);
    makeRoomForHistory(engine.position);
    if (engine.gameMoveCount >= GameRecordCapacity) {
        const int drop = engine.gameMoveCount - KeptGameMoves;
        std::memmove(engine.gameMoves, engine.gameMoves + drop, sizeof(GameMove) * KeptGameMoves);
        engine.gameMoveCount = KeptGameMoves;
    }
    if (engine.bookPly > engine.gameMoveCount) engine.bookPly = engine.gameMoveCount;
}

bool playMoveText(Engine& engine, const char* text) {
    if (text == nullptr) return false;
    if (text[0] == 'O') {
        if (strncmp(text, "O-O-O", 5) == 0) return checkAndPlay(engine, buildCastleText(engine.position, engine.chess960, true));
        if (strncmp(text, "O-O", 3) == 0) return checkAndPlay(engine, buildCastleText(engine.position, engine.chess960, false));
        return false;
    }
    const size_t length = strlen(text);
    if (length < 4) return false;
    int from, to;
    if (!readSquares(text, from, to)) return false;
    int promotion = 0;
    if (length == 5) {
        promotion = promotionOfLetter(text[4]);
        if (promotion == 0) return false;
    }
    return checkAndPlay(engine, buildMove(engine.position, engine.chess960, from, to, promotion));
}

bool playMoveList(Engine& engine, const char* text) {
    if (text == nullptr) return false;
    const size_t length = strlen(text);
    size_t i = 0;
    while (i < length && isBlank(text[i])) ++i;
    while (i < length) {
        Move m;
        if (strncmp(text + i, "O-O-O", 5) == 0) {
            m = buildCastleText(engine.position, engine.chess960, true);
            i += 5;
        } else if (strncmp(text + i, "O-O", 3) == 0) {
            m = buildCastleText(engine.position, engine.chess960, false);
            i += 3;
        } else {
            int from, to;
            if (length - i < 4 || !readSquares(text + i, from, to)) return false;
            i += 4;
            int promotion = 0;
            if (i < length) {
                promotion = promotionOfLetter(text[i]);
                if (promotion != 0) {
                    // The letter and the separator after it.
                    i += 2;
                    if (i > length) i = length;
                } else if (isBlank(text[i])) {
                    ++i;
                } else {
                    return false;
                }
            }
            m = buildMove(engine.position, engine.chess960, from, to, promotion);
        }
        while (i < length && isBlank(text[i])) ++i;
        if (!checkAndPlay(engine, m)) return false;
    }
    return true;
}

bool loadBook(Engine& engine, const char* fileName) {
    engine.bookUsable = 1;
    engine.bookMaxPly = BookMaxPlyAfterLoad;
    return readBookFile(fileName);
}
