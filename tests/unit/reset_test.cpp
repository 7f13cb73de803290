#include "search/reset.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>

#include "board/fen.h"
#include "eval/pawns.h"
#include "search/engine.h"
#include "search/tt.h"

namespace {

const u64 SomeKey = 0x0123456789abcdefull;

TEST(Initialise, BuildsTablesAndRecordsTheEngine) {
    auto engine = std::make_unique<Engine>();
    engine->position.historyCount = 7;
    engine->position.ply = 9;
    engine->position.keyStack[3] = 42;
    engine->position.history[5].hashKey = 42;
    initialise(*engine, 3);
    EXPECT_EQ(engine->hashSizeMb, 3);
    EXPECT_EQ(tableEntryCount(), 262144u);  // 3 MB rounds up to 4
    EXPECT_TRUE(pawnTableAllocated());
    EXPECT_EQ(engine->position.historyCount, 0);
    EXPECT_EQ(engine->position.ply, 0);
    EXPECT_EQ(engine->position.keyStack[3], 0u);
    EXPECT_EQ(engine->position.history[5].hashKey, 0u);

    // A second initialise resizes and empties the table.
    storeEntry(SomeKey, 1, 0, 4, 0, ExactBound);
    initialise(*engine, 1);
    EXPECT_EQ(tableEntryCount(), 65536u);
    EXPECT_EQ(probeTable(SomeKey), nullptr);
    releaseEngine(*engine);
}

TEST(NewGame, PutsBackTheDefaults) {
    auto engine = std::make_unique<Engine>();
    initialise(*engine, 2);
    // Dirty every field that a new game resets, and some it must leave alone.
    engine->ponderMove = 5;
    engine->searchCount = 17;
    engine->bestMove = 6;
    engine->searching = 1;
    engine->pondering = 1;
    engine->limits.timeMode = ClockMode;
    engine->limits.depthLimit = 3;
    engine->limits.maxDepth = 20;
    engine->pollInterval = 64;
    engine->pollCounter = 12;
    engine->limits.movesToGo = 0;
    engine->limits.increment[Black] = 1000;
    engine->limits.increment[White] = 2000;
    engine->timeLimit = 99;
    engine->limits.nodeLimit = 5;
    engine->limits.moveTime = 6;
    engine->startTime = 123456;
    engine->bookPly = 4;
    engine->gameMoveCount = 4;
    engine->limits.clockTime[Black] = 10;
    engine->limits.clockTime[White] = 20;
    engine->killers[7][1] = 77;
    engine->historyScores[White][Knight][F3] = 500;
    engine->stopCode = StopRequested;
    engine->limits.multiPv = 4;
    engine->ponderOption = 1;
    currentAge = 9;
    storeEntry(SomeKey, 1, 0, 4, 0, ExactBound);

    newGame(*engine);

    // Everything a new game owns matches a state that never was dirty.
    auto fresh = std::make_unique<Engine>();
    fresh->limits.multiPv = 4;  // not a new game's: compared apart below
    newGame(*fresh);
    EXPECT_EQ(engine->ponderMove, fresh->ponderMove);
    EXPECT_EQ(engine->searchCount, fresh->searchCount);
    EXPECT_EQ(engine->bestMove, fresh->bestMove);
    EXPECT_EQ(engine->searching, fresh->searching);
    EXPECT_EQ(engine->pondering, fresh->pondering);
    EXPECT_EQ(std::memcmp(&engine->limits, &fresh->limits, sizeof(SearchLimits)), 0);
    EXPECT_EQ(engine->pollInterval, fresh->pollInterval);
    EXPECT_EQ(engine->pollCounter, fresh->pollCounter);
    EXPECT_EQ(engine->timeLimit, fresh->timeLimit);
    EXPECT_EQ(engine->startTime, fresh->startTime);
    EXPECT_EQ(engine->bookPly, fresh->bookPly);
    EXPECT_EQ(engine->gameMoveCount, fresh->gameMoveCount);
    EXPECT_EQ(std::memcmp(engine->killers, fresh->killers, sizeof engine->killers), 0);
    EXPECT_EQ(std::memcmp(engine->historyScores, fresh->historyScores, sizeof engine->historyScores), 0);
    EXPECT_EQ(engine->position.hashKey, fresh->position.hashKey);
    EXPECT_EQ(currentAge, 0u);
    EXPECT_EQ(probeTable(SomeKey), nullptr);
    // Untouched: the stop code, the MultiPV count, the ponder option, the table size.
    EXPECT_EQ(engine->limits.multiPv, 4);
    EXPECT_EQ(engine->stopCode, StopRequested);
    EXPECT_EQ(engine->ponderOption, 1);
    EXPECT_EQ(tableEntryCount(), 131072u);
    // The start position is set up (no move number is kept).
    char fen[FenBufferSize];
    ASSERT_TRUE(writeFen(engine->position, fen));
    EXPECT_STREQ(fen, "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 0");
    releaseEngine(*engine);
}

TEST(Release, EmptiesEverythingAndTwiceIsHarmless) {
    auto engine = std::make_unique<Engine>();
    initialise(*engine, 1);
    newGame(*engine);
    engine->searching = 1;
    engine->stopCode = StopNone;
    engine->pondering = 1;
    engine->ponderMove = 9;
    engine->ponderOption = 1;

    releaseEngine(*engine);
    EXPECT_EQ(engine->pondering, 0);
    EXPECT_EQ(engine->ponderMove, 0u);
    EXPECT_EQ(engine->ponderOption, 0);
    EXPECT_EQ(engine->stopCode, StopAbort);
    EXPECT_EQ(engine->position.occupied, 0u);
    EXPECT_EQ(engine->position.sideToMove, White);
    EXPECT_EQ(engine->position.opponent, Black);
    EXPECT_EQ(engine->position.castleRights, 15);
    EXPECT_EQ(engine->position.epFile, 0);
    EXPECT_EQ(engine->position.fiftyCount, 0);
    EXPECT_FALSE(tableAllocated());
    EXPECT_FALSE(pawnTableAllocated());
    storeEntry(SomeKey, 1, 0, 4, 0, ExactBound);  // no storage: nothing happens
    EXPECT_EQ(probeTable(SomeKey), nullptr);

    engine->searching = 0;
    engine->stopCode = StopNone;
    releaseEngine(*engine);
    EXPECT_EQ(engine->stopCode, StopNone);  // not searching: the stop code is left alone
    EXPECT_FALSE(tableAllocated());

    // initialise brings both tables back.
    initialise(*engine, 1);
    EXPECT_TRUE(tableAllocated());
    EXPECT_TRUE(pawnTableAllocated());
    releaseEngine(*engine);
}

}  // namespace
