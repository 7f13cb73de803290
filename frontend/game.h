// The game as the GUI set it up: the position, the game record of the GUI's
// moves and the engine's own, the variant, the book's reach and the settings
// a search starts from. Positions are set from FEN or the start; the GUI's
// moves are checked, played and recorded here.
#pragma once
#include <cstddef>

#include "board/movetext.h"
#include "board/position.h"
#include "eval/strength.h"
#include "search/searchlimits.h"
#include "search/tt.h"

struct GameMove {
    Move move;
};
constexpr int GameRecordCapacity = 512;

struct Game {
    Position position;

    // Game record.
    i32 chess960 = 0;          // castling written and read as king takes own rook
    i32 castleAsText = 0;      // castling written as O-O / O-O-O (xboard's Chess960)
    i32 bookPly = 0;
    GameMove gameMoves[GameRecordCapacity] = {};
    i32 gameMoveCount = 0;

    // The limits the GUI set; a search starts from a copy of them.
    SearchLimits limits;

    // Options.
    i32 hashSizeMb = DefaultHashMegabytes;
    Strength strength;  // UCI_Elo / StrengthELO
    // The GUI lets the engine think on the opponent's time (UCI Ponder,
    // xboard hard / easy).
    i32 ponder = 0;
    // Search threads, the main thread included (UCI Threads, xboard cores).
    i32 threads = 1;
    // Milliseconds the move takes to reach the GUI's clock (Move Overhead).
    i32 moveOverheadMs = 0;

    // Opening book.
    i32 bookUsable = 1;
    i32 bookMaxPly = 0;
};

// How the game's moves are written for the GUI.
inline CastleText castleTextOf(const Game& game) {
    if (game.castleAsText) return CastleText::Letters;
    return game.chess960 ? CastleText::KingTakesRook : CastleText::KingStep;
}

void setStartPosition(Game& game);
// A position for the game (see readFen of board/fen.h). The protocols pass
// standardCastling when the game is standard chess (Chess960 off); the tools
// read Chess960 positions without it.
bool readFen(Game& game, const char* text, bool standardCastling = false);
bool playMoveText(Game& game, const char* text);
// The legal move of the game's position a text names, NoMove when it names none.
Move legalMoveOfText(Game& game, const char* text);
// Where a move list was cut: the moves played before it, and the offset in
// the text of the move that was refused.
struct MoveListStop {
    int played = 0;
    size_t offset = 0;
};
// Plays the moves of a blank-separated list; at an unreadable or illegal one
// stops (the moves before it stay played), fills *stop and returns false.
bool playMoveList(Game& game, const char* text, MoveListStop* stop = nullptr);
// Plays a move the engine chose (legal in the game's position) and records it.
void playEngineMove(Game& game, Move m);
// Takes back the last move of the game record (xboard undo). False, with
// nothing changed, when the record is empty or no longer matches the board.
bool takeBackGameMove(Game& game);

// Before a game move is made: when the game record or the board's saved-state
// stacks are full, the oldest entries are dropped so that long games go on.
void makeRoomForGameMove(Game& game);

// The root may take its move from the book: one is loaded and the game is
// still within its reach.
inline bool bookInReach(const Game& game) { return game.bookUsable && game.bookPly < game.bookMaxPly; }

// Reads an opening book file (see readBookFile) and opens the book for the
// root: bookUsable 1 and bookMaxPly 20 whatever the outcome.
bool loadBook(Game& game, const char* fileName);
// The same from book bytes held in memory (see readBookBytes).
bool loadBookFromMemory(Game& game, const u8* data, size_t size);
