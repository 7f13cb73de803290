#include "search/timecontrol.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <memory>

#include "frontend/engine.h"

namespace {

std::unique_ptr<Engine> makeEngine() {
    auto engine = std::make_unique<Engine>();
    engine->searcher.position.sideToMove = White;
    engine->searcher.position.opponent = Black;
    return engine;
}

struct BudgetCase {
    const char* what;
    int mode;
    float clockMs;
    int incMs;
    int movesToGo;
    u32 searchCount;
    u32 expected;  // microseconds
};

TEST(TimeBudget, ClockFormulaAndItsCaps) {
    const BudgetCase cases[] = {
        {"no increment, first search", ClockMode, 60000, 0, 0, 0, 3000000},
        {"no increment, eleventh search", ClockMode, 60000, 0, 0, 10, 1500000},
        {"increment, first search", ClockMode, 60000, 1000, 0, 0, 6000000},
        {"increment, eleventh search", ClockMode, 60000, 1000, 0, 10, 3000000},
        {"40 to go, sixth search", ClockMode, 60000, 0, 40, 5, 2250000},
        {"40 to go, tenth search, single precision", ClockMode, 300000, 0, 40, 9, 8249999},
        {"one to go, late search: half the clock", ClockMode, 60000, 0, 1, 10, 30000000},
        // Capped: never more than the clock less max(50 ms, 5 %).
        {"one to go, first search wants the whole clock", ClockMode, 60000, 0, 1, 0, 57000000},
        {"one to go, sixth search wants 1.5 x half", ClockMode, 60000, 0, 1, 5, 45000000},
        {"increment above a low clock", ClockMode, 500, 1000, 0, 20, 450000},
        {"increment above a low clock, first search", ClockMode, 500, 1000, 0, 0, 450000},
        {"two to go with 400 ms", ClockMode, 400, 0, 2, 0, 350000},
        {"clock below the reserve, small formula budget", ClockMode, 30, 0, 0, 20, 750},
        {"clock below the reserve, one to go: 5 ms to finish an iteration", ClockMode, 40, 0, 1, 20, 5000},
        {"reserve of 5 %", ClockMode, 10000, 0, 1, 0, 9500000},
        {"negative clock with increment", ClockMode, -1000, 100, 0, 20, 5000},
        {"negative clock", ClockMode, -1000, 0, 0, 20, 0},
        {"beyond 32 bits of microseconds", ClockMode, 1.0e9f, 0, 0, 20, 4294967295u},
        {"fixed time keeps moveTime", MoveTimeMode, 10, 0, 1, 0, 1234567},
        {"depth mode keeps moveTime", DepthMode, 10, 0, 1, 0, 1234567},
        {"node mode keeps moveTime", NodeMode, 10, 0, 1, 0, 1234567},
        {"infinite", InfiniteMode, 10, 0, 1, 0, 4294967295u},
    };
    auto engine = makeEngine();
    for (const BudgetCase& c : cases) {
        engine->searcher.limits.timeMode = c.mode;
        engine->searcher.limits.moveTime = 1234567;
        engine->searcher.limits.clockTime[White] = c.clockMs;
        engine->searcher.limits.increment[White] = c.incMs;
        engine->searcher.limits.clockTime[Black] = 1.0f;  // the other side's clock is never read
        engine->searcher.limits.increment[Black] = 99999;
        engine->searcher.limits.movesToGo = c.movesToGo;
        engine->searcher.searchCount = c.searchCount;
        computeTimeLimit(engine->searcher);
        EXPECT_EQ(engine->searcher.timeLimit, c.expected) << c.what;
    }
}

TEST(TimeBudget, UsesTheClockOfTheSideToMove) {
    auto engine = makeEngine();
    engine->searcher.limits.timeMode = ClockMode;
    engine->searcher.limits.movesToGo = 0;
    engine->searcher.searchCount = 10;
    engine->searcher.limits.clockTime[Black] = 40000;
    engine->searcher.limits.clockTime[White] = 80000;
    engine->searcher.position.sideToMove = Black;
    computeTimeLimit(engine->searcher);
    EXPECT_EQ(engine->searcher.timeLimit, 1000000u);
}

// Move Overhead comes off the remaining clock before the budget is planned:
// 80 s with 40 s of overhead plans like 40 s (1/40 of it with no moves to go).
TEST(TimeBudget, MoveOverheadComesOffTheClock) {
    auto engine = makeEngine();
    engine->searcher.limits.timeMode = ClockMode;
    engine->searcher.limits.movesToGo = 0;
    engine->searcher.searchCount = 10;
    engine->searcher.limits.clockTime[White] = 80000;
    engine->searcher.position.sideToMove = White;
    for (const auto& [overhead, expected] : {std::pair<int, u32>{0, 2000000u}, {40000, 1000000u}}) {
        engine->searcher.limits.moveOverhead = overhead;
        computeTimeLimit(engine->searcher);
        EXPECT_EQ(engine->searcher.timeLimit, expected) << overhead;
    }
}

class PollTest : public ::testing::Test {
protected:
    void SetUp() override {
        engine = makeEngine();
        engine->searcher.stopCode = StopNone;
        engine->searcher.pollCounter = 0;
        engine->searcher.pollInterval = 30000;
    }
    // Calls until the poll says stop or `limit` calls were made; returns the calls made.
    u32 pollUntilStop(u32 limit) {
        for (u32 i = 1; i <= limit; ++i)
            if (!pollSearch(engine->searcher)) return i;
        return limit + 1;
    }

    std::unique_ptr<Engine> engine;
};

TEST_F(PollTest, NodeLimitIsCheckedAtEveryCall) {
    engine->searcher.limits.timeMode = NodeMode;
    engine->searcher.limits.nodeLimit = 1000;
    engine->searcher.nodes = 999;
    EXPECT_TRUE(pollSearch(engine->searcher));
    engine->searcher.nodes = 1000;
    EXPECT_FALSE(pollSearch(engine->searcher));
    EXPECT_EQ(engine->searcher.stopCode, StopRequested);
}

TEST_F(PollTest, LimitsThatDoNotApply) {
    struct Case {
        const char* what;
        int mode;
        int pondering;
    };
    const Case cases[] = {{"depth mode", DepthMode, 0},
                          {"pondering, node limit", NodeMode, 1},
                          {"pondering, clock", ClockMode, 1},
                          {"infinite, 32-bit limit long passed", InfiniteMode, 0}};
    for (const Case& c : cases) {
        engine->searcher.limits.timeMode = c.mode;
        engine->searcher.pondering = c.pondering;
        engine->searcher.nodes = 5000;
        engine->searcher.limits.nodeLimit = 10;
        engine->searcher.timeLimit = 0;
        engine->searcher.startTime = wallClockMicros() - 5000000000ull;  // 83 minutes ago
        engine->searcher.pollCounter = 0;
        engine->searcher.pollInterval = 3;
        EXPECT_EQ(pollUntilStop(10), 11u) << c.what;
        EXPECT_EQ(engine->searcher.stopCode, StopNone) << c.what;
    }
}

TEST_F(PollTest, TimeIsCheckedOnlyOnDueCalls) {
    engine->searcher.limits.timeMode = MoveTimeMode;
    engine->searcher.timeLimit = 1000;
    engine->searcher.startTime = wallClockMicros() - 2000000;
    engine->searcher.pollInterval = 100;
    engine->searcher.pollCounter = 0;
    EXPECT_EQ(pollUntilStop(1000), 100u);
    EXPECT_EQ(engine->searcher.stopCode, StopRequested);
    EXPECT_EQ(engine->searcher.pollCounter, 0u);
}

TEST_F(PollTest, PonderhitForcesAnImmediateCheck) {
    // The time limit counts from the start of the ponder search.
    engine->searcher.limits.timeMode = ClockMode;
    engine->searcher.timeLimit = 1000000;
    engine->searcher.startTime = wallClockMicros() - 1500000;
    engine->searcher.pondering = 1;
    engine->searcher.pollCounter = 0;
    EXPECT_EQ(pollUntilStop(100), 101u);
    engine->searcher.pondering = 0;
    engine->searcher.pollCounter = engine->searcher.pollInterval;
    EXPECT_FALSE(pollSearch(engine->searcher));
    EXPECT_EQ(engine->searcher.stopCode, StopRequested);
}

// The protocol thread's signals are read at every call, due or not.
TEST_F(PollTest, SignalsAreReadAtEveryCall) {
    Searcher& searcher = engine->searcher;
    searcher.limits.timeMode = DepthMode;
    searcher.pollInterval = 10;
    EXPECT_EQ(pollUntilStop(3), 4u);
    searcher.signals->raiseStop(StopWhilePondering);
    EXPECT_FALSE(pollSearch(searcher));  // call 4: not due
    EXPECT_EQ(searcher.stopCode, StopWhilePondering);

    // Ponderhit: pondering ends and this very call checks the clock.
    searcher.signals->reset();
    searcher.stopCode = StopNone;
    searcher.limits.timeMode = ClockMode;
    searcher.timeLimit = 1000000;
    searcher.startTime = wallClockMicros() - 1500000;
    searcher.pondering = 1;
    searcher.pollCounter = 0;
    searcher.pollInterval = 1000;
    EXPECT_TRUE(pollSearch(searcher));
    searcher.signals->raisePonderhit();
    EXPECT_FALSE(pollSearch(searcher));
    EXPECT_EQ(searcher.pondering, 0);
    EXPECT_FALSE(searcher.signals->ponderhit.load());
    EXPECT_EQ(searcher.stopCode, StopRequested);
}

// A node ceiling (for test harnesses) ends any search as its clock would.
TEST_F(PollTest, NodeCeilingEndsEvenAnInfiniteSearch) {
    Searcher& searcher = engine->searcher;
    searcher.limits.timeMode = InfiniteMode;
    searcher.nodeCeiling = 300;
    searcher.nodes = 299;
    EXPECT_TRUE(pollSearch(searcher));
    searcher.nodes = 300;
    EXPECT_FALSE(pollSearch(searcher));
    EXPECT_EQ(searcher.stopCode, StopRequested);
}

// A slow search (about 20 microseconds a node, as in a sanitizer build or a
// deep evaluation) must still stop close to its budget, not 30000 nodes later.
TEST_F(PollTest, SlowNodeRateDoesNotOvershootASmallBudget) {
    engine->searcher.limits.timeMode = ClockMode;
    engine->searcher.limits.clockTime[White] = 4000;  // four seconds left
    engine->searcher.limits.increment[White] = 0;
    engine->searcher.limits.movesToGo = 0;
    engine->searcher.searchCount = 10;
    engine->searcher.startTime = wallClockMicros();
    computeTimeLimit(engine->searcher);
    ASSERT_EQ(engine->searcher.timeLimit, 100000u);
    engine->searcher.pollCounter = 0;
    // Counted in calls, not in time: a loaded machine that deschedules the
    // busy loop makes the calls slower, never more numerous.
    const u64 budgetEnd = engine->searcher.startTime + 100000u;
    u64 callsPastBudget = 0;
    for (;;) {
        u64 until = wallClockMicros() + 20;
        while (wallClockMicros() < until) {
        }
        if (until >= budgetEnd) ++callsPastBudget;
        if (!pollSearch(engine->searcher)) break;
    }
    u64 spent = wallClockMicros() - engine->searcher.startTime;
    EXPECT_GE(spent, 100000u);
    // A fixed 30000-node interval would go on for up to 30000 calls past the
    // budget; the adapted one checks the clock every few milliseconds.
    EXPECT_LT(callsPastBudget, 3000u);
}

TEST(IterationEnd, Rules) {
    struct Case {
        int iteration, outcome, score;
        double elapsed;
        int stop;
    };
    const Case cases[] = {
        {1, 1, 0, 0, StopRequested},        // one root move
        {3, 2, 0, 0, StopRequested},        // no root move
        {6, 0, 31744, 0, StopRequested},    // mate score from iteration 6
        {6, 0, -31744, 0, StopRequested},
        {5, 0, 31900, 0, StopNone},         // mate before iteration 6 goes on
        {6, 0, 31743, 0, StopNone},
        {2, 0, 0, 600001, StopRequested},   // past 60 % of a 1 s budget
        {2, 0, 0, 600000, StopNone},
        {1, 0, 0, 900000, StopNone},        // not after the first iteration
    };
    auto engine = makeEngine();
    engine->searcher.timeLimit = 1000000;
    for (const Case& c : cases) {
        engine->searcher.stopCode = StopNone;
        iterationEndRules(engine->searcher, c.iteration, c.outcome, c.score, c.elapsed);
        EXPECT_EQ(engine->searcher.stopCode, c.stop) << c.iteration << " " << c.outcome << " " << c.score << " " << c.elapsed;
    }
}

}  // namespace
