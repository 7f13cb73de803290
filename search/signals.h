// What the thread that runs the protocol tells a running search: stop (and
// why) and ponderhit. The search reads the two flags at every poll; a search
// that has run out of work while the GUI still expects it to run sleeps on
// `wake` until one of them is raised.
#pragma once
#include <atomic>
#include <condition_variable>
#include <mutex>

#include "board/types.h"

struct SearchSignals {
    std::atomic<int> stop{StopNone};  // StopCode the search is to end with; StopNone while it may go on
    std::atomic<bool> ponderhit{false};
    std::mutex mutex;
    std::condition_variable wake;

    // Before a search starts (no search reads them then).
    void reset() {
        stop.store(StopNone, std::memory_order_relaxed);
        ponderhit.store(false, std::memory_order_relaxed);
    }
    void raiseStop(int code) {
        {
            std::lock_guard<std::mutex> lock(mutex);
            stop.store(code, std::memory_order_relaxed);
        }
        wake.notify_all();
    }
    void raisePonderhit() {
        {
            std::lock_guard<std::mutex> lock(mutex);
            ponderhit.store(true, std::memory_order_relaxed);
        }
        wake.notify_all();
    }
};
