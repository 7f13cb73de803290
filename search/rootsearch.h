// Iterative deepening and the root search.
#pragma once

struct Engine;

bool rootSearch(Engine& engine);
// Takes back the last move of the game record (xboard undo). False, with
// nothing changed, when the record is empty or no longer matches the board.
bool takeBackGameMove(Engine& engine);

// An infinite or ponder search that has run out of work must not report its
// move before the GUI releases it: waits on `inputFd` (standard input),
// handing each waiting line to the listener, until a command sets the stop
// code, ponderhit clears `pondering`, or the input ends. Returns at once when
// the search is neither infinite nor pondering.
void awaitSearchRelease(Engine& engine, int inputFd = 0);

// Iteration limit: deeper requests are searched to this depth, so that the
// stored table depth (quarter plies) always fits its 9-bit field.
constexpr int MaxIterations = 127;

// The aspiration window of one root line (centipawns). Each failure widens
// the failing side by delta and doubles delta; once the doubled delta would
// exceed 640 that side opens completely.
struct AspirationWindow {
    int low;
    int high;
    int delta;

    static constexpr int Infinity = 32001;
    static constexpr int InitialDelta = 30;

    // Full window through iteration 5, then the previous score +- 30.
    static AspirationWindow around(int iteration, int previousScore);
    void failLow();
    void failHigh();
    // After a mate score: nothing is gained by a narrow window.
    void open();
};
