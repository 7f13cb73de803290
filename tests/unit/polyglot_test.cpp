// Polyglot books: the keys against the published examples, a real book made
// by Debian's polyglot tool checked against the tool's own listing of it, and
// damaged files.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <fstream>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "board/attacks.h"
#include "board/fen.h"
#include "board/legality.h"
#include "board/makemove.h"
#include "board/movegen.h"
#include "book/book.h"
#include "book/bookbuilder.h"
#include "book/polyglotbook.h"
#include "book/polyglotkey.h"
#include "frontend/engine.h"
#include "tests/polyglot_tool.h"
#include "tests/temp_files.h"
#include "tests/unit/position_support.h"
#include "frontend/game.h"

namespace {

constexpr const char* StartFen = "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1";

// The test keys published with the format description.
TEST(PolyglotKey, PublishedExamples) {
    initAttackTables();
    const struct {
        const char* fen;
        u64 key;
    } rows[] = {
        {StartFen, 0x463b96181691fc9cULL},
        {"rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR b KQkq e3 0 1", 0x823c9b50fd114196ULL},
        {"rnbqkbnr/ppp1pppp/8/3p4/4P3/8/PPPP1PPP/RNBQKBNR w KQkq d6 0 2", 0x0756b94461c50fb0ULL},
        {"rnbqkbnr/ppp1pppp/8/3pP3/8/8/PPPP1PPP/RNBQKBNR b KQkq - 0 2", 0x662fafb965db29d4ULL},
        // e5 stands beside the pawn that just moved: the en passant file counts.
        {"rnbqkbnr/ppp1p1pp/8/3pPp2/8/8/PPPP1PPP/RNBQKBNR w KQkq f6 0 3", 0x22a48b5a8e47ff78ULL},
        {"rnbqkbnr/ppp1p1pp/8/3pPp2/8/8/PPPPKPPP/RNBQ1BNR b kq - 0 3", 0x652a607ca3f242c1ULL},
        {"rnbq1bnr/ppp1pkpp/8/3pPp2/8/8/PPPPKPPP/RNBQ1BNR w - - 0 4", 0x00fdd303c946bdd9ULL},
        {"rnbqkbnr/p1pppppp/8/8/PpP4P/8/1P1PPPP1/RNBQKBNR b KQkq c3 0 3", 0x3c8123ea7b067637ULL},
        {"rnbqkbnr/p1pppppp/8/8/P6P/R1p5/1P1PPPP1/1NBQKBNR b Kkq - 0 4", 0x5c3f9b829b279560ULL},
    };
    for (const auto& row : rows) {
        auto pos = positionFromFen(row.fen);
        EXPECT_EQ(polyglotKey(*pos), row.key) << row.fen;
    }
    // Reached by moves instead of set up: the same key.
    auto pos = positionFromFen(StartFen);
    MoveList list;
    for (const char* san : {"e4", "d5", "e5", "f5"}) {
        const int count = generateMoves(*pos, list.entries, sideToMoveInCheck(*pos));
        const Move m = resolveMoveText(*pos, list.entries, count, san);
        ASSERT_NE(m, NoMove) << san;
        makeMove(*pos, m);
    }
    EXPECT_EQ(polyglotKey(*pos), 0x22a48b5a8e47ff78ULL);
}

// One position of the tool's listing: the book moves there with their share
// in percent.
struct ListedPosition {
    std::string fen;
    std::string line;  // the listing's line that first reached it, for messages
    std::map<Move, int> percent;
};

// Reads "dump-book" output ("1: 1. e4{50%} e5 2. Nf3{100%} ... {trans: ...}")
// by replaying every line from the start position; the moves with a
// percentage are the book moves of the position before them.
bool readListing(const std::string& fileName, std::map<u64, ListedPosition>& positions, std::string& problem) {
    std::ifstream in(fileName);
    if (!in) {
        problem = "no listing " + fileName;
        return false;
    }
    int lines = 0;
    for (std::string text; std::getline(in, text);) {
        if (text.empty() || !isdigit(static_cast<unsigned char>(text[0]))) continue;  // the title line
        ++lines;
        auto pos = positionFromFen(StartFen);
        std::stringstream words(text.substr(text.find(':') + 1));
        for (std::string word; words >> word;) {
            if (word[0] == '{') break;  // "{trans: line=2, ply=9}": the rest repeats another line
            if (isdigit(static_cast<unsigned char>(word[0]))) continue;  // move number
            int percent = -1;
            const size_t brace = word.find('{');
            if (brace != std::string::npos) {
                percent = atoi(word.c_str() + brace + 1);
                word.resize(brace);
            }
            MoveList list;
            const int count = generateMoves(*pos, list.entries, sideToMoveInCheck(*pos));
            const Move m = resolveMoveText(*pos, list.entries, count, word.c_str());
            if (m == NoMove) {
                problem = "cannot play " + word + " in: " + text;
                return false;
            }
            if (percent >= 0) {
                ListedPosition& listed = positions[polyglotKey(*pos)];
                if (listed.line.empty()) {
                    char fen[FenBufferSize];
                    writeFen(*pos, fen);
                    listed.fen = fen;
                    listed.line = text;
                }
                listed.percent[m] = percent;
            }
            makeMove(*pos, m);
        }
    }
    if (lines == 0) problem = "empty listing " + fileName;
    return lines > 0;
}

class PolyglotBook : public ::testing::Test {
protected:
    void SetUp() override {
        initAttackTables();
        engine_ = std::make_unique<Engine>();
        clearBook();
    }
    void TearDown() override { clearBook(); }

    // Makes the book of tests/data/pgn/polyglot.pgn with the polyglot tool and
    // lists it for both colours; false (and the test skipped) without the tool.
    bool makeBook() {
        if (polyglotTool().empty()) return false;
        book_ = dir_.file("book.bin");
        EXPECT_TRUE(makeFixtureBook(QUORLE_DATA_DIR, dir_.path(), book_));
        for (const char* colour : {"white", "black"}) {
            const std::string out = dir_.file(std::string(colour) + ".txt");
            EXPECT_TRUE(runPolyglot(dir_.path(), "dump-book -bin " + book_ + " -color " + colour + " -out " + out));
            std::string problem;
            EXPECT_TRUE(readListing(out, listed_, problem)) << problem;
        }
        return true;
    }

    std::unique_ptr<Engine> engine_;
    TempDir dir_{"quorle-polyglot"};
    std::string book_;
    std::map<u64, ListedPosition> listed_;
};

TEST_F(PolyglotBook, MovesAndWeightsMatchTheToolsListing) {
    if (!makeBook()) GTEST_SKIP() << "polyglot is not installed";
    ASSERT_TRUE(loadBook(engine_->game, book_.c_str()));
    EXPECT_TRUE(polyglotBookLoaded());
    EXPECT_EQ(polyglotEntryCount() * PolyglotEntrySize, readAll(book_).size());
    ASSERT_GE(listed_.size(), 30u);  // both colours' positions of the eight games

    // The moves the fixture was made for: castling both ways (king takes
    // rook), en passant keys and captures, and three promotions.
    std::map<std::string, int> wanted{{"e1h1", 0}, {"e8h8", 0}, {"e1a1", 0}, {"e8a8", 0},
                                      {"e5d6", 0}, {"g5h6", 0}, {"h7g8q", 0}, {"h7g8n", 0}, {"h7g8r", 0}};
    for (const auto& [key, listed] : listed_) {
        BookEntry entry;
        auto pos = positionFromFen(listed.fen);
        ASSERT_EQ(polyglotKey(*pos), key) << listed.line;
        ASSERT_TRUE(findPolyglotEntry(*pos, entry)) << listed.line;
        EXPECT_EQ(entry.key, key);
        ASSERT_EQ(entry.moveCount, listed.percent.size()) << listed.line;
        u32 total = 0;
        for (u32 i = 0; i < entry.moveCount; ++i) total += entry.moves[i].weight;
        ASSERT_GT(total, 0u);
        for (u32 i = 0; i < entry.moveCount; ++i) {
            const Move m = entry.moves[i].move;
            const auto found = listed.percent.find(m);
            ASSERT_NE(found, listed.percent.end()) << moveText(m) << " not listed after: " << listed.line;
            // The listing rounds the share to whole percents.
            EXPECT_NEAR(100.0 * entry.moves[i].weight / total, found->second, 0.5) << moveText(m);
            EXPECT_EQ(entry.moves[i].whiteWinRate + entry.moves[i].blackWinRate, 0);
            const auto w = wanted.find(moveText(m));
            if (w != wanted.end()) ++w->second;
            if (moveText(m) == "e1h1" || moveText(m) == "e8a8") {
                EXPECT_TRUE(isCastle(m)) << moveText(m);
            }
            if (moveText(m) == "e5d6" || moveText(m) == "g5h6") {
                EXPECT_TRUE(isEnPassant(m)) << moveText(m);
            }
        }
        // The same entry through the lookup the root search uses.
        BookEntry scratch;
        const BookEntry* viaRoot = findBookEntryFor(*pos, scratch);
        ASSERT_NE(viaRoot, nullptr);
        EXPECT_EQ(viaRoot->moveCount, entry.moveCount);
    }
    for (const auto& [move, seen] : wanted) EXPECT_GT(seen, 0) << move << " never found in the book";

    // Out of book, and the own format's keys are not Polyglot keys.
    auto out = positionFromFen("rnbqkbnr/pppppppp/8/8/8/P7/1PPPPPPP/RNBQKBNR b KQkq - 0 1");
    BookEntry entry;
    EXPECT_FALSE(findPolyglotEntry(*out, entry));
    BookEntry scratch;
    EXPECT_EQ(findBookEntryFor(*out, scratch), nullptr);

    // Switching the book off drops it.
    clearBook();
    EXPECT_FALSE(polyglotBookLoaded());
    auto start = positionFromFen(StartFen);
    EXPECT_EQ(findBookEntryFor(*start, scratch), nullptr);
}

// Entries written by hand: key, move, weight, learn, all big-endian.
struct Entries {
    std::vector<u8> bytes;
    Entries& add(u64 key, u32 move, u32 weight, u32 learn = 0) {
        for (int i = 7; i >= 0; --i) bytes.push_back(u8(key >> (8 * i)));
        bytes.push_back(u8(move >> 8));
        bytes.push_back(u8(move));
        bytes.push_back(u8(weight >> 8));
        bytes.push_back(u8(weight));
        for (int i = 3; i >= 0; --i) bytes.push_back(u8(learn >> (8 * i)));
        return *this;
    }
};

// Polyglot move codes: to file, to rank, from file, from rank, promotion.
constexpr u32 code(int from, int to, int promotion = 0) {
    return u32(fileOf(to)) | u32(rankOf(to)) << 3 | u32(fileOf(from)) << 6 | u32(rankOf(from)) << 9 |
           u32(promotion) << 12;
}

TEST_F(PolyglotBook, WeightsFillersAndTheSixteenHeaviest) {
    auto start = positionFromFen(StartFen);
    const u64 key = polyglotKey(*start);
    Entries e;
    e.add(key - 1, code(E2, E4), 9);
    e.add(key, 0, 50);                   // a1a1: no move
    e.add(key, code(E2, E5), 50);        // not a legal move here
    e.add(key, code(E2, E4), 7, 123);    // learn is ignored
    e.add(key, code(E2, E4), 90);        // the same move again: the first counts
    const int pawnFiles[] = {0, 1, 2, 3, 5, 6, 7};
    u32 weight = 1;
    for (int f : pawnFiles) {            // 14 more pawn moves, then two knights each way
        e.add(key, code(makeSquare(f, 1), makeSquare(f, 2)), weight++);
        e.add(key, code(makeSquare(f, 1), makeSquare(f, 3)), weight++);
    }
    e.add(key, code(B1, C3), 0);         // the 16th move ...
    e.add(key, code(B1, A3), 100);       // ... gives way to a 17th, heavier one
    e.add(key + 1, code(D2, D4), 9);
    ASSERT_TRUE(loadPolyglotBook(e.bytes.data(), e.bytes.size()));

    BookEntry entry;
    ASSERT_TRUE(findPolyglotEntry(*start, entry));
    ASSERT_EQ(entry.moveCount, 16u);
    std::map<std::string, u32> weights;
    for (u32 i = 0; i < entry.moveCount; ++i) weights[moveText(entry.moves[i].move)] = entry.moves[i].weight;
    EXPECT_EQ(weights["e2e4"], 7u);
    EXPECT_EQ(weights["b1a3"], 100u);
    EXPECT_EQ(weights.count("b1c3"), 0u);
    EXPECT_EQ(weights["a2a3"], 1u);
    EXPECT_EQ(weights["h2h4"], 14u);

    // The weighted choice never picks a move of weight 0 and follows the weights.
    Entries two;
    two.add(key, code(E2, E4), 3).add(key, code(D2, D4), 1).add(key, code(C2, C4), 0);
    ASSERT_TRUE(loadPolyglotBook(two.bytes.data(), two.bytes.size()));
    ASSERT_TRUE(findPolyglotEntry(*start, entry));
    std::map<std::string, int> picks;
    srand(7);
    for (int i = 0; i < 4000; ++i) ++picks[moveText(chooseBookMove(entry))];
    EXPECT_EQ(picks.count("c2c4"), 0u);
    EXPECT_NEAR(picks["e2e4"], 3000, 150);
    EXPECT_NEAR(picks["d2d4"], 1000, 150);
}

TEST_F(PolyglotBook, DamagedFilesFailLikeMissingOnes) {
    auto start = positionFromFen(StartFen);
    const u64 key = polyglotKey(*start);
    Entries good;
    good.add(key - 5, code(D2, D4), 1).add(key, code(E2, E4), 2).add(key + 5, code(C2, C4), 3);
    std::vector<std::vector<u8>> bad;
    for (size_t length : {size_t(0), size_t(1), size_t(15), size_t(17), good.bytes.size() - 8,
                          good.bytes.size() - 1})
        bad.emplace_back(good.bytes.begin(), good.bytes.begin() + static_cast<long>(length));  // truncated
    bad.push_back(Entries().add(key, code(E2, E4), 1).add(key - 1, code(D2, D4), 1).bytes);  // keys out of order
    bad.push_back(Entries().add(key, code(E7, E8, 5), 1).bytes);                             // promotion code 5
    bad.push_back(Entries().add(key, code(E2, E4) | 0x8000, 1).bytes);                       // bit 15

    auto write = [this](const std::string& name, const std::vector<u8>& bytes) {
        const std::string path = dir_.file(name);
        FILE* f = fopen(path.c_str(), "wb");
        EXPECT_NE(f, nullptr);
        if (f && !bytes.empty()) fwrite(bytes.data(), 1, bytes.size(), f);
        if (f) fclose(f);
        return path;
    };
    const std::string goodName = write("good.bin", good.bytes);
    for (size_t i = 0; i < bad.size(); ++i) {
        const std::string name = write("bad" + std::to_string(i) + ".bin", bad[i]);

        ASSERT_TRUE(loadBook(engine_->game, goodName.c_str()));  // a good book first: a failed load must drop it
        engine_->game.bookUsable = 0;
        EXPECT_FALSE(loadBook(engine_->game, name.c_str())) << "case " << i;
        EXPECT_FALSE(polyglotBookLoaded()) << "case " << i;
        BookEntry scratch;
        EXPECT_EQ(findBookEntryFor(*start, scratch), nullptr) << "case " << i;
        EXPECT_EQ(engine_->game.bookUsable, 1) << "case " << i;  // set whatever the outcome, as for the own format
        EXPECT_EQ(engine_->game.bookMaxPly, 20) << "case " << i;
    }
    // A directory opens but is no book.
    EXPECT_FALSE(loadBook(engine_->game, dir_.path().c_str()));
}

}  // namespace
