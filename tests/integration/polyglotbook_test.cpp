// A Polyglot book made by Debian's polyglot tool, played from by the real
// program over UCI and xboard: only book moves while in book, a search once
// out of it, and a damaged book refused.
#include <gtest/gtest.h>

#include <cstdio>
#include <set>
#include <string>
#include <vector>

#include "tests/integration/uci_session.h"
#include "tests/polyglot_tool.h"
#include "tests/temp_files.h"

namespace {

// The book of tests/data/pgn/polyglot.pgn, made once per test program run.
class PolyglotUci : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        dir_ = new TempDir("quorle-polyglot");
        book_ = dir_->file("fixture.bin");
        made_ = makeFixtureBook(dataDir(), dir_->path(), book_);
    }
    static void TearDownTestSuite() {
        delete dir_;
        dir_ = nullptr;
    }
    void SetUp() override {
        if (polyglotTool().empty()) GTEST_SKIP() << "polyglot is not installed";
        ASSERT_TRUE(made_);
    }

    static TempDir* dir_;
    static std::string book_;
    static bool made_;
};
TempDir* PolyglotUci::dir_ = nullptr;
std::string PolyglotUci::book_;
bool PolyglotUci::made_ = false;

TEST_F(PolyglotUci, PlaysOnlyBookMovesWhileInBookThenSearches) {
    UciSession uci;
    ASSERT_TRUE(uci.ok());
    uci.send("setoption name Book File value " + book_);
    uci.send("setoption name OwnBook value true");
    EXPECT_FALSE(mentionsMissingBook(uci.sync()));

    // The book moves of the fixture's games, as polyglot's dump-book lists
    // them (the unit test checks the reader against that listing in full).
    const struct {
        const char* moves;
        std::set<std::string> book;
    } rows[] = {
        {"", {"e2e4", "d2d4", "h2h4"}},
        {"e2e4", {"e7e5", "g8f6"}},
        {"e2e4 e7e5 g1f3 b8c6", {"f1c4", "f1b5"}},
        {"e2e4 e7e5 g1f3 b8c6 f1c4 f8c5", {"e1g1"}},  // the book's e1h1
        {"e2e4 e7e5 g1f3 b8c6 f1c4 f8c5 e1g1 g8f6 d2d3", {"e8g8"}},
        {"d2d4 d7d5 b1c3 b8c6 c1f4 c8f5 d1d2 d8d7", {"e1c1"}},  // the book's e1a1
        {"d2d4 d7d5 b1c3 b8c6 c1f4 c8f5 d1d2 d8d7 e1c1", {"e8c8"}},
        {"e2e4 g8f6 e4e5 d7d5", {"e5d6"}},  // the key has the en passant file
        {"h2h4 g7g5 h4g5 h7h5", {"g5h6"}},
        {"h2h4 g7g5 h4g5 h7h5 g5h6 g8f6 h6h7 f6g8", {"h7g8q", "h7g8n", "h7g8r"}},
    };
    for (const auto& row : rows) {
        const int tries = row.book.size() > 1 ? 6 : 1;
        for (int i = 0; i < tries; ++i) {
            uci.send(std::string("position startpos moves ") + row.moves);
            const UciSession::Answer answer = uci.go("go depth 8");
            EXPECT_FALSE(answer.searched) << row.moves;
            EXPECT_EQ(row.book.count(answer.move), 1u) << row.moves << ": " << answer.move;
        }
    }

    // Out of book: not in any game, and the end of a game's line.
    for (const char* moves : {"a2a3", "e2e4 e7e5 g1f3 b8c6 f1c4 f8c5 e1g1 g8f6 d2d3 e8g8 c2c3 d7d6"}) {
        uci.send(std::string("position startpos moves ") + moves);
        const UciSession::Answer answer = uci.go("go depth 3");
        EXPECT_TRUE(answer.searched) << moves;
        EXPECT_FALSE(answer.move.empty()) << moves;
    }

    // Switched off, the book is dropped.
    uci.send("setoption name OwnBook value false");
    uci.send("position startpos moves e2e4 e7e5 g1f3 b8c6 f1c4 f8c5");
    EXPECT_TRUE(uci.go("go depth 3").searched);
}

TEST_F(PolyglotUci, DamagedBookIsRefused) {
    const std::vector<u8> bytes = readAll(book_);
    ASSERT_GT(bytes.size(), 32u);
    TempDir dir("quorle-polyglot-damaged");
    const std::string truncated = dir.file("truncated.bin");
    FILE* f = fopen(truncated.c_str(), "wb");
    ASSERT_NE(f, nullptr);
    fwrite(bytes.data(), 1, bytes.size() - 3, f);
    fclose(f);

    UciSession uci;
    ASSERT_TRUE(uci.ok());
    uci.send("setoption name Book File value " + truncated);
    uci.send("setoption name OwnBook value true");
    EXPECT_TRUE(mentionsMissingBook(uci.sync()));
    uci.send("position startpos moves ");
    EXPECT_TRUE(uci.go("go depth 3").searched);  // no half-loaded book
}

TEST_F(PolyglotUci, XboardLoadsItFromQuorleIni) {
    TempDir dir("quorle-polyglot-ini");
    const std::string ini = dir.file("quorle.ini");
    FILE* f = fopen(ini.c_str(), "wb");
    ASSERT_NE(f, nullptr);
    fprintf(f, "[Engine]\nBook=1\nBookFile=%s\n", book_.c_str());
    fclose(f);

    ChildProcess engine({enginePath()}, dir.path());
    engine.send("xboard");
    engine.send("protover 2");
    ASSERT_FALSE(engine.waitFor("feature", 10000).empty());
    engine.send("new");
    engine.send("go");
    const std::string move = engine.waitFor("move ", 60000);
    EXPECT_TRUE(move == "move e2e4" || move == "move d2d4" || move == "move h2h4") << move;
    if (move == "move e2e4") {
        engine.send("g8f6");  // 1. e4 Nf6 in the book: 2. e5 only
        EXPECT_EQ(engine.waitFor("move ", 60000), "move e4e5");
    }
    // Book moves come without thinking output (lines that start with the depth).
    for (const std::string& line : engine.transcript())
        EXPECT_TRUE(line.empty() || !isdigit(static_cast<unsigned char>(line[0]))) << line;
    engine.send("quit");
    EXPECT_EQ(engine.waitExit(10000), 1);
}

}  // namespace
