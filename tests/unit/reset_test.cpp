/*
 * Tests the engine life cycle: initialise sizes the hash and pawn tables and clears the position's
 * history, newGame restores per-game defaults, and releaseEngine frees both tables and blanks the
 * board. The hash table and currentAge are reached through free functions, not through an Engine,
 * so every test ends with releaseEngine and the next one starts with initialise. Storing an entry
 * under SomeKey and then getting nullptr from probeTable is how a test shows the table was
 * emptied.
 */
#include "search/reset.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>

#include "board/fen.h"
#include "eval/pawns.h"
#include "frontend/engine.h"
#include "search/tt.h"

namespace {

// The copy the last probe filled.
HashEntry probed;

// Any key works here; it only has to be the same for the store and the later probe.
const u64 SomeKey = 0x0123456789abcdefull;

TEST(Initialise, BuildsTablesAndRecordsTheEngine) {
    auto engine = std::make_unique<Engine>();
    // Dirty the history counters and stacks first, so it is visible that initialise zeroes them.
    engine->game.position.historyCount = 7;
    engine->game.position.ply = 9;
    engine->game.position.keyStack[3] = 42;
    engine->game.position.history[5].hashKey = 42;
    initialise(*engine, 3);
    EXPECT_EQ(engine->game.hashSizeMb, 3);
    // The counts across these tests give 65536 entries per megabyte: 1 MB gives 65536, 2 MB gives
    // 131072 and 4 MB gives 262144.
    EXPECT_EQ(tableEntryCount(), 262144u);  // 3 MB rounds up to 4
    EXPECT_TRUE(pawnTableAllocated());
    EXPECT_EQ(engine->game.position.historyCount, 0);
    EXPECT_EQ(engine->game.position.ply, 0);
    EXPECT_EQ(engine->game.position.keyStack[3], 0u);
    EXPECT_EQ(engine->game.position.history[5].hashKey, 0u);

    // A second initialise resizes and empties the table.
    storeEntry(SomeKey, 1, 0, 4, 0, ExactBound);
    // Shrinking from 4 MB to 1 MB must also drop the entry stored just before.
    initialise(*engine, 1);
    EXPECT_EQ(tableEntryCount(), 65536u);
    EXPECT_EQ(probeTable(SomeKey, probed), nullptr);
    // Frees the tables, so the next test does not inherit this table's size or contents.
    releaseEngine(*engine);
}

TEST(NewGame, PutsBackTheDefaults) {
    auto engine = std::make_unique<Engine>();
    initialise(*engine, 2);
    // Dirty every field that a new game resets, and some it must leave alone.
    engine->searcher.ponderMove = 5;
    engine->searcher.searchCount = 17;
    engine->searcher.bestMove = 6;
    engine->searcher.searching = 1;
    engine->searcher.pondering = 1;
    engine->game.limits.timeMode = ClockMode;
    engine->game.limits.depthLimit = 3;
    engine->game.limits.maxDepth = 20;
    engine->searcher.pollInterval = 64;
    engine->searcher.pollCounter = 12;
    engine->game.limits.movesToGo = 0;
    engine->game.limits.increment[Black] = 1000;
    engine->game.limits.increment[White] = 2000;
    engine->searcher.timeLimit = 99;
    engine->game.limits.nodeLimit = 5;
    engine->game.limits.moveTime = 6;
    engine->searcher.startTime = 123456;
    engine->game.bookPly = 4;
    engine->game.gameMoveCount = 4;
    engine->game.limits.clockTime[Black] = 10;
    engine->game.limits.clockTime[White] = 20;
    engine->searcher.killers[7][1] = 77;
    engine->searcher.historyScores[White][Knight][F3] = 500;
    engine->searcher.stopCode = StopRequested;
    engine->game.limits.multiPv = 4;
    engine->game.ponder = 1;
    // A non-zero age shows that newGame puts the table's age back to 0.
    currentAge = 9;
    storeEntry(SomeKey, 1, 0, 4, 0, ExactBound);

    newGame(*engine);

    // Everything a new game owns matches a state that never was dirty.
    auto fresh = std::make_unique<Engine>();
    fresh->game.limits.multiPv = 4;  // not a new game's: compared apart below
    newGame(*fresh);
    EXPECT_EQ(engine->searcher.ponderMove, fresh->searcher.ponderMove);
    EXPECT_EQ(engine->searcher.searchCount, fresh->searcher.searchCount);
    EXPECT_EQ(engine->searcher.bestMove, fresh->searcher.bestMove);
    EXPECT_EQ(engine->searcher.searching, fresh->searcher.searching);
    EXPECT_EQ(engine->searcher.pondering, fresh->searcher.pondering);
    // A bytewise compare of all of SearchLimits catches any limits field that newGame leaves
    // dirty; multiPv matches only because both engines hold 4.
    EXPECT_EQ(std::memcmp(&engine->game.limits, &fresh->game.limits, sizeof(SearchLimits)), 0);
    EXPECT_EQ(engine->searcher.pollInterval, fresh->searcher.pollInterval);
    EXPECT_EQ(engine->searcher.pollCounter, fresh->searcher.pollCounter);
    EXPECT_EQ(engine->searcher.timeLimit, fresh->searcher.timeLimit);
    EXPECT_EQ(engine->searcher.startTime, fresh->searcher.startTime);
    EXPECT_EQ(engine->game.bookPly, fresh->game.bookPly);
    EXPECT_EQ(engine->game.gameMoveCount, fresh->game.gameMoveCount);
    EXPECT_EQ(std::memcmp(engine->searcher.killers, fresh->searcher.killers, sizeof engine->searcher.killers), 0);
    EXPECT_EQ(std::memcmp(engine->searcher.historyScores, fresh->searcher.historyScores, sizeof engine->searcher.historyScores), 0);
    EXPECT_EQ(engine->game.position.hashKey, fresh->game.position.hashKey);
    EXPECT_EQ(currentAge, 0u);
    EXPECT_EQ(probeTable(SomeKey, probed), nullptr);
    // Untouched: the stop code, the MultiPV count, the ponder option, the table size.
    EXPECT_EQ(engine->game.limits.multiPv, 4);
    EXPECT_EQ(engine->searcher.stopCode, StopRequested);
    EXPECT_EQ(engine->game.ponder, 1);
    // The 2 MB size from initialise survives: 2 × 65536 entries.
    EXPECT_EQ(tableEntryCount(), 131072u);
    // The start position is set up (no move number is kept).
    char fen[FenBufferSize];
    ASSERT_TRUE(writeFen(engine->game.position, fen));
    EXPECT_STREQ(fen, "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 0");
    releaseEngine(*engine);
}

TEST(Release, EmptiesEverythingAndTwiceIsHarmless) {
    auto engine = std::make_unique<Engine>();
    initialise(*engine, 1);
    newGame(*engine);
    engine->searcher.pondering = 1;
    engine->searcher.ponderMove = 9;
    engine->game.ponder = 1;

    // Releasing clears the ponder state and the occupancy, and sets the side to move, castle
    // rights, en passant file and fifty-move count to the values checked below.
    releaseEngine(*engine);
    EXPECT_EQ(engine->searcher.pondering, 0);
    EXPECT_EQ(engine->searcher.ponderMove, 0u);
    EXPECT_EQ(engine->game.ponder, 0);
    EXPECT_EQ(engine->game.position.occupied, 0u);
    EXPECT_EQ(engine->game.position.sideToMove, White);
    EXPECT_EQ(engine->game.position.opponent, Black);
    EXPECT_EQ(engine->game.position.castleRights, 15);
    EXPECT_EQ(engine->game.position.epFile, 0);
    EXPECT_EQ(engine->game.position.fiftyCount, 0);
    EXPECT_FALSE(tableAllocated());
    EXPECT_FALSE(pawnTableAllocated());
    storeEntry(SomeKey, 1, 0, 4, 0, ExactBound);  // no storage: nothing happens
    EXPECT_EQ(probeTable(SomeKey, probed), nullptr);

    // With searching at 0, a second release must not overwrite the stop code; StopNone is set
    // first so that any write would show.
    engine->searcher.searching = 0;
    engine->searcher.stopCode = StopNone;
    releaseEngine(*engine);
    EXPECT_EQ(engine->searcher.stopCode, StopNone);  // not searching: the stop code is left alone
    EXPECT_FALSE(tableAllocated());

    // initialise brings both tables back.
    initialise(*engine, 1);
    EXPECT_TRUE(tableAllocated());
    EXPECT_TRUE(pawnTableAllocated());
    releaseEngine(*engine);
}

}  // namespace
