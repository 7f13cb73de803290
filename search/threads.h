// Helper threads of the lazy SMP search. Each helper searches the main
// thread's root position on its own Searcher, with iteration depths
// staggered against the main thread and the other helpers; they share only
// the transposition table and report nothing. The main thread alone reads
// input, manages the clock, prints and decides the move.
#pragma once
#include <condition_variable>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "board/types.h"

struct Position;
struct Searcher;
struct Strength;
struct SearchLimits;

constexpr int MaxSearchThreads = 64;

class SearchHelpers {
public:
    SearchHelpers();
    ~SearchHelpers();
    SearchHelpers(const SearchHelpers&) = delete;
    SearchHelpers& operator=(const SearchHelpers&) = delete;

    // Starts or ends threads so that `count` helpers exist (0..63); nothing
    // happens when the count is unchanged. Never while a search runs. A
    // helper whose thread (or memory) cannot be had is not started: returns
    // the number of helpers there are, which may be below `count`.
    int resize(int count);
    int count() const { return int(helpers.size()); }
    // Every helper starts searching `root` (copied to its own board), among
    // the root moves the main search may play.
    void start(const Position& root, const Strength& strength, const SearchLimits& mainLimits);
    // Stops every running helper and returns once each has left its search.
    void stop();
    // Nodes the helpers searched since the last start (any thread may ask).
    u64 nodes() const;
    // Their tablebase hits since the last start.
    u64 tbHits() const;

private:
    struct Helper;
    void run(Helper& helper);

    std::vector<std::unique_ptr<Helper>> helpers;
    std::mutex mutex;
    std::condition_variable wake;   // a search to start, or the thread to end
    std::condition_variable idle;   // a helper has left its search
    u64 generation = 0;             // searches started; guarded by mutex
    int running = 0;                // helpers inside a search; guarded by mutex
    bool searching = false;         // between start and stop (main thread only)
};

// One helper's search: iterative deepening over the root moves, skipping the
// iterations its place (helperIndex 1..63) leaves to others, until stopped.
void helperSearch(Searcher& searcher, int helperIndex);
