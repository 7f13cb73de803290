// xboard result claims: the engine says so when the game it plays has ended
// by rule, in the words the GUI checks ("1-0 {White mates}", "1/2-1/2
// {Stalemate}", ...), and offers the draw before a move of its own that
// makes a draw by rule (insufficient material, fifty moves, repetition), so
// that the GUI takes that move as the ground of the claim.
#pragma once
#include "board/gameend.h"

// The claim line of a finished game; nullptr while the game goes on.
const char* resultClaimText(GameEnd end);

// For the engine's own move, already played on `pos` and not yet announced:
// prints "offer draw" when the move makes a draw by rule (the GUI then takes
// the move as the ground of the claim), and returns how the game stands.
GameEnd offerDrawBeforeMove(Position& pos);

// Prints the claim line of a finished game; false, with nothing printed,
// while it goes on.
bool printResultClaim(GameEnd end);

// The engine is to move in `pos`: when the game is already over, prints the
// claim (instead of searching) and returns true.
bool claimFinishedGame(Position& pos);
