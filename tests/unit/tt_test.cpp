#include "search/tt.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "search/syzygy.h"

namespace {

// The copy the last probe filled.
HashEntry probed;

// Keys that share bucket 64 of any table: same low 32 bits, different high bits.
u64 bucketKey(u32 n) { return (u64(n) << 32) | 64; }

int storedRaw(const HashEntry& e) { return i32(e.info) >> 16; }

class TableTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(allocateTable(1)); }
    void TearDown() override {
        setTableAllocator(nullptr);
        releaseTable();
    }
    // Slot (0..3) of a key within its bucket; buckets are 64-byte aligned.
    static int slotOf(u64 key) {
        const TableSlot* slot = findTableSlot(key);
        return slot == nullptr ? -1 : int((reinterpret_cast<std::uintptr_t>(slot) >> 4) & 3);
    }
};

TEST(TableSize, RequestsRoundUpToPowersOfTwo) {
    struct Case {
        u32 requested, megabytes;
    };
    const Case cases[] = {{0, 1},        {1, 1},         {2, 2},         {3, 4},         {5, 8},
                          {32, 32},      {100, 128},     {8192, 8192},   {16385, 32768}, {32768, 32768},
                          {32769, 1},    {0xffffffffu, 1}};
    for (const Case& c : cases) EXPECT_EQ(tableMegabytesFor(c.requested), c.megabytes) << c.requested;
}

TEST(TableSize, EntryCountsAndAlignment) {
    struct Case {
        u32 requested, entries;
    };
    const Case cases[] = {{0, 65536}, {1, 65536}, {2, 131072}, {3, 262144}, {32769, 65536}};
    for (const Case& c : cases) {
        ASSERT_TRUE(allocateTable(c.requested));
        EXPECT_EQ(tableEntryCount(), c.entries) << c.requested;
        // The last bucket must be reachable and every bucket must start a 64-byte block.
        for (u64 key : {u64(0x100000000ull), u64(0xffffffffull | 1ull << 40), u64(0x12345678abcdefull)}) {
            storeEntry(key, 7, 0, 4, 0, ExactBound);
            const TableSlot* slot = findTableSlot(key);
            ASSERT_NE(slot, nullptr);
            EXPECT_EQ(reinterpret_cast<std::uintptr_t>(slot) % 64, 0u);
        }
    }
    releaseTable();
}

std::vector<std::size_t> requestedSizes;
std::size_t largestGranted = 0;
void* recordingAllocator(std::size_t bytes) {
    requestedSizes.push_back(bytes);
    return bytes <= largestGranted ? std::malloc(bytes) : nullptr;
}

TEST(TableSize, OutOfMemoryFallsBackToHalfTheSize) {
    requestedSizes.clear();
    largestGranted = 2 * 1048576 + 63;
    setTableAllocator(recordingAllocator);
    testing::internal::CaptureStderr();
    EXPECT_TRUE(allocateTable(8));
    std::string err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(err, "Hash table : out of memory\nHash table : out of memory\n");
    EXPECT_EQ(tableEntryCount(), 131072u);
    EXPECT_EQ(requestedSizes, (std::vector<std::size_t>{8 * 1048576 + 63, 4 * 1048576 + 63, 2 * 1048576 + 63}));
    setTableAllocator(nullptr);
    releaseTable();
}

// One block the test keeps, handed out filled with a mark so that it shows
// whether the table cleared it; its release notes what tableWritten() says.
std::vector<unsigned char> markedBlock;
bool writtenAtRelease = false;
void* markedAllocator(std::size_t bytes) {
    markedBlock.assign(bytes, 0xab);
    return markedBlock.data();
}
void keepingRelease(void*) { writtenAtRelease = tableWritten(); }
bool blockIs(unsigned char value) {
    return std::all_of(markedBlock.begin(), markedBlock.end(), [value](unsigned char b) { return b == value; });
}

TEST(TableAllocator, BlockIsClearedUnlessItComesZeroed) {
    releaseTable();
    for (bool zeroed : {false, true}) {
        setTableAllocator(markedAllocator, keepingRelease, zeroed);
        ASSERT_TRUE(allocateTable(1));
        EXPECT_EQ(blockIs(0), !zeroed) << zeroed;
        EXPECT_EQ(blockIs(0xab), zeroed) << zeroed;
        releaseTable();
        setTableAllocator(nullptr);
    }
}

TEST(TableAllocator, ReleaseTellsWhetherTheBlockWasWritten) {
    releaseTable();
    setTableAllocator(markedAllocator, keepingRelease);
    struct Case {
        bool store, clear, written;
    };
    const Case cases[] = {{false, false, false}, {true, false, true}, {true, true, false}};
    for (const Case& c : cases) {
        ASSERT_TRUE(allocateTable(1));
        EXPECT_FALSE(tableWritten());
        if (c.store) storeEntry(bucketKey(1), 7, 0, 4, 0, ExactBound);
        if (c.clear) clearTable();
        EXPECT_EQ(tableWritten(), c.written);
        writtenAtRelease = !c.written;
        releaseTable();
        EXPECT_EQ(writtenAtRelease, c.written) << c.store << c.clear;
    }
    setTableAllocator(nullptr);
}

TEST(TableSize, TotalFailureLeavesNoStorage) {
    requestedSizes.clear();
    largestGranted = 0;
    setTableAllocator(recordingAllocator);
    testing::internal::CaptureStderr();
    EXPECT_FALSE(allocateTable(4096));
    std::string err = testing::internal::GetCapturedStderr();
    setTableAllocator(nullptr);
    // 4096, 2048, ..., 1 MB: thirteen attempts, one message each.
    std::string expected;
    for (int i = 0; i < 13; ++i) expected += "Hash table : out of memory\n";
    EXPECT_EQ(err, expected);
#ifdef QUORLE_32BIT
    // 4096 MB x 16 + 63 bytes does not fit a 32-bit size: refused before asking.
    ASSERT_EQ(requestedSizes.size(), 12u);
    EXPECT_EQ(requestedSizes.front(), std::size_t(2048) * 1048576 + 63);
#else
    ASSERT_EQ(requestedSizes.size(), 13u);
    EXPECT_EQ(requestedSizes.front(), std::size_t(4096) * 1048576 + 63);
#endif
    EXPECT_FALSE(tableAllocated());
    EXPECT_EQ(tableEntryCount(), 0u);
    // A table without storage finds nothing and takes nothing.
    storeEntry(bucketKey(1), 5, 10, 8, 0, ExactBound);
    storeMoveHint(bucketKey(1), 5);
    EXPECT_EQ(probeTable(bucketKey(1), probed), nullptr);
    clearTable();
    releaseTable();
    releaseTable();
}

TEST_F(TableTest, EmptyBucketUsesFirstEntryAndMovelessStoreKeepsMove) {
    currentAge = 3;
    storeEntry(bucketKey(1), 0x1234, 50, 12, 0, LowerBound);
    HashEntry* e = probeTable(bucketKey(1), probed);
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(e->move, 0x1234u);
    currentAge = 4;
    storeEntry(bucketKey(1), 0, -20, 8, 0, UpperBound);
    EXPECT_EQ(probeTable(bucketKey(1), probed), e);
    EXPECT_EQ(e->move, 0x1234u);
    EXPECT_EQ(entryDepth(*e), 8);
    EXPECT_EQ(entryBound(*e), UpperBound);
    EXPECT_EQ(entryAge(*e), 4);
    EXPECT_EQ(entryScore(*e, 0), -20);
    // A store with a move replaces it.
    storeEntry(bucketKey(1), 0x99, -20, 8, 0, UpperBound);
    ASSERT_EQ(probeTable(bucketKey(1), probed), e);
    EXPECT_EQ(e->move, 0x99u);
}

TEST_F(TableTest, ReplacementChoosesOldThenShallow) {
    struct Case {
        int ages[4];  // 0 = current, 1 = an earlier search
        int depths[4];
        int replaced;
    };
    const Case cases[] = {
        {{0, 0, 0, 0}, {8, 4, 4, 12}, 1},    // all current: shallowest, earlier slot on a tie
        {{0, 1, 1, 0}, {2, 20, 12, 1}, 2},   // old entries first, whatever the current depths
        {{1, 1, 1, 1}, {9, 9, 9, 9}, 0},     // all old and equal: the first
        {{0, 0, 0, 1}, {0, 0, 0, 500}, 3},   // one old entry, however deep
    };
    for (const Case& c : cases) {
        clearTable();
        for (u32 i = 0; i < 4; ++i) {
            currentAge = c.ages[i] ? 7 : 8;
            storeEntry(bucketKey(i + 1), 100 + i, 0, c.depths[i], 0, ExactBound);
        }
        currentAge = 8;
        storeEntry(bucketKey(9), 0, 33, 4, 0, LowerBound);
        EXPECT_EQ(slotOf(bucketKey(9)), c.replaced);
        HashEntry* e = probeTable(bucketKey(9), probed);
        ASSERT_NE(e, nullptr);
        EXPECT_EQ(e->move, 0u);  // a replaced entry's move is not inherited
        for (u32 i = 0; i < 4; ++i)
            EXPECT_EQ(probeTable(bucketKey(i + 1), probed) != nullptr, int(i) != c.replaced) << i;
    }
}

// Mate and tablebase scores (from TablebaseWinThreshold on) carry their
// distance from the node; the scores below stay as they are.
TEST_F(TableTest, MateScoresAreStoredRelativeToTheNode) {
    struct Case {
        int score, storePly, stored, probePly, probed;
    };
    const Case cases[] = {
        {32000 - 10, 6, 32000 - 4, 10, 32000 - 14},
        {-(32000 - 10), 6, -(32000 - 4), 10, -(32000 - 14)},
        {TablebaseWinThreshold - 1, 6, TablebaseWinThreshold - 1, 10, TablebaseWinThreshold - 1},
        {-(TablebaseWinThreshold - 1), 6, -(TablebaseWinThreshold - 1), 10, -(TablebaseWinThreshold - 1)},
        {TablebaseWinScore - 6, 6, TablebaseWinScore, 10, TablebaseWinScore - 10},
        {-(TablebaseWinScore - 6), 6, -TablebaseWinScore, 10, -(TablebaseWinScore - 10)},
        {31745, 3, 31748, 0, 31748},
        {-32001, 0, -32001, 0, -32001},
        {123, 40, 123, 2, 123},
    };
    for (const Case& c : cases) {
        clearTable();
        storeEntry(bucketKey(1), 1, c.score, 8, c.storePly, ExactBound);
        HashEntry* e = probeTable(bucketKey(1), probed);
        ASSERT_NE(e, nullptr);
        EXPECT_EQ(storedRaw(*e), c.stored) << c.score;
        EXPECT_EQ(entryScore(*e, c.probePly), c.probed) << c.score;
        EXPECT_EQ(entryDepth(*e), 8);
        EXPECT_EQ(entryBound(*e), ExactBound);
    }
}

TEST_F(TableTest, CutoffFollowsBoundAndDepth) {
    struct Case {
        int bound, score, entryDepth, depth, alpha, beta;
        bool cutoff;
    };
    const Case cases[] = {
        {UpperBound, 50, 8, 8, 50, 60, true},    {UpperBound, 50, 8, 8, 49, 60, false},
        {LowerBound, 50, 8, 8, 40, 50, true},    {LowerBound, 50, 8, 8, 40, 51, false},
        {ExactBound, 50, 8, 8, -100, 100, true}, {ExactBound, 50, 7, 8, -100, 100, false},
        {ExactBound, 50, 9, 8, -100, 100, true}, {LowerBound, 50, 7, 8, -100, 0, false},
    };
    for (const Case& c : cases) {
        clearTable();
        currentAge = 2;
        storeEntry(bucketKey(1), 0x55, c.score, c.entryDepth, 0, c.bound);
        currentAge = 3;
        HashEntry* e = probeTable(bucketKey(1), probed);
        ASSERT_NE(e, nullptr);
        int score = -9999;
        EXPECT_EQ(tableCutoff(*e, c.depth, 0, c.alpha, c.beta, score), c.cutoff)
            << c.bound << " " << c.alpha << " " << c.beta;
        if (c.cutoff) {
            EXPECT_EQ(score, c.score);
        }
        // Only a cutoff confirms the entry for this search; nothing else changes.
        EXPECT_EQ(entryAge(*e), c.cutoff ? 3 : 2);
        EXPECT_EQ(entryDepth(*e), c.entryDepth);
        EXPECT_EQ(entryBound(*e), c.bound);
        EXPECT_EQ(e->move, 0x55u);
    }
}

TEST_F(TableTest, CutoffReturnsMateScoreAtTheProbingPly) {
    storeEntry(bucketKey(1), 1, 32000 - 10, 20, 6, LowerBound);
    HashEntry* e = probeTable(bucketKey(1), probed);
    ASSERT_NE(e, nullptr);
    int score = 0;
    ASSERT_TRUE(tableCutoff(*e, 20, 10, 0, 31000, score));
    EXPECT_EQ(score, 32000 - 14);
}

TEST_F(TableTest, DepthBeyondTheFieldIsClamped) {
    currentAge = 5;
    storeEntry(bucketKey(1), 1, -77, 4 * 200, 0, LowerBound);
    HashEntry* e = probeTable(bucketKey(1), probed);
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(entryDepth(*e), 511);
    EXPECT_EQ(entryAge(*e), 5);
    EXPECT_EQ(entryBound(*e), LowerBound);
    EXPECT_EQ(entryScore(*e, 0), -77);
}

TEST_F(TableTest, AgeWrapsAfterThirtyTwoSearches) {
    currentAge = 0;
    storeEntry(bucketKey(1), 1, 0, 4, 0, ExactBound);
    storeEntry(bucketKey(2), 2, 0, 8, 0, ExactBound);
    storeEntry(bucketKey(3), 3, 0, 12, 0, ExactBound);
    advanceTableAge();
    storeEntry(bucketKey(4), 4, 0, 16, 0, ExactBound);
    for (int i = 0; i < 31; ++i) advanceTableAge();
    ASSERT_EQ(currentAge, 0u);
    // The first three are current again; only the deep entry of search 1 is old.
    storeEntry(bucketKey(9), 9, 0, 4, 0, ExactBound);
    EXPECT_EQ(slotOf(bucketKey(9)), 3);
}

TEST_F(TableTest, ClearEmptiesAndResetsAge) {
    currentAge = 17;
    storeEntry(bucketKey(1), 1, 0, 4, 0, ExactBound);
    clearTable();
    EXPECT_EQ(currentAge, 0u);
    EXPECT_EQ(probeTable(bucketKey(1), probed), nullptr);
    // Writes after a clear are cleared by the next one too (a clear with
    // nothing written skips the fill), move hints included.
    clearTable();
    storeMoveHint(bucketKey(2), 7);
    ASSERT_NE(probeTable(bucketKey(2), probed), nullptr);
    clearTable();
    EXPECT_EQ(probeTable(bucketKey(2), probed), nullptr);
    currentAge = 9;
    ASSERT_TRUE(allocateTable(1));
    EXPECT_EQ(currentAge, 0u);
}

TEST_F(TableTest, MoveHints) {
    // An exact entry with the same move: only its age is refreshed.
    currentAge = 1;
    storeEntry(bucketKey(1), 0x10, 40, 12, 0, ExactBound);
    currentAge = 2;
    storeMoveHint(bucketKey(1), 0x10);
    HashEntry* e = probeTable(bucketKey(1), probed);
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(entryAge(*e), 2);
    EXPECT_EQ(entryDepth(*e), 12);
    EXPECT_EQ(entryScore(*e, 0), 40);

    // An exact entry with another move, a bound entry, or no entry: a depth-0
    // exact hint with score 0 that orders moves and never cuts off.
    struct Case {
        bool present;
        int bound;
    };
    const Case cases[] = {{true, ExactBound}, {true, LowerBound}, {true, UpperBound}, {false, ExactBound}};
    for (const Case& c : cases) {
        clearTable();
        currentAge = 1;
        if (c.present) storeEntry(bucketKey(1), 0x10, 40, 12, 0, c.bound);
        currentAge = 2;
        storeMoveHint(bucketKey(1), 0x20);
        HashEntry* h = probeTable(bucketKey(1), probed);
        ASSERT_NE(h, nullptr);
        EXPECT_EQ(h->move, 0x20u);
        EXPECT_EQ(h->info, 2u << 11);
        int score = 0;
        EXPECT_FALSE(tableCutoff(*h, 4, 0, -100, 100, score));
        EXPECT_EQ(slotOf(bucketKey(1)), 0);
    }

    // A full bucket of other keys: the hint takes the replacement slot.
    clearTable();
    currentAge = 1;
    for (u32 i = 0; i < 4; ++i) storeEntry(bucketKey(i + 1), 1, 0, i == 2 ? 4 : 40, 0, ExactBound);
    storeMoveHint(bucketKey(9), 0x30);
    EXPECT_EQ(slotOf(bucketKey(9)), 2);
}

TEST_F(TableTest, ReleaseTwiceIsHarmless) {
    storeEntry(bucketKey(1), 1, 0, 4, 0, ExactBound);
    releaseTable();
    releaseTable();
    EXPECT_FALSE(tableAllocated());
    EXPECT_EQ(probeTable(bucketKey(1), probed), nullptr);
    storeEntry(bucketKey(1), 1, 0, 4, 0, ExactBound);
    EXPECT_EQ(probeTable(bucketKey(1), probed), nullptr);
}

TEST_F(TableTest, HalfWrittenSlotIsAMiss) {
    storeEntry(bucketKey(1), 0x1234, 50, 12, 0, LowerBound);
    TableSlot* slot = const_cast<TableSlot*>(findTableSlot(bucketKey(1)));
    ASSERT_NE(slot, nullptr);
    // Another thread's write of bucketKey(2) to this slot: its data word has
    // landed, its check word not yet. Neither key may read the mixture.
    const u64 otherData = u64(0x5678) | u64(u32(7) << 2 | u32(ExactBound)) << 32;
    slot->data.store(otherData);
    EXPECT_EQ(probeTable(bucketKey(1), probed), nullptr);
    EXPECT_EQ(probeTable(bucketKey(2), probed), nullptr);
    // Its check word lands: the slot now holds that write whole.
    slot->check.store(bucketKey(2) ^ otherData);
    ASSERT_NE(probeTable(bucketKey(2), probed), nullptr);
    EXPECT_EQ(probed.move, 0x5678u);
    EXPECT_EQ(entryDepth(probed), 7);
    EXPECT_EQ(probeTable(bucketKey(1), probed), nullptr);
}

}  // namespace

// hashfull counts the sampled slots that the current search wrote: one entry
// in each of the first 250 buckets fills 250 of the first 1000 slots; a new
// search (a new age) starts again from 0.
TEST_F(TableTest, HashfullCountsEntriesOfTheCurrentAge) {
    EXPECT_EQ(tableHashfull(), 0);
    for (u64 bucket = 0; bucket < 250; ++bucket) storeEntry((u64(1) << 40) | (bucket * 4), 0, 0, 4, 0, ExactBound);
    EXPECT_EQ(tableHashfull(), 250);
    advanceTableAge();
    EXPECT_EQ(tableHashfull(), 0);
}
