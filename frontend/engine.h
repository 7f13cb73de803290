// The engine as the front end holds it: the game the GUI set up, the
// Searcher of the search thread and its lazy-SMP helpers, and the search
// thread itself. The protocol thread talks to a running search only through
// start, stop, ponderhit, wait and searching; what the search reports on the
// way goes through the Searcher's listener, on the search thread.
#pragma once
#include <condition_variable>
#include <functional>
#include <mutex>

#include <pthread.h>

#include "frontend/game.h"
#include "search/rootsearch.h"
#include "search/searcher.h"
#include "search/signals.h"
#include "search/threads.h"

// Everything one search starts from, copied in when it starts: the root with
// its key stack (repetitions), fresh limits, the strength and the thread
// count, and whether the book may answer.
struct SearchRequest {
    Position position;
    SearchLimits limits;
    Strength strength;
    bool pondering = false;    // a ponder search: the clock is not watched until ponderhit
    bool consultBook = false;  // the book may answer (one is loaded and the game is within its reach)
    int threads = 1;           // the main thread included
};

// What the search thread is busy with until wait() collects it.
enum class EngineWork { None, Search, Task };

struct Engine {
    Engine();
    ~Engine();
    Engine(const Engine&) = delete;
    Engine& operator=(const Engine&) = delete;

    Game game;
    Searcher searcher;       // the search thread's
    SearchHelpers helpers;   // game.threads - 1 helper threads

    // The search of `request` starts on the search thread; returns at once.
    // Never while the thread is busy.
    void start(const SearchRequest& request);
    // The same for the request of the game's own settings (see
    // requestFromGame), built in place: a Position is too large for a
    // small stack.
    void start(const Game& from, bool pondering);
    // `task` runs on the search thread like a search (perft, bench); it is
    // to return soon after the stop flag it is given turns non-zero.
    void startTask(std::function<void(const std::atomic<int>& stop)> task);
    // The running search (or task) is to end, with the reason `code`
    // (StopRequested, StopWhilePondering, StopAbort); returns at once.
    void stop(int code = StopRequested);
    // The opponent played the expected move: the ponder search goes on as a
    // normal one.
    void ponderhit();
    // Waits for the search thread and collects what it did. A search's move
    // is then played in the game (unless the search was infinite, aborted or
    // stopped while pondering) and a ponder search's expected move leaves the
    // game when it ended without ponderhit. After a task the result is empty.
    SearchResult wait();
    // Busy with a search or a task that wait() has not collected yet.
    bool searching() const { return work != EngineWork::None; }
    EngineWork busyWith() const { return work; }
    // A stop has been asked for the current work.
    bool stopping() const { return signals.stop.load(std::memory_order_relaxed) != StopNone; }
    // Becomes readable when the search thread has finished its work (the
    // protocol thread's event loop watches it); drain with takeDoneEvent().
    int doneFd() const { return donePipe[0]; }
    void takeDoneEvent();
    // A search of the game on the calling thread (see rootSearch below).
    SearchResult searchHere(bool pondering);
    // The search thread has finished the current work (wait() would not block).
    bool finished();

private:
    void run();
    void doJob();
    void handOver();
    void launch(EngineWork kind);
    static void* threadMain(void* engine);

    SearchSignals signals;
    EngineWork work = EngineWork::None;  // protocol thread only
    SearchRequest request;               // handed over under `mutex`
    std::function<void(const std::atomic<int>&)> task;
    SearchResult result;
    bool jobReady = false;    // guarded by mutex
    bool jobDone = false;     // guarded by mutex
    bool quitThread = false;  // guarded by mutex
    std::mutex mutex;
    std::condition_variable wakeThread;
    std::condition_variable jobFinished;
    int donePipe[2] = {-1, -1};
    pthread_t thread{};
    bool threadStarted = false;
    bool pawnTableReady = false;  // search thread only
};

// The request of a search from the game's own settings (limits, strength,
// threads and book reach).
void requestFromGame(SearchRequest& request, const Game& game, bool pondering);

// The book's move for the root, chosen by weight; NoMove when the book has no
// entry, its weights add up to nothing, or the side to move has no legal move.
Move probeBook(Position& root);

// Sets the number of search threads (clamped to 1..64). The helper threads
// start or end at once when no search runs, else when the next one starts.
void setSearchThreads(Engine& engine, int threads);

// Builds every table, stores hashSizeMb and allocates the hash tables.
void initialise(Engine& engine, int hashSizeMb);
void newGame(Engine& engine);
// The search state and the game record of a new game; the position stays.
void resetSearchState(Engine& engine);
void releaseEngine(Engine& engine);

// The limits a search starts from when nothing names them (start-up and new
// game); the MultiPV setting is kept apart from them.
SearchLimits defaultLimits();

// Searches the game's position with the game's limits and strength on the
// calling thread, then applies the result to the game as wait() does. For
// the tools, which run one search after another.
SearchResult rootSearch(Engine& engine, bool pondering = false);
