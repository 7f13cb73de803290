// The UCI interpreter and its search-output listener.
#pragma once
#include <deque>
#include <string>

#include "frontend/protocol.h"

struct PvLine;

struct SearchLimits;
struct SearchResult;

// Reports the search's lines as "info" lines (on the search thread).
class UciListener : public ProtocolListener {
public:
    void onPvLine(int depth, const PvLine& pv, u64 nodes, int selDepth, int bound, double elapsedMicros) override;
    void onMultiPvLine(int index, int depth, const PvLine& pv, u64 nodes, int selDepth, int bound,
                       double elapsedMicros) override;
    void onHashFull(int permille) override;
    void onDepth(int depth) override;
    void onCurrentMove(Move move, int number) override;
    void onNotice(const char* text) override;
};

// Where the exchange with the GUI stands.
//   Idle       no search, no answer owed
//   Thinking   a search with its own limits; its answer is printed at once
//   Pondering  go ponder not yet released by ponderhit or stop
//   Analysing  go infinite not yet released by stop (ponderhit after go
//              ponder infinite leads here)
//   AnswerHeld the search is over; its answer waits for stop or ponderhit
//   NewGamePending ucinewgame came during a search: it is being aborted,
//              its answer is printed and then the new game set up
enum class UciState { Idle, Thinking, Pondering, Analysing, AnswerHeld, NewGamePending };

class UciProtocol : public ProtocolHandler {
public:
    UciProtocol(Engine& e, Application& a) : ProtocolHandler(e, a) {}
    void attach() override;
    int handleCommand(const char* line) override;
    void endOfInput() override;
    void searchFinished() override;

    UciListener listener;

    // Every go is answered by exactly one bestmove line; after go infinite or
    // go ponder only once the GUI has sent stop or ponderhit, whatever way
    // the search itself ended. Until then the answer is held in heldLine.
    UciState state = UciState::Idle;
    char heldLine[64] = {};

    // Prints the held answer, if any.
    void releaseHeld();
    // Prints a bestmove line now, or keeps it until the GUI releases the search.
    void answer(const char* line);
    // The one place that turns a finished search into the answer to its go.
    void answerSearch(const SearchResult& result);

private:
    // The running search is a ponder search (go ponder with the Ponder
    // option on) that has had no ponderhit.
    bool ponderSearchRunning() const;
    void go(const char* args);
    void position(const char* args);
    void identify();
    void newGameNow();
    // The running search is stopped (with the code stop would give it) and
    // collected, its answer printed as after stop.
    void stopAndCollect();
};

// Coordinate text of a move for a bestmove line; "0000" for no move.
void bestMoveText(const Engine& engine, Move m, char* out);

// What a go asks for beyond the Engine's limits.
struct GoRequest {
    bool ponder = false;    // go ponder
    bool infinite = false;  // the limits are infinite (named now or kept from an earlier go)
};

// The limits of a go command (the text after "go ") over `limits`: the caller
// starts from fresh limits (defaultLimits), so nothing of an earlier go is
// kept. Limits the command does not name keep the given values, except
// movesToGo, which becomes 0.
GoRequest readGoLimits(SearchLimits& limits, const char* args);
