// The UCI interpreter and its search-output listener.
#pragma once
#include "frontend/protocol.h"

struct PvLine;

class UciListener : public SearchListener {
public:
    void onSearchEnd(int stopCode) override;
    void onPvLine(int depth, const PvLine& pv, u64 nodes, int selDepth, int bound, double elapsedMicros) override;
    void onMultiPvLine(int index, int depth, const PvLine& pv, u64 nodes, int selDepth, int bound,
                       double elapsedMicros) override;
    void onHashFull(int permille) override;
    void onDepth(int depth) override;
    void onInputAvailable() override;
    void onCurrentMove(Move move, int number) override;
};

class UciProtocol : public ProtocolHandler {
public:
    UciProtocol(Engine& e, Application& a) : ProtocolHandler(e, a) {}
    void attach() override;
    int handleCommand(const char* line) override;
    void endOfInput() override;

    UciListener listener;

    // Every go is answered by exactly one bestmove line; after go infinite or
    // go ponder only once the GUI has sent stop or ponderhit, whatever way
    // the search itself ended. Until then the answer is held here.
    bool waitInfinite = false;     // go infinite not yet released by stop
    bool waitPonder = false;       // go ponder not yet released by ponderhit or stop
    bool ponderStopSent = false;   // stop arrived while the search was pondering
    bool holding = false;
    char heldLine[64] = {};
    u32 searchEnds = 0;            // onSearchEnd calls, to notice a search that reported nothing

    // UCI_Elo weakens the engine only while UCI_LimitStrength is on; both are
    // kept so that the GUI may send them in either order.
    bool limitStrength = false;
    i32 requestedElo = 2600;       // already clamped to 1000..2600

    // Prints the held answer, if any.
    void releaseHeld();
    // Prints a bestmove line now, or keeps it until the GUI releases the search.
    void answer(const char* line);

private:
    void go(const char* args);
    void position(const char* args);
    void setOption(const char* args);
    void identify();
    void newGameNow();
};

// Coordinate text of a move for a bestmove line; "0000" for no move.
void bestMoveText(const Engine& engine, Move m, char* out);

// The limits of a go command (the text after "go "): the Engine's limits and
// the Application's ponderRequested and infiniteSearch. Limits the command
// does not name keep their values, except movesToGo, which becomes 0.
void readGoLimits(Engine& engine, Application& app, const char* args);
