// The game: set-up from the start or FEN, and the GUI's moves, each
// checked against the generated moves, played and recorded.
#include "frontend/game.h"

#include <cstring>

#include "board/fen.h"
#include "board/legality.h"
#include "board/makemove.h"
#include "board/movetext.h"
#include "book/book.h"
#include "search/searcher.h"

void setStartPosition(Game& game) {
    setStartPosition(game.position);
    game.gameMoveCount = 0;
    game.bookPly = 0;
}

bool readFen(Game& game, const char* text, bool standardCastling) {
    if (!readFen(game.position, text, standardCastling)) return false;
    game.gameMoveCount = 0;
    game.bookPly = 0;
    return true;
}

namespace {

inline bool isBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

// Plays a candidate move when it is one of the moves the generators produce
// for this position and does not leave the mover's king attacked. Records it
// in the game record, making room first in a long game.
bool checkAndPlay(Game& game, Move m) {
    Position& pos = game.position;
    if (!isGeneratedMove(pos, m)) return false;

    makeRoomForGameMove(game);
    makeMove(pos, m);
    if (moverLeftInCheck(pos)) {
        unmakeMove(pos, m);
        return false;
    }
    const int recorded = game.gameMoveCount;
    game.gameMoves[recorded].move = m;
    game.bookPly = (recorded < game.bookPly ? recorded : game.bookPly) + 1;
    game.gameMoveCount = recorded + 1;
    return true;
}

}  // namespace

void makeRoomForGameMove(Game& game) {
    // The newest KeptGameMoves record entries cover every take-back a GUI
    // asks for; the book is long out of play by then.
    constexpr int KeptGameMoves = 256;
    static_assert(KeptGameMoves < GameRecordCapacity);
    makeRoomForHistory(game.position);
    if (game.gameMoveCount >= GameRecordCapacity) {
        const int drop = game.gameMoveCount - KeptGameMoves;
        std::memmove(game.gameMoves, game.gameMoves + drop, sizeof(GameMove) * KeptGameMoves);
        game.gameMoveCount = KeptGameMoves;
    }
    if (game.bookPly > game.gameMoveCount) game.bookPly = game.gameMoveCount;
}

namespace {

// The move a text names ("e2e4", "e7e8q", "O-O", "O-O-O"), not yet checked
// against the position's moves; NoMove when the text is not a move.
Move moveOfText(const Game& game, const char* text) {
    if (text[0] == 'O') {
        if (strncmp(text, "O-O-O", 5) == 0) return buildCastleText(game.position, game.chess960, true);
        if (strncmp(text, "O-O", 3) == 0) return buildCastleText(game.position, game.chess960, false);
        return NoMove;
    }
    const size_t length = strlen(text);
    if (length < 4) return NoMove;
    int from, to;
    if (!readSquares(text, from, to)) return NoMove;
    int promotion = 0;
    if (length == 5) {
        promotion = promotionOfLetter(text[4]);
        if (promotion == 0) return NoMove;
    }
    return buildMove(game.position, game.chess960, from, to, promotion);
}

}  // namespace

bool playMoveText(Game& game, const char* text) {
    if (text == nullptr) return false;
    const Move m = moveOfText(game, text);
    return m != NoMove && checkAndPlay(game, m);
}

Move legalMoveOfText(Game& game, const char* text) {
    if (text == nullptr) return NoMove;
    Position& pos = game.position;
    const Move m = moveOfText(game, text);
    if (m == NoMove || !isGeneratedMove(pos, m)) return NoMove;
    makeRoomForGameMove(game);
    makeMove(pos, m);
    const bool legal = !moverLeftInCheck(pos);
    unmakeMove(pos, m);
    return legal ? m : NoMove;
}

bool playMoveList(Game& game, const char* text, MoveListStop* stop) {
    if (text == nullptr) return false;
    const size_t length = strlen(text);
    size_t i = 0;
    while (i < length && isBlank(text[i])) ++i;
    int played = 0;
    // The move that starts at `at` is refused.
    auto refuse = [&](size_t at) {
        if (stop != nullptr) {
            stop->played = played;
            stop->offset = at;
        }
        return false;
    };
    while (i < length) {
        const size_t start = i;
        Move m;
        if (strncmp(text + i, "O-O-O", 5) == 0) {
            m = buildCastleText(game.position, game.chess960, true);
            i += 5;
        } else if (strncmp(text + i, "O-O", 3) == 0) {
            m = buildCastleText(game.position, game.chess960, false);
            i += 3;
        } else {
            int from, to;
            if (length - i < 4 || !readSquares(text + i, from, to)) return refuse(start);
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
                    return refuse(start);
                }
            }
            m = buildMove(game.position, game.chess960, from, to, promotion);
        }
        while (i < length && isBlank(text[i])) ++i;
        if (!checkAndPlay(game, m)) return refuse(start);
        ++played;
    }
    return true;
}

bool loadBook(Game& game, const char* fileName) {
    game.bookUsable = 1;
    game.bookMaxPly = BookMaxPlyAfterLoad;
    return readBookFile(fileName);
}

bool loadBookFromMemory(Game& game, const u8* data, size_t size) {
    game.bookUsable = 1;
    game.bookMaxPly = BookMaxPlyAfterLoad;
    return readBookBytes(data, size);
}

void playEngineMove(Game& game, Move m) {
    Position& pos = game.position;
    makeRoomForGameMove(game);
    int index = game.gameMoveCount < game.bookPly ? game.gameMoveCount : game.bookPly;
    if (index < 0) index = 0;
    makeMove(pos, m);
    game.gameMoves[index].move = m;
    game.bookPly = index + 1;
    game.gameMoveCount += 1;
}

bool takeBackGameMove(Game& game) {
    Position& pos = game.position;
    int count = game.gameMoveCount;
    if (count <= 0 || count > GameRecordCapacity) return false;
    Move m = game.gameMoves[count - 1].move;
    if (pos.historyCount <= 0 || pos.history[pos.historyCount - 1].move != m) return false;
    game.gameMoveCount = count - 1;
    game.bookPly = game.gameMoveCount;
    unmakeMove(pos, m);
    return true;
}
