// The game as the GUI set it up: positions set from FEN or the start, and the
// GUI's moves checked, played and recorded in the Engine's game record.
#pragma once

#include "board/movetext.h"
#include "search/engine.h"

// How the game's moves are written for the GUI.
inline CastleText castleTextOf(const Engine& engine) {
    if (engine.castleAsText) return CastleText::Letters;
    return engine.chess960 ? CastleText::KingTakesRook : CastleText::KingStep;
}

void setStartPosition(Engine& engine);
bool readFen(Engine& engine, const char* text);
bool playMoveText(Engine& engine, const char* text);
bool playMoveList(Engine& engine, const char* text);

// Before a game move is made: when the game record or the board's saved-state
// stacks are full, the oldest entries are dropped so that long games go on.
void makeRoomForGameMove(Engine& engine);

// Reads an opening book file (see readBookFile) and opens the book for the
// root: bookUsable 1 and bookMaxPly 20 whatever the outcome.
bool loadBook(Engine& engine, const char* fileName);
