#include "search/threads.h"

#include <algorithm>
#include <new>
#include <system_error>

#include "eval/pawns.h"
#include "search/searcher.h"

struct SearchHelpers::Helper {
    int index = 0;       // 1..63
    Searcher searcher;
    u64 seen = 0;        // last generation this helper searched
    bool quit = false;   // guarded by mutex
    std::thread thread;
};

SearchHelpers::SearchHelpers() = default;

SearchHelpers::~SearchHelpers() { resize(0); }

int SearchHelpers::resize(int count) {
    if (count < 0) count = 0;
    if (count > MaxSearchThreads - 1) count = MaxSearchThreads - 1;
    while (int(helpers.size()) > count) {
        Helper& last = *helpers.back();
        {
            std::lock_guard<std::mutex> lock(mutex);
            last.quit = true;
        }
        wake.notify_all();
        last.thread.join();
        helpers.pop_back();
    }
    try {
        // Room first: once its thread runs, a helper must reach the list.
        helpers.reserve(size_t(count));
        while (int(helpers.size()) < count) {
            auto helper = std::make_unique<Helper>();
            helper->index = int(helpers.size()) + 1;
            {
                std::lock_guard<std::mutex> lock(mutex);
                helper->seen = generation;
            }
            Helper& h = *helper;
            h.thread = std::thread([this, &h] { run(h); });
            helpers.push_back(std::move(helper));
        }
    } catch (const std::system_error&) {
        // No thread to be had (address space, process limit): the search
        // goes on with the helpers it has.
    } catch (const std::bad_alloc&) {
    }
    return int(helpers.size());
}

void SearchHelpers::run(Helper& helper) {
    // The pawn cache belongs to the thread.
    allocatePawnTable();
    std::unique_lock<std::mutex> lock(mutex);
    for (;;) {
        wake.wait(lock, [&] { return helper.quit || helper.seen != generation; });
        if (helper.quit) break;
        helper.seen = generation;
        lock.unlock();
        helperSearch(helper.searcher, helper.index);
        lock.lock();
        --running;
        idle.notify_all();
    }
    lock.unlock();
    releasePawnTable();
}

void SearchHelpers::start(const Position& root, const Strength& strength, const SearchLimits& mainLimits) {
    if (helpers.empty()) return;
    // The helpers wait for the generation to change: what is written here
    // reaches them through the mutex.
    for (auto& helper : helpers) {
        Searcher& s = helper->searcher;
        s.position = root;
        s.strength = strength;
        s.limits = SearchLimits{};
        s.limits.timeMode = InfiniteMode;
        s.limits.multiPv = 1;
        s.limits.rootMoveCount = mainLimits.rootMoveCount;
        std::copy(mainLimits.rootMoves, mainLimits.rootMoves + MaxRootMoves, s.limits.rootMoves);
        s.pondering = 0;
        s.stopCode = StopNone;
        s.nodes = 0;
    }
    {
        std::lock_guard<std::mutex> lock(mutex);
        running = int(helpers.size());
        ++generation;
    }
    searching = true;
    wake.notify_all();
}

void SearchHelpers::stop() {
    if (!searching) return;
    for (auto& helper : helpers) helper->searcher.stopCode = StopAbort;
    std::unique_lock<std::mutex> lock(mutex);
    idle.wait(lock, [&] { return running == 0; });
    searching = false;
}

u64 SearchHelpers::nodes() const {
    u64 total = 0;
    for (const auto& helper : helpers) total += helper->searcher.nodes;
    return total;
}

u64 SearchHelpers::tbHits() const {
    u64 total = 0;
    for (const auto& helper : helpers) total += helper->searcher.tbHits;
    return total;
}

u64 searchTbHits(const Searcher& searcher) {
    u64 total = searcher.tbHits;
    if (searcher.activeHelpers != nullptr) total += searcher.activeHelpers->tbHits();
    return total;
}

u64 searchNodes(const Searcher& searcher) {
    u64 total = searcher.nodes;
    if (searcher.activeHelpers != nullptr) total += searcher.activeHelpers->nodes();
    return total;
}
