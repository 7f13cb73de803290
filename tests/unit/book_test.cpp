// Opening book: the file format byte by byte, loading (including damaged
// files), merging, lookup and the weighted choice.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "book/book.h"
#include "book/polyglotbook.h"
#include "frontend/engine.h"
#include "frontend/game.h"

namespace {

struct Bytes {
    std::vector<u8> data;
    Bytes& text(const char* s) {
        while (*s) data.push_back(static_cast<u8>(*s++));
        return *this;
    }
    Bytes& u8v(u8 v) {
        data.push_back(v);
        return *this;
    }
    Bytes& u32v(u32 v) {
        for (int i = 0; i < 4; ++i) data.push_back(static_cast<u8>(v >> (8 * i)));
        return *this;
    }
    Bytes& u64v(u64 v) {
        for (int i = 0; i < 8; ++i) data.push_back(static_cast<u8>(v >> (8 * i)));
        return *this;
    }
    Bytes& header(u32 records) { return text("BOOK").u32v(0x00010001).u32v(records); }
    Bytes& record(u64 key, u32 moves) { return u64v(key).u32v(moves); }
    Bytes& move(u32 move, u32 weight, u8 white = 0, u8 black = 0) { return u32v(move).u32v(weight).u8v(white).u8v(black); }
};

class Book : public ::testing::Test {
protected:
    void SetUp() override {
        engine_ = std::make_unique<Engine>();
        char pattern[] = "/tmp/quorle-book-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        dir_ = pattern;
        clearBook();
    }
    void TearDown() override {
        clearBook();
        for (const std::string& f : files_) remove(f.c_str());
        rmdir(dir_.c_str());
    }
    std::string write(const std::vector<u8>& bytes) {
        const std::string name = dir_ + "/book" + std::to_string(files_.size()) + ".bin";
        FILE* f = fopen(name.c_str(), "wb");
        EXPECT_NE(f, nullptr);
        if (!bytes.empty()) fwrite(bytes.data(), 1, bytes.size(), f);
        fclose(f);
        files_.push_back(name);
        return name;
    }
    std::vector<u8> readAll(const std::string& name) {
        std::vector<u8> bytes;
        FILE* f = fopen(name.c_str(), "rb");
        EXPECT_NE(f, nullptr);
        for (int c; f && (c = fgetc(f)) != EOF;) bytes.push_back(static_cast<u8>(c));
        if (f) fclose(f);
        return bytes;
    }
    bool load(const std::string& name) { return loadBook(engine_->game, name.c_str()); }

    std::unique_ptr<Engine> engine_;
    std::string dir_;
    std::vector<std::string> files_;
};

// Three positions, written as the builder would (ascending keys, moves by weight).
Bytes sampleBook() {
    Bytes b;
    b.header(3);
    b.record(0x10, 2).move(0x100, 9, 40, 30).move(0x101, 3, 100, 0);
    b.record(0x8000000000000000ULL, 1).move(0x200, 1, 0, 100);
    b.record(0xfffffffffffffff0ULL, 1).move(0x300, 70000, 255, 7);
    return b;
}

TEST_F(Book, LoadsSampleAndFindsEveryKey) {
    ASSERT_TRUE(load(write(sampleBook().data)));
    EXPECT_EQ(engine_->game.bookUsable, 1);
    EXPECT_EQ(engine_->game.bookMaxPly, 20);
    ASSERT_EQ(bookEntryCount(), 3u);

    const BookEntry* first = findBookEntry(0x10);
    ASSERT_NE(first, nullptr);
    ASSERT_EQ(first->moveCount, 2u);
    EXPECT_EQ(first->moves[0].move, 0x100u);
    EXPECT_EQ(first->moves[0].weight, 9u);
    EXPECT_EQ(first->moves[0].whiteWinRate, 40);
    EXPECT_EQ(first->moves[0].blackWinRate, 30);
    EXPECT_EQ(first->moves[1].move, 0x101u);

    ASSERT_NE(findBookEntry(0x8000000000000000ULL), nullptr);  // keys compare unsigned
    const BookEntry* last = findBookEntry(0xfffffffffffffff0ULL);
    ASSERT_NE(last, nullptr);
    EXPECT_EQ(last->moves[0].weight, 70000u);
    EXPECT_EQ(last->moves[0].whiteWinRate, 255);

    for (u64 absent : {u64(0), u64(0xf), u64(0x11), u64(0x7fffffffffffffffULL), u64(0xffffffffffffffffULL)})
        EXPECT_EQ(findBookEntry(absent), nullptr) << absent;
}

TEST_F(Book, LookupOnEmptyAndOneEntryBooks) {
    EXPECT_EQ(findBookEntry(0), nullptr);
    EXPECT_EQ(findBookEntry(~0ULL), nullptr);
    addBookMove(500, 1, 1, 0, 0);
    EXPECT_NE(findBookEntry(500), nullptr);
    EXPECT_EQ(findBookEntry(499), nullptr);
    EXPECT_EQ(findBookEntry(501), nullptr);
    EXPECT_EQ(findBookEntry(0), nullptr);
    EXPECT_EQ(findBookEntry(~0ULL), nullptr);
}

TEST_F(Book, DamagedFilesFailLikeMissingOnes) {
    const std::vector<u8> good = sampleBook().data;
    std::vector<std::vector<u8>> bad;
    for (size_t length = 0; length < good.size(); ++length)
        bad.emplace_back(good.begin(), good.begin() + static_cast<long>(length));  // every truncation
    std::vector<u8> trailing = good;
    trailing.push_back(0);
    bad.push_back(trailing);                                       // a byte after the last record
    bad.push_back(Bytes().text("KOOB").u32v(0x00010001).u32v(0).data);  // wrong magic
    bad.push_back(Bytes().text("book").u32v(0x00010001).u32v(0).data);
    bad.push_back(Bytes().header(2).record(1, 1).move(5, 1).data);  // fewer records than counted
    bad.push_back(Bytes().header(1).record(1, 0xffffffffu).move(5, 1).data);  // huge move count

    for (size_t i = 0; i < bad.size(); ++i) {
        ASSERT_TRUE(load(write(good)));  // a good book first: a failed load must empty it
        engine_->game.bookUsable = 0;
        engine_->game.bookMaxPly = 0;
        EXPECT_FALSE(load(write(bad[i]))) << "case " << i;
        EXPECT_EQ(bookEntryCount(), 0u) << "case " << i;
        EXPECT_EQ(findBookEntry(0x10), nullptr) << "case " << i;
        EXPECT_EQ(engine_->game.bookUsable, 1) << "case " << i;  // set whatever the outcome
        EXPECT_EQ(engine_->game.bookMaxPly, 20) << "case " << i;
    }
    ASSERT_TRUE(load(write(good)));
    EXPECT_FALSE(load(dir_ + "/missing.bin"));
    EXPECT_EQ(bookEntryCount(), 0u);
}

TEST_F(Book, BytesInMemoryLoadLikeTheFile) {
    const std::vector<u8> good = sampleBook().data;
    std::vector<std::vector<u8>> cases = {good, Bytes().header(0).data, {}};
    for (size_t length = 0; length < good.size(); length += 7) cases.emplace_back(good.begin(), good.begin() + long(length));
    cases.push_back(Bytes().header(2).record(9, 1).move(5, 1).record(3, 1).move(6, 2).data);  // unsorted
    // Polyglot entries (big-endian key, move e2e4, weight, learn): two whole
    // ones, and one cut short.
    const std::vector<u8> polyglot = {0x46, 0x3b, 0x96, 0x18, 0x16, 0x91, 0xfc, 0x9c, 0x03, 0x1c, 0, 1, 0, 0, 0, 0,
                                      0x82, 0x3c, 0x9b, 0x50, 0xfd, 0x11, 0x41, 0x96, 0x0d, 0x24, 0, 1, 0, 0, 0, 0};
    cases.push_back(polyglot);
    cases.emplace_back(polyglot.begin(), polyglot.end() - 1);
    for (size_t i = 0; i < cases.size(); ++i) {
        const bool fromFile = load(write(cases[i]));
        std::vector<BookEntry> fileEntries;
        for (u32 e = 0; e < bookEntryCount(); ++e) fileEntries.push_back(bookEntryAt(e));
        const size_t filePolyglotEntries = polyglotEntryCount();
        engine_->game.bookUsable = 0;
        EXPECT_EQ(loadBookFromMemory(engine_->game, cases[i].data(), cases[i].size()), fromFile) << "case " << i;
        EXPECT_EQ(engine_->game.bookUsable, 1);
        EXPECT_EQ(polyglotEntryCount(), filePolyglotEntries) << "case " << i;
        ASSERT_EQ(bookEntryCount(), fileEntries.size()) << "case " << i;
        for (size_t e = 0; e < fileEntries.size(); ++e) {
            EXPECT_EQ(bookEntryAt(u32(e)).key, fileEntries[e].key);
            EXPECT_EQ(bookEntryAt(u32(e)).moveCount, fileEntries[e].moveCount);
        }
    }
}

TEST_F(Book, EmptyBookFileLoads) {
    EXPECT_TRUE(load(write(Bytes().header(0).data)));
    EXPECT_EQ(bookEntryCount(), 0u);
    // The format word is not checked.
    EXPECT_TRUE(load(write(Bytes().text("BOOK").u32v(0xdeadbeef).u32v(0).data)));
}

TEST_F(Book, ExtraAndRepeatedMovesAreIgnoredAndRecordsMerge) {
    Bytes b;
    b.header(3);
    b.record(7, 20);
    for (u32 m = 1; m <= 20; ++m) b.move(m, 100 - m);
    b.record(9, 3).move(1, 5).move(1, 50, 9, 9).move(2, 6);  // move 1 twice: the first stays
    b.record(9, 2).move(3, 7).move(2, 60);                   // same key again: merged in file order
    ASSERT_TRUE(load(write(b.data)));

    const BookEntry* twenty = findBookEntry(7);
    ASSERT_NE(twenty, nullptr);
    ASSERT_EQ(twenty->moveCount, 16u);
    for (u32 i = 0; i < 16; ++i) EXPECT_EQ(twenty->moves[i].move, i + 1);

    const BookEntry* merged = findBookEntry(9);
    ASSERT_NE(merged, nullptr);
    ASSERT_EQ(merged->moveCount, 3u);
    EXPECT_EQ(merged->moves[0].move, 1u);
    EXPECT_EQ(merged->moves[0].weight, 5u);
    EXPECT_EQ(merged->moves[0].whiteWinRate, 0);
    EXPECT_EQ(merged->moves[1].move, 2u);
    EXPECT_EQ(merged->moves[1].weight, 6u);
    EXPECT_EQ(merged->moves[2].move, 3u);
    EXPECT_EQ(bookEntryCount(), 2u);
}

TEST_F(Book, KeysOutOfOrderAreSortedAfterLoading) {
    Bytes b;
    b.header(5);
    const u64 keys[] = {50, 10, 40, 20, 30};
    for (u64 k : keys) b.record(k, 1).move(static_cast<u32>(k), 1);
    ASSERT_TRUE(load(write(b.data)));
    ASSERT_EQ(bookEntryCount(), 5u);
    for (u32 i = 0; i + 1 < bookEntryCount(); ++i) EXPECT_LT(bookEntryAt(i).key, bookEntryAt(i + 1).key);
    for (u64 k : keys) {
        const BookEntry* e = findBookEntry(k);
        ASSERT_NE(e, nullptr) << k;
        EXPECT_EQ(e->moves[0].move, k);
    }
    // The key index follows the sort: adding to an existing key reaches that entry.
    addBookMove(10, 99, 1, 0, 0);
    EXPECT_EQ(findBookEntry(10)->moveCount, 2u);
    EXPECT_EQ(bookEntryCount(), 5u);
}

TEST_F(Book, LoadingTwiceGivesTheSameBook) {
    const std::string name = write(sampleBook().data);
    ASSERT_TRUE(load(name));
    ASSERT_TRUE(load(name));
    ASSERT_EQ(bookEntryCount(), 3u);
    EXPECT_EQ(findBookEntry(0x10)->moveCount, 2u);
}

TEST_F(Book, WrittenBytesFollowTheLayout) {
    // Added out of order, moves not by weight: sortBook orders both.
    addBookMove(0x0102030405060708ULL, 0xaabbccdd, 2, 50, 25);
    addBookMove(0x0102030405060708ULL, 0x11, 7, 1, 2);
    addBookMove(0x0102030405060708ULL, 0x12, 7, 3, 4);  // equal weight: stays after 0x11
    addBookMove(0x01, 0x22, 1, 100, 0);
    sortBook();
    const std::string name = dir_ + "/written.bin";
    files_.push_back(name);
    ASSERT_TRUE(writeBookFile(name.c_str()));

    Bytes expected;
    expected.header(2);
    expected.record(0x01, 1).move(0x22, 1, 100, 0);
    expected.record(0x0102030405060708ULL, 3).move(0x11, 7, 1, 2).move(0x12, 7, 3, 4).move(0xaabbccdd, 2, 50, 25);
    EXPECT_EQ(readAll(name), expected.data);

    ASSERT_TRUE(load(name));
    EXPECT_EQ(findBookEntry(0x0102030405060708ULL)->moves[2].move, 0xaabbccddu);
}

TEST_F(Book, ExchangeSortFixesOrderOfEqualWeights) {
    // weights 1, 3, 2, 3: i=0 swaps with j=1 (3 > 1); then [3,1,2,3]: i=1 takes 2 then 3.
    const u32 weights[] = {1, 3, 2, 3};
    for (u32 i = 0; i < 4; ++i) addBookMove(1, 10 + i, weights[i], 0, 0);
    sortBook();
    const BookEntry* e = findBookEntry(1);
    ASSERT_NE(e, nullptr);
    const u32 expectedMoves[] = {11, 13, 12, 10};
    for (u32 i = 0; i < 4; ++i) EXPECT_EQ(e->moves[i].move, expectedMoves[i]) << i;
}

TEST_F(Book, WritingToAnImpossiblePathFails) {
    addBookMove(1, 1, 1, 0, 0);
    EXPECT_FALSE(writeBookFile((dir_ + "/no/such/dir/book.bin").c_str()));
}

TEST_F(Book, ChoiceFollowsTheWeights) {
    BookEntry entry{};
    entry.key = 1;
    const u32 weights[] = {60, 30, 10};
    for (u32 i = 0; i < 3; ++i) entry.moves[entry.moveCount++] = BookMove{100 + i, weights[i], 0, 0};
    srand(20240601);
    std::map<u32, int> counts;
    const int draws = 20000;
    for (int i = 0; i < draws; ++i) ++counts[chooseBookMove(entry)];
    ASSERT_EQ(counts.size(), 3u);
    EXPECT_NEAR(counts[100] / double(draws), 0.60, 0.02);
    EXPECT_NEAR(counts[101] / double(draws), 0.30, 0.02);
    EXPECT_NEAR(counts[102] / double(draws), 0.10, 0.015);
}

TEST_F(Book, ZeroWeightsAreNeverChosenNorDividedBy) {
    struct Row {
        std::vector<u32> weights;
        u32 only;  // the one move that may come out (0: none)
    };
    const Row rows[] = {
        {{}, 0},
        {{0}, 0},
        {{0, 0, 0}, 0},
        {{0, 0, 4}, 102},
        {{5, 0}, 100},
        {{0, 1, 0}, 101},
    };
    srand(7);
    for (const Row& row : rows) {
        BookEntry entry{};
        for (u32 w : row.weights) {
            entry.moves[entry.moveCount] = BookMove{100 + entry.moveCount, w, 0, 0};
            ++entry.moveCount;
        }
        for (int i = 0; i < 200; ++i) EXPECT_EQ(chooseBookMove(entry), row.only);
    }
}

}  // namespace
