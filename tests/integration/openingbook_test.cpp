// The book builder run as a program, the file it writes (checked byte by byte
// against the layout and across the three builds), and the book and strength
// options seen through the UCI interpreter.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <string>
#include <vector>

#include "board/move.h"
#include "eval/strength.h"
#include "tests/integration/child_process.h"
#include "tests/temp_files.h"

namespace {

constexpr int ToolTimeoutMs = 120000;

std::string repoDir() { return dataDir() + "/../.."; }
std::string gamesPgn() { return repoDir() + "/data/games.pgn"; }

bool exists(const std::string& path) {
    struct stat st;
    return stat(path.c_str(), &st) == 0;
}

int runBuild(const std::string& program, const std::string& pgn, const std::string& book, const std::string& depth,
             const std::string& count) {
    ChildProcess tool({program, "-buildbook", pgn, book, depth, count});
    tool.closeInput();
    return tool.waitExit(ToolTimeoutMs);
}

// The book file, decoded independently of the engine's reader.
struct FileMove {
    u32 move, weight;
    u8 white, black;
};
struct FileBook {
    bool valid = false;
    std::string problem;
    std::vector<std::pair<u64, std::vector<FileMove>>> records;
};

FileBook decode(const std::vector<u8>& b) {
    FileBook book;
    size_t at = 0;
    auto need = [&](size_t n) { return at + n <= b.size(); };
    auto u32at = [&]() {
        u32 v = u32(b[at]) | u32(b[at + 1]) << 8 | u32(b[at + 2]) << 16 | u32(b[at + 3]) << 24;
        at += 4;
        return v;
    };
    if (!need(12) || b[0] != 'B' || b[1] != 'O' || b[2] != 'O' || b[3] != 'K') {
        book.problem = "header";
        return book;
    }
    at = 4;
    if (u32at() != 0x00010001) {
        book.problem = "format word";
        return book;
    }
    const u32 n = u32at();
    for (u32 r = 0; r < n; ++r) {
        if (!need(12)) {
            book.problem = "truncated record";
            return book;
        }
        const u64 low = u32at();
        const u64 key = low | u64(u32at()) << 32;
        const u32 m = u32at();
        if (!need(size_t(m) * 10)) {
            book.problem = "truncated moves";
            return book;
        }
        std::vector<FileMove> moves;
        for (u32 i = 0; i < m; ++i) {
            FileMove fm;
            fm.move = u32at();
            fm.weight = u32at();
            fm.white = b[at++];
            fm.black = b[at++];
            moves.push_back(fm);
        }
        book.records.emplace_back(key, moves);
    }
    if (at != b.size()) {
        book.problem = "bytes after the last record";
        return book;
    }
    book.valid = true;
    return book;
}

// Builds the book of data/games.pgn once per test program run.
const std::vector<u8>& gamesBook() {
    static std::vector<u8> bytes;
    static bool built = false;
    if (!built) {
        built = true;
        TempDir dir;
        const std::string book = dir.file("games.bin");
        EXPECT_EQ(runBuild(enginePath(), gamesPgn(), book, "20", "2"), 1);
        bytes = readAll(book);
    }
    return bytes;
}

TEST(OpeningBookFile, GamesBookFollowsTheLayout) {
    const FileBook book = decode(gamesBook());
    ASSERT_TRUE(book.valid) << book.problem;
    ASSERT_GT(book.records.size(), 10000u);
    for (size_t i = 0; i < book.records.size(); ++i) {
        const auto& [key, moves] = book.records[i];
        if (i > 0) {
            ASSERT_LT(book.records[i - 1].first, key) << "record " << i;
        }
        ASSERT_GE(moves.size(), 1u);
        ASSERT_LE(moves.size(), 16u);
        for (size_t m = 0; m < moves.size(); ++m) {
            EXPECT_GE(moves[m].weight, 2u);  // count 2
            EXPECT_LE(moves[m].white + moves[m].black, 100);
            EXPECT_NE(moves[m].move, 0u);
            EXPECT_EQ(moves[m].move >> 24, 0u);
            if (m > 0) {
                EXPECT_GE(moves[m - 1].weight, moves[m].weight);
            }
        }
    }
}

TEST(OpeningBookFile, SameBytesFromEveryBuildAndTheDefaultBook) {
    const std::vector<u8>& reference = gamesBook();
    ASSERT_FALSE(reference.empty());
    const std::string bin = repoDir() + "/bin";
    int compared = 0;
    for (const char* program : {"quorle-18-linux-64", "quorle-18-linux-64-popcnt", "quorle-18-linux-32"}) {
        const std::string path = bin + "/" + program;
        if (!exists(path)) continue;
        TempDir dir;
        const std::string book = dir.file("build.bin");
        ASSERT_EQ(runBuild(path, gamesPgn(), book, "20", "2"), 1) << program;
        EXPECT_TRUE(readAll(book) == reference) << program;
        ++compared;
    }
    const std::string defaultBook = bin + "/quorlebook-11.bin";
    if (exists(defaultBook)) {
        EXPECT_TRUE(readAll(defaultBook) == reference) << defaultBook;
        ++compared;
    }
    if (compared == 0) GTEST_SKIP() << "no program in " << bin;
}

TEST(OpeningBookTool, RefusalsEndWithStatusZeroAndWriteNothing) {
    TempDir dir;
    struct Row {
        std::string pgn, depth, count;
        int status;
    };
    const std::string fixture = dataDir() + "/pgn/merge.pgn";
    const Row rows[] = {
        {fixture, "33", "1", 0},
        {fixture, "0", "1", 0},
        {fixture, "x", "1", 0},  // read as 0
        {dir.path() + "/missing.pgn", "4", "1", 0},
        {fixture, "4", "1", 1},
        {fixture, "4", "11", 1},  // no line is played 11 times: an empty book
    };
    int n = 0;
    for (const Row& row : rows) {
        const std::string book = dir.file("refused" + std::to_string(n++) + ".bin");
        EXPECT_EQ(runBuild(enginePath(), row.pgn, book, row.depth, row.count), row.status) << row.pgn << " " << row.depth;
        EXPECT_EQ(exists(book), row.status == 1) << row.pgn << " " << row.depth;
    }
    const FileBook merged = decode(readAll(dir.path() + "/refused4.bin"));
    ASSERT_TRUE(merged.valid) << merged.problem;
    EXPECT_EQ(merged.records.size(), 7u);  // 4 positions of 1. e4 e5 2. Nf3 Nc6, 3 more of 1. d4 d5 2. c4 e6
    const FileBook empty = decode(readAll(dir.path() + "/refused5.bin"));
    ASSERT_TRUE(empty.valid) << empty.problem;
    EXPECT_TRUE(empty.records.empty());
}

// A UCI session on the program.
class Uci {
public:
    explicit Uci(const std::string& workingDir = "") : engine_({enginePath()}, workingDir) {
        engine_.send("uci");
        ok_ = !engine_.waitFor("uciok", 10000).empty();
    }
    ~Uci() {
        engine_.send("quit");
        engine_.closeInput();
        engine_.waitExit(10000);
    }
    bool ok() const { return ok_; }
    void send(const std::string& line) { engine_.send(line); }
    // Sends isready and returns every line before readyok.
    std::vector<std::string> sync() {
        const size_t before = engine_.transcript().size();
        engine_.send("isready");
        engine_.waitFor("readyok", 10000);
        std::vector<std::string> lines(engine_.transcript().begin() + static_cast<long>(before),
                                       engine_.transcript().end());
        if (!lines.empty()) lines.pop_back();
        return lines;
    }
    std::string bestMove(const std::string& go) {
        engine_.send(go);
        const std::string line = engine_.waitFor("bestmove", 60000);
        if (line.size() < 9) return "";
        const size_t end = line.find(' ', 9);
        return line.substr(9, end == std::string::npos ? std::string::npos : end - 9);
    }
    double eval() {
        engine_.send("eval");
        const std::string line = engine_.waitFor("eval = ", 10000);
        return line.empty() ? NAN : atof(line.c_str() + 7);
    }
    // The node count of the search's last info line, 0 without one.
    u64 searchNodes(const std::string& go) {
        const size_t before = engine_.transcript().size();
        bestMove(go);
        u64 nodes = 0;
        for (size_t i = before; i < engine_.transcript().size(); ++i) {
            const std::string& line = engine_.transcript()[i];
            const size_t at = line.find(" nodes ");
            if (line.rfind("info ", 0) == 0 && at != std::string::npos)
                nodes = strtoull(line.c_str() + at + 7, nullptr, 10);
        }
        return nodes;
    }
    u64 hashKey() {
        engine_.send("printHashKey");
        std::string line;
        if (!engine_.readLine(line, 10000)) return 0;
        return strtoull(line.c_str(), nullptr, 16);
    }

private:
    ChildProcess engine_;
    bool ok_ = false;
};

TEST(OpeningBookFile, StartPositionPrefersKingPawn) {
    const FileBook book = decode(gamesBook());
    ASSERT_TRUE(book.valid) << book.problem;
    u64 startKey;
    {
        Uci uci;
        ASSERT_TRUE(uci.ok());
        startKey = uci.hashKey();
    }
    const Move e4 = encodeMove(12, 28, 1, 0, 0, DoublePushFlag);
    const Move d4 = encodeMove(11, 27, 1, 0, 0, DoublePushFlag);
    bool found = false;
    for (const auto& [key, moves] : book.records) {
        if (key != startKey) continue;
        found = true;
        ASSERT_GE(moves.size(), 4u);
        EXPECT_EQ(moves[0].move, e4);
        EXPECT_EQ(moves[1].move, d4);
        // Games of at least 20 plies only, so somewhat fewer than all 4780 that open 1. e4.
        EXPECT_GT(moves[0].weight, 4500u);
        EXPECT_LE(moves[0].weight, 4780u);
    }
    EXPECT_TRUE(found);
}

bool mentionsMissingBook(const std::vector<std::string>& lines) {
    for (const std::string& l : lines)
        if (l == "info string book file not found") return true;
    return false;
}

TEST(OpeningBookUci, BookMovesComeFromTheBook) {
    // Moves no search would choose, so that a bestmove proves the book was used.
    TempDir dir;
    const std::string pgn = dir.file("odd.pgn");
    FILE* f = fopen(pgn.c_str(), "wb");
    ASSERT_NE(f, nullptr);
    for (int i = 0; i < 3; ++i) fputs("[Result \"0-1\"]\n\n1. g4 h5 2. Nf3 Rh6 0-1\n\n", f);
    fputs("[Result \"1-0\"]\n\n1. h4 a5 2. Rh3 Ra6 1-0\n\n", f);
    fclose(f);
    const std::string book = dir.file("odd.bin");
    ASSERT_EQ(runBuild(enginePath(), pgn, book, "4", "1"), 1);

    Uci uci;
    ASSERT_TRUE(uci.ok());
    uci.send("setoption name Book File value " + book);
    uci.send("setoption name OwnBook value true");
    EXPECT_FALSE(mentionsMissingBook(uci.sync()));
    std::map<std::string, int> seen;
    for (int i = 0; i < 8; ++i) {
        uci.send("position startpos moves ");  // "position startpos" alone keeps the position
        ++seen[uci.bestMove("go depth 4")];
    }
    for (const auto& [move, n] : seen) EXPECT_TRUE(move == "g2g4" || move == "h2h4") << move;
    uci.send("position startpos moves g2g4");
    EXPECT_EQ(uci.bestMove("go depth 4"), "h7h5");
    uci.send("position startpos moves g2g4 h7h5 g1f3");
    EXPECT_EQ(uci.bestMove("go depth 4"), "h8h6");

    // Switched off, the book is dropped: the search decides again.
    uci.send("setoption name OwnBook value false");
    uci.send("position startpos moves g2g4 h7h5 g1f3");
    EXPECT_NE(uci.bestMove("go depth 4"), "h8h6");
}

TEST(OpeningBookUci, MissingBookIsReported) {
    TempDir dir;
    const std::string truncated = dir.file("truncated.bin");
    FILE* f = fopen(truncated.c_str(), "wb");
    ASSERT_NE(f, nullptr);
    fwrite("BOOK\x01\x00\x01\x00\x05\x00\x00\x00", 1, 12, f);  // five records announced, none there
    fclose(f);
    for (const std::string& name : {dir.path() + "/missing.bin", truncated}) {
        Uci uci;
        ASSERT_TRUE(uci.ok());
        uci.send("setoption name Book File value " + name);
        uci.send("setoption name OwnBook value true");
        EXPECT_TRUE(mentionsMissingBook(uci.sync())) << name;
    }
}

// The requested level reaches the evaluation through the calibration: the
// blend weight is that of the level's internal level.
TEST(StrengthUci, RequestedLevelBlendsWithItsInternalWeight) {
    Uci uci;
    ASSERT_TRUE(uci.ok());
    uci.send("setoption name UCI_LimitStrength value true");
    const struct {
        const char* moves;
        bool blackToMove;
    } rows[] = {{"", false}, {"e2e4", true}, {"e2e4 e7e5 g1f3", true}, {"d2d4 d7d5 c2c4", true}};
    for (const int requested : {1000, 1400, 1800}) {
        const int w = levelWeight(calibratedLevel(requested));
        ASSERT_LT(w, 100) << requested;
        for (const auto& [moves, blackToMove] : rows) {
            uci.send(std::string("position startpos moves ") + moves);
            uci.send("setoption name UCI_Elo value 2600");  // limitation off: the full evaluation
            const double full = uci.eval();
            const u64 key = uci.hashKey();
            uci.send("setoption name UCI_Elo value " + std::to_string(requested));
            const int whiteScore = static_cast<int>(std::lround((blackToMove ? -full : full) * 100));
            const int noise = static_cast<int>(key % 200) - 100;
            const int blended = (whiteScore * w + noise * (100 - w)) / 100;
            EXPECT_NEAR(uci.eval(), (blackToMove ? -blended : blended) * 0.01, 0.006)
                << requested << " " << moves;
        }
    }
}

// GUIs send every option with its value: UCI_Elo alone must not weaken.
TEST(StrengthUci, EloAppliesOnlyWhileLimitStrengthIsOn) {
    Uci uci;
    ASSERT_TRUE(uci.ok());
    uci.send("position startpos moves e2e4");
    const double full = uci.eval();
    const int noise = static_cast<int>(uci.hashKey() % 200) - 100;
    const int w = levelWeight(calibratedLevel(1000));
    const int blended = (static_cast<int>(std::lround(-full * 100)) * w + noise * (100 - w)) / 100;
    ASSERT_NE(blended, static_cast<int>(std::lround(-full * 100)));
    uci.send("setoption name UCI_LimitStrength value false");
    uci.send("setoption name UCI_Elo value 1000");
    EXPECT_NEAR(uci.eval(), full, 0.006);
    uci.send("setoption name UCI_LimitStrength value true");
    EXPECT_NEAR(uci.eval(), -blended * 0.01, 0.006);  // Black to move
    uci.send("setoption name UCI_LimitStrength value false");
    EXPECT_NEAR(uci.eval(), full, 0.006);
}

// UCI_LimitStrength off: the search is the full-strength one node for node,
// whatever UCI_Elo holds; on, the same search differs, and repeats itself
// exactly (the skipping is drawn from the position keys).
TEST(StrengthUci, LimitStrengthOffLeavesTheSearchAlone) {
    const std::string fen = "position fen r1bq1rk1/pppp1ppp/2n2n2/2b1p3/2B1P3/3P1N2/PPP2PPP/RNBQ1RK1 w - - 0 6";
    u64 plain = 0;
    {
        Uci uci;
        ASSERT_TRUE(uci.ok());
        uci.send("ucinewgame");
        uci.send(fen);
        plain = uci.searchNodes("go depth 7");
        ASSERT_GT(plain, 0u);
    }
    Uci uci;
    ASSERT_TRUE(uci.ok());
    uci.send("setoption name UCI_Elo value 1400");
    uci.send("setoption name UCI_LimitStrength value false");
    uci.send("ucinewgame");
    uci.send(fen);
    EXPECT_EQ(uci.searchNodes("go depth 7"), plain);
    uci.send("setoption name UCI_LimitStrength value true");
    uci.send("ucinewgame");
    uci.send(fen);
    const u64 limited = uci.searchNodes("go depth 7");
    EXPECT_NE(limited, plain);
    uci.send("ucinewgame");
    uci.send(fen);
    EXPECT_EQ(uci.searchNodes("go depth 7"), limited);
    uci.send("setoption name UCI_LimitStrength value false");
    uci.send("ucinewgame");
    uci.send(fen);
    EXPECT_EQ(uci.searchNodes("go depth 7"), plain);
}

}  // namespace
