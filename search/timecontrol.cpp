// Time budget of a search and the poll the search makes at every node.
// Times are microseconds unless a name says otherwise; the clock fields of
// the limits are milliseconds.
#include "search/timecontrol.h"

#include <sys/time.h>

#include "search/searcher.h"

namespace {

constexpr u32 DefaultPollInterval = 30000;  // calls between checks when the budget is roomy
constexpr u32 MinPollInterval = 64;
constexpr u32 FirstPollInterval = 1000;     // node rate unknown at the start of a timed search
constexpr u32 FirstPollPerBudget = 64;      // a small budget starts with a smaller first interval
// Kept back from the clock for process, pipe and GUI latency: 5 % of what is
// left, at least 50 ms (microseconds).
constexpr double MinSafetyMargin = 50000.0;
constexpr double MinBudget = 5000.0;
constexpr u64 MaxCheckPeriod = 30000;       // 30 ms between clock checks at most
constexpr u64 MinCheckPeriod = 1000;

// Forces a value through memory, which rounds it to single precision.
inline float toFloat(float x) {
    volatile float stored = x;
    return stored;
}

inline bool timedMode(int mode) { return mode == MoveTimeMode || mode == ClockMode; }

// Sizes the calls-per-check so that the next check falls within the shorter
// of a fixed period and half the budget that is left, at the node rate just
// measured. Grows at most twofold per check so that one fast stretch cannot
// push the next check far out.
void adaptPollInterval(Searcher& searcher, u64 now, u64 elapsed) {
    // The next interval is sized from how long the last one took.
    u64 spent = now > searcher.lastCheckTime ? now - searcher.lastCheckTime : 1;
    searcher.lastCheckTime = now;
    u64 period = searcher.timeLimit / 16;
    if (period > MaxCheckPeriod) period = MaxCheckPeriod;
    u64 left = searcher.timeLimit > elapsed ? searcher.timeLimit - elapsed : 0;
    if (period > left / 2) period = left / 2;
    if (period < MinCheckPeriod) period = MinCheckPeriod;
    u64 interval = u64(searcher.pollInterval) * period / spent;
    u64 ceiling = u64(searcher.pollInterval) * 2;
    if (interval > ceiling) interval = ceiling;
    if (interval > DefaultPollInterval) interval = DefaultPollInterval;
    if (interval < MinPollInterval) interval = MinPollInterval;
    searcher.pollInterval = u32(interval);
}

}  // namespace

u64 wallClockMicros() {
    timeval tv;
    gettimeofday(&tv, nullptr);
    return u64(tv.tv_sec) * 1000000u + u64(tv.tv_usec);
}

void computeTimeLimit(Searcher& searcher) {
    searcher.timeLimit = searcher.limits.moveTime;
    searcher.pollInterval = DefaultPollInterval;

    if (searcher.limits.timeMode == ClockMode) {
        const int side = searcher.position.sideToMove;
        // Single precision on purpose, every step rounded to float: the x87
        // build would otherwise keep extended precision in registers and
        // arrive at budgets a microsecond off those of the SSE builds.
        const float t = searcher.limits.clockTime[side];
        const i32 inc = searcher.limits.increment[side];
        float budget;
        if (searcher.limits.movesToGo == 0) {
            if (inc > 0)
                budget = toFloat(toFloat(float(inc) * 1000.0f) + toFloat(t * 33.333336f));
            else
                budget = toFloat(t * 25.0f);
        } else if (searcher.limits.movesToGo == 1) {
            budget = toFloat(t * 500.0f);
        } else {
            budget = toFloat(toFloat(t * 1000.0f) / float(searcher.limits.movesToGo));
        }
        if (searcher.searchCount <= 9) {
            float factor = toFloat(2.0f - toFloat(float(searcher.searchCount) * 0.1f));
            budget = toFloat(budget * factor);
        }

        // Never plan beyond the clock: keep back the larger of 50 ms and 5 %
        // of what is left for the time the GUI and the pipes take.
        double limit = budget;
        double remaining = double(t) * 1000.0;
        double margin = remaining / 20.0;
        if (margin < MinSafetyMargin) margin = MinSafetyMargin;
        double cap = remaining - margin;
        // Below the reserve the search still gets a few milliseconds to finish
        // a first iteration: no move at all loses for certain.
        double floor = limit < MinBudget ? limit : MinBudget;
        if (limit > cap) limit = cap < floor ? floor : cap;
        if (!(limit > 0.0)) limit = 0.0;  // also catches NaN
        if (limit > 4294967295.0) limit = 4294967295.0;
        searcher.timeLimit = u32(limit);
    } else if (searcher.limits.timeMode == InfiniteMode) {
        searcher.timeLimit = 4294967295u;
    }

    if (timedMode(searcher.limits.timeMode)) {
        // The node rate is not known yet: start with frequent checks and let
        // the poll widen the interval once it has measured the rate.
        u32 first = searcher.timeLimit / FirstPollPerBudget;
        if (first > FirstPollInterval) first = FirstPollInterval;
        if (first < MinPollInterval) first = MinPollInterval;
        searcher.pollInterval = first;
        searcher.lastCheckTime = searcher.startTime != 0 ? searcher.startTime : wallClockMicros();
    }
}

bool pollSearch(Searcher& searcher) {
    // The protocol's thread: stop, and ponderhit (which makes this call a
    // due one, so that the clock is checked at once).
    SearchSignals& signals = *searcher.signals;
    const int stop = signals.stop.load(std::memory_order_relaxed);
    if (stop != StopNone) {
        searcher.stopCode = stop;
        return false;
    }
    if (signals.ponderhit.load(std::memory_order_relaxed)) {
        signals.ponderhit.store(false, std::memory_order_relaxed);
        searcher.pondering = 0;
        searcher.pollCounter = searcher.pollInterval > 0 ? searcher.pollInterval - 1 : 0;
    }

    bool due = false;
    searcher.pollCounter += 1;
    if (searcher.pollCounter >= searcher.pollInterval) {
        searcher.pollCounter -= searcher.pollInterval;
        due = true;
    }

    if (!searcher.pondering && searcher.limits.timeMode != DepthMode) {
        if (searcher.limits.timeMode == NodeMode) {
            // With helpers the budget counts their nodes too.
            if (searchNodes(searcher) >= searcher.limits.nodeLimit) {
                searcher.stopCode = StopRequested;
                return false;
            }
        } else if (searcher.limits.timeMode != InfiniteMode) {
            // An infinite search ends only on a command, never on the
            // 32-bit limit it carries.
            if (!due) return true;
            u64 now = wallClockMicros();
            u64 elapsed = now > searcher.startTime ? now - searcher.startTime : 0;
            if (elapsed >= searcher.timeLimit) {
                searcher.stopCode = StopRequested;
                return false;
            }
            if (timedMode(searcher.limits.timeMode)) adaptPollInterval(searcher, now, elapsed);
        }
    }
    // A ceiling set for a test run: ends the search as its clock would.
    if (searcher.nodeCeiling != 0 && searcher.nodes >= searcher.nodeCeiling) {
        searcher.stopCode = StopRequested;
        return false;
    }
    return true;
}

void iterationEndRules(Searcher& searcher, int iteration, int rootOutcome, int rootScore, double elapsed) {
    if (rootOutcome == 1 || rootOutcome == 2) searcher.stopCode = StopRequested;
    // A mate score found from the sixth iteration on ends the search.
    if (iteration >= 6 && (rootScore < -(MateThreshold - 1) || rootScore > MateThreshold - 1))
        searcher.stopCode = StopRequested;
    if (iteration >= 2 && elapsed > double(searcher.timeLimit) * 0.6) searcher.stopCode = StopRequested;
}
