// Syzygy tablebases: the library's results for our positions against the
// independent `fathom` prober, loading and reloading, the scores, the root
// ranking and the interior probes, and whole endings played out: won ones
// converted under the fifty-move rule, drawn ones held against Stockfish.
//
// The tables (3 and 4 pieces) come from syzygyTableDir(); the tests skip
// when it or the fathom program is missing.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <random>
#include <set>
#include <string>

#include "board/movetext.h"
#include "search/syzygy.h"
#include "search/tt.h"
#include "tests/integration/child_process.h"
#include "tests/syzygy_tables.h"
#include "tests/temp_files.h"
#include "tests/unit/search_support.h"

namespace {

std::string tableDir() { return syzygyTableDir(QUORLE_SYZYGY_DIR); }

bool exists(const std::string& path) {
    struct stat st;
    return stat(path.c_str(), &st) == 0;
}

std::string fathomProgram() {
    for (const char* p : {"/usr/games/fathom", "/usr/bin/fathom"})
        if (exists(p)) return p;
    return "";
}

#define REQUIRE_TABLES()                                                                         \
    do {                                                                                         \
        if (!exists(tableDir() + "/KQvK.rtbw")) GTEST_SKIP() << "no Syzygy tables";            \
    } while (0)

// What fathom says of a FEN: the [WDL "..."] and [DTZ "..."] tags of its
// output. wdl is TbProbeFailed when it cannot probe.
struct Oracle {
    int wdl = TbProbeFailed;
    int dtz = 0;
};

Oracle askFathom(const std::string& fen) {
    Oracle o;
    const std::string command = fathomProgram() + " --path=" + tableDir() + " '" + fen + "' 2>/dev/null";
    FILE* p = popen(command.c_str(), "r");
    if (p == nullptr) return o;
    char line[512];
    while (fgets(line, sizeof line, p) != nullptr) {
        std::string s(line);
        if (s.rfind("[WDL \"", 0) == 0) {
            const std::string v = s.substr(6, s.find('"', 6) - 6);
            o.wdl = v == "Win" ? TbWin : v == "CursedWin" ? TbCursedWin : v == "Draw" ? TbDraw
                  : v == "BlessedLoss" ? TbBlessedLoss : v == "Loss" ? TbLoss : TbProbeFailed;
        } else if (s.rfind("[DTZ \"", 0) == 0) {
            o.dtz = atoi(s.c_str() + 6);
        }
    }
    pclose(p);
    return o;
}

// The WDL result of the position whatever its fifty-move counter (the
// tables know nothing of it; the probe refuses a non-zero counter).
int wdlIgnoringCounter(const Position& pos) {
    static Position copy;
    copy = pos;
    copy.fiftyCount = 0;
    return probeWdl(copy);
}

class SyzygyTest : public SearchFixture {
protected:
    void SetUp() override {
        SearchFixture::SetUp();
        saved = tablebaseOptions();
    }
    void TearDown() override {
        tablebaseOptions() = saved;
        loadTablebases("");
        SearchFixture::TearDown();
    }
    TablebaseOptions saved;
};

// A random legal position of kings and one or two other pieces; with
// `enPassant` a pawn of the side to move next to an enemy pawn that has just
// advanced two squares (ep square set).
std::string randomFen(std::mt19937& rng, bool enPassant) {
    for (;;) {
        char board[64];
        for (char& c : board) c = '.';
        auto freeSquare = [&](bool pawn) {
            for (;;) {
                int sq = int(rng() % 64);
                if (board[sq] != '.') continue;
                if (pawn && (sq < 8 || sq >= 56)) continue;
                return sq;
            }
        };
        const bool white = rng() % 2 == 0;
        std::string ep = "-";
        if (enPassant) {
            // The mover's pawn on its fifth rank, the enemy pawn beside it.
            const int file = 1 + int(rng() % 6);
            const int side = rng() % 2 ? 1 : -1;
            const int rank = white ? 4 : 3;
            board[rank * 8 + file] = white ? 'P' : 'p';
            board[rank * 8 + file + side] = white ? 'p' : 'P';
            const int behind = white ? 5 : 2, start = white ? 6 : 1;
            if (board[behind * 8 + file + side] != '.' || board[start * 8 + file + side] != '.') continue;
            ep = std::string(1, char('a' + file + side)) + char('1' + behind);
            board[start * 8 + file + side] = '#';  // kept empty, as the pawn just left it
            board[behind * 8 + file + side] = '#';
        }
        board[freeSquare(false)] = 'K';
        board[freeSquare(false)] = 'k';
        const int extra = enPassant ? 0 : 1 + int(rng() % 2);
        for (int i = 0; i < extra; ++i) {
            const char piece = "PNBRQ"[rng() % 5];
            const bool whitePiece = rng() % 2 == 0;
            board[freeSquare(piece == 'P')] = whitePiece ? piece : char(piece - 'A' + 'a');
        }
        std::string fen;
        for (int rank = 7; rank >= 0; --rank) {
            int empty = 0;
            for (int file = 0; file < 8; ++file) {
                char c = board[rank * 8 + file];
                if (c == '.' || c == '#') {
                    ++empty;
                    continue;
                }
                if (empty) fen += char('0' + empty);
                empty = 0;
                fen += c;
            }
            if (empty) fen += char('0' + empty);
            if (rank) fen += '/';
        }
        fen += (white ? " w - " : " b - ") + ep + " 0 1";
        Position pos;
        if (!readFen(pos, fen.c_str())) continue;
        if (moverLeftInCheck(pos)) continue;  // the side not to move is in check
        const int k1 = pos.kingSquare[White], k2 = pos.kingSquare[Black];
        if (std::abs(k1 % 8 - k2 % 8) <= 1 && std::abs(k1 / 8 - k2 / 8) <= 1) continue;
        return fen;
    }
}

TEST_F(SyzygyTest, WdlOfRandomPositionsAgreesWithFathom) {
    REQUIRE_TABLES();
    if (fathomProgram().empty()) GTEST_SKIP() << "fathom (Debian package fathom) is not installed";
    ASSERT_EQ(loadTablebases(tableDir().c_str()).largest, 4);
    std::mt19937 rng(20261213);
    int compared = 0, epCount = 0;
    std::set<int> seen;
    for (int i = 0; i < 300; ++i) {
        const bool ep = i % 10 == 0;
        const std::string fen = randomFen(rng, ep);
        Position pos;
        ASSERT_TRUE(readFen(pos, fen.c_str())) << fen;
        const Oracle oracle = askFathom(fen);
        if (oracle.wdl == TbProbeFailed) continue;  // mate or stalemate: fathom prints no WDL
        EXPECT_EQ(probeWdl(pos), oracle.wdl) << fen;
        seen.insert(oracle.wdl);
        ++compared;
        epCount += ep;
    }
    EXPECT_GE(compared, 250);
    EXPECT_GE(epCount, 20);
    EXPECT_GE(seen.size(), 3u);  // wins, draws and losses among them
}

TEST_F(SyzygyTest, LoadingCountsFilesAndSurvivesMissingAndChangedPaths) {
    REQUIRE_TABLES();
    // A second directory with two of the tables, one of them also in the first.
    TempDir dir;
    for (const char* name : {"KQvK.rtbw", "KQvK.rtbz", "KRvK.rtbw"})
        ASSERT_EQ(symlink((tableDir() + "/" + name).c_str(), dir.file(name).c_str()), 0);
    const Position kqk = [] {
        Position p;
        readFen(p, "8/8/8/3k4/8/8/8/KQ6 w - - 0 1");
        return p;
    }();
    const Position kpk = [] {
        Position p;
        readFen(p, "8/8/4k3/8/8/3K4/3P4/8 w - - 0 1");
        return p;
    }();
    const std::string both = dir.path() + ":" + tableDir();
    struct Case {
        std::string path;
        int wdl, dtz, largest;
        int kqk, kpk;  // WDL probes afterwards
    } cases[] = {
        {tableDir(), 35, 35, 4, TbWin, TbWin},
        {"/nonexistent/syzygy", 0, 0, 0, TbProbeFailed, TbProbeFailed},
        {dir.path(), 2, 1, 3, TbWin, TbProbeFailed},
        {tableDir(), 35, 35, 4, TbWin, TbWin},
        {"<empty>", 0, 0, 0, TbProbeFailed, TbProbeFailed},
        {both, 35, 35, 4, TbWin, TbWin},
        {"", 0, 0, 0, TbProbeFailed, TbProbeFailed},
        {dir.path(), 2, 1, 3, TbWin, TbProbeFailed},
    };
    for (const Case& c : cases) {
        const TablebaseFiles files = loadTablebases(c.path.c_str());
        EXPECT_EQ(files.wdl, c.wdl) << c.path;
        EXPECT_EQ(files.dtz, c.dtz) << c.path;
        EXPECT_EQ(files.largest, c.largest) << c.path;
        EXPECT_EQ(tablebaseLargest(), c.largest) << c.path;
        EXPECT_EQ(probeWdl(kqk), c.kqk) << c.path;
        EXPECT_EQ(probeWdl(kpk), c.kpk) << c.path;
    }
    char text[96];
    describeTablebaseFiles(loadTablebases(tableDir().c_str()), text, sizeof text);
    EXPECT_STREQ(text, "Found 35 WDL and 35 DTZ tablebase files (up to 4 pieces)");
    describeTablebaseFiles(loadTablebases("/nonexistent"), text, sizeof text);
    EXPECT_STREQ(text, "No tablebase files found");
    // A path longer than any accepted is no path.
    const std::string longPath(MaxSyzygyPathLength + 1, 'x');
    EXPECT_EQ(loadTablebases(longPath.c_str()).largest, 0);
    EXPECT_STREQ(tablebasePath(), "<empty>");
}

TEST_F(SyzygyTest, ScoresKeepResultsApartFromEvaluations) {
    struct Case {
        int wdl;
        bool rule50;
        int score;
    } cases[] = {
        {TbWin, true, TablebaseWinScore - 5},       {TbCursedWin, true, 0},
        {TbDraw, true, 0},                          {TbBlessedLoss, true, 0},
        {TbLoss, true, -TablebaseWinScore + 5},     {TbCursedWin, false, TablebaseWinScore - 5},
        {TbBlessedLoss, false, -TablebaseWinScore + 5},
    };
    for (const Case& c : cases) EXPECT_EQ(tablebaseScore(c.wdl, 5, c.rule50), c.score) << c.wdl << " " << c.rule50;
    // Nearer wins score higher; every one lies between evaluations and mates.
    EXPECT_GT(tablebaseScore(TbWin, 3, true), tablebaseScore(TbWin, 9, true));
    EXPECT_LT(tablebaseScore(TbWin, 1, true), MateThreshold);
    EXPECT_GE(tablebaseScore(TbWin, MaxPly - 1, true), TablebaseWinThreshold);
    // The table keeps them relative to the node: found at ply 6, read at ply 2.
    storeEntry(0x1234567, NoMove, tablebaseScore(TbWin, 6, true), 40, 6, LowerBound);
    HashEntry copy;
    const HashEntry* e = probeTable(0x1234567, copy);
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(entryScore(*e, 2), tablebaseScore(TbWin, 2, true));
}

TEST_F(SyzygyTest, RootKeepsOnlyTheMovesThatKeepTheBestResult) {
    REQUIRE_TABLES();
    ASSERT_GT(loadTablebases(tableDir().c_str()).largest, 0);
    struct Case {
        const char* fen;
        bool rule50;
        std::set<std::string> kept;
    } cases[] = {
        // KPK: four king moves keep the win (fathom's WinningMoves); Kd4
        // reaches the next pawn move soonest (DTZ 5, the others 7 and 11).
        {"8/8/4k3/8/8/3K4/3P4/8 w - - 0 1", true, {"d3d4"}},
        // Promotion to queen or rook wins at once; bishop and knight draw.
        {"5k2/P7/2K5/8/8/8/8/8 w - - 0 1", true, {"a7a8q", "a7a8r"}},
        // KQK: the mate in one.
        {"k7/8/1K6/8/8/8/8/2Q5 w - - 0 1", true, {"c1c8"}},
        // Drawn KRKR: the one move that loses the rook is gone.
        {"8/8/1k6/5r2/8/2R5/6K1/8 b - - 0 1", true, {}},
    };
    for (const Case& c : cases) {
        tablebaseOptions().rule50 = c.rule50;
        setFen(c.fen);
        engine->searcher.position = pos();
        engine->searcher.limits.multiPv = 1;
        MoveEntry list[MoveListCapacity];
        int n = generateMoves(engine->searcher.position, list, sideToMoveInCheck(engine->searcher.position));
        int legal = 0;
        for (int i = 0; i < n; ++i) {
            makeMove(engine->searcher.position, list[i].move);
            if (!moverLeftInCheck(engine->searcher.position)) list[legal++] = list[i];
            unmakeMove(engine->searcher.position, list[i].move);
        }
        const int kept = rankRootMovesByTablebase(engine->searcher, list, legal);
        EXPECT_TRUE(engine->searcher.tbRoot) << c.fen;
        EXPECT_EQ(engine->searcher.tbHits, u64(legal)) << c.fen;
        std::set<std::string> moves;
        for (int i = 0; i < kept; ++i) {
            char text[8];
            moveToCoordinate(list[i].move, CastleText{}, text);
            moves.insert(text);
        }
        if (!c.kept.empty()) {
            EXPECT_EQ(moves, c.kept) << c.fen;
        } else {
            // Every kept move keeps the draw: none hands the opponent a win.
            EXPECT_GT(kept, 5) << c.fen;
            EXPECT_LT(kept, legal) << c.fen;
            for (int i = 0; i < kept; ++i) {
                makeMove(engine->searcher.position, list[i].move);
                EXPECT_EQ(wdlIgnoringCounter(engine->searcher.position), TbDraw) << c.fen;
                unmakeMove(engine->searcher.position, list[i].move);
            }
        }
    }
}

TEST_F(SyzygyTest, InteriorProbesScoreAConversionAsATablebaseWin) {
    REQUIRE_TABLES();
    // Five pieces at the root (not in the tables): Qxd8+ leads into won KQKP.
    setFen("3r3k/p7/8/8/8/8/8/3Q2K1 w - - 0 1");
    SearchResult without = searchToDepth(4);
    EXPECT_LT(without.score, TablebaseWinThreshold);
    EXPECT_EQ(engine->searcher.tbHits, 0u);

    ASSERT_GT(loadTablebases(tableDir().c_str()).largest, 0);
    clearTable();
    setFen("3r3k/p7/8/8/8/8/8/3Q2K1 w - - 0 1");
    SearchResult with = searchToDepth(4);
    EXPECT_GE(with.score, TablebaseWinThreshold);
    EXPECT_LT(with.score, MateThreshold);
    EXPECT_GT(engine->searcher.tbHits, 0u);
    char text[8];
    moveToCoordinate(with.best, CastleText{}, text);
    EXPECT_STREQ(text, "d1d8");

    // A probe limit of 0 switches the probes off.
    tablebaseOptions().probeLimit = 0;
    clearTable();
    setFen("3r3k/p7/8/8/8/8/8/3Q2K1 w - - 0 1");
    searchToDepth(4);
    EXPECT_EQ(engine->searcher.tbHits, 0u);
}

// Plays the game's position out with the engine on both sides (a node
// budget per move, so the moves do not depend on the machine's speed).
// Returns the plies played until mate; fails when the side that was winning
// ever lets the win go, or the fifty-move counter reaches 100.
int playOutWin(Engine& engine, const std::string& fen, u64 nodesPerMove) {
    EXPECT_TRUE(readFen(engine.game, fen.c_str())) << fen;
    engine.game.limits.timeMode = NodeMode;
    engine.game.limits.nodeLimit = nodesPerMove;
    const int winner = engine.game.position.sideToMove;
    for (int ply = 0; ply < 400; ++ply) {
        Position& pos = engine.game.position;
        if (countLegalMoves(pos) == 0) {
            EXPECT_TRUE(sideToMoveInCheck(pos)) << fen << ": stalemate after " << ply << " plies";
            EXPECT_NE(pos.sideToMove, winner) << fen;
            return ply;
        }
        EXPECT_LT(pos.fiftyCount, 100) << fen << ": fifty-move draw after " << ply << " plies";
        const int wdl = wdlIgnoringCounter(pos);
        if (wdl != TbProbeFailed) {
            const int expected = pos.sideToMove == winner ? TbWin : TbLoss;
            if (wdl != expected) {
                ADD_FAILURE() << fen << ": the win was let go after " << ply << " plies";
                return -1;
            }
        }
        if (testing::Test::HasFailure()) return -1;
        const SearchResult result = rootSearch(engine);
        if (result.best == NoMove || !result.played) {
            ADD_FAILURE() << fen << ": no move played";
            return -1;
        }
    }
    ADD_FAILURE() << fen << ": no mate in 400 plies";
    return -1;
}

TEST_F(SyzygyTest, WonEndingsAreConvertedWithinTheFiftyMoveRule) {
    REQUIRE_TABLES();
    if (fathomProgram().empty()) GTEST_SKIP() << "fathom (Debian package fathom) is not installed";
    ASSERT_GT(loadTablebases(tableDir().c_str()).largest, 0);
    const char* fens[] = {
        "8/8/8/3k4/8/8/8/KQ6 w - - 0 1",          // KQK
        "8/8/8/4k3/8/8/8/R5K1 w - - 0 1",         // KRK
        "8/8/8/4k3/8/8/8/KBN5 w - - 0 1",         // KBNK, 58 plies to mate with best defence
        "8/8/4k3/8/8/3K4/3P4/8 w - - 0 1",        // KPK
        "4k3/8/8/8/8/8/1r6/4K1Q1 w - - 0 1",      // KQKR
        "8/8/8/4k3/8/8/8/KBN5 w - - 30 40",       // KBNK with 30 half-moves already gone
    };
    for (const char* fen : fens) {
        const Oracle oracle = askFathom(fen);
        ASSERT_EQ(oracle.wdl, TbWin) << fen;
        newGame(*engine);
        const int plies = playOutWin(*engine, fen, 20000);
        EXPECT_GT(plies, 0) << fen << " (DTZ " << oracle.dtz << ")";
        printf("%s: mate after %d plies (DTZ %d)\n", fen, plies, oracle.dtz);
    }
}

// Stockfish over UCI, one move at a time from a FEN and the moves so far.
class Stockfish {
public:
    explicit Stockfish(const std::string& program) : child({program}) {
        child.send("uci");
        ok = !child.waitFor("uciok", 20000).empty();
    }
    ~Stockfish() {
        child.send("quit");
        child.closeInput();
        child.waitExit(10000);
    }
    std::string move(const std::string& fen, const std::string& moves, int nodes) {
        child.send("position fen " + fen + (moves.empty() ? "" : " moves" + moves));
        child.send("go nodes " + std::to_string(nodes));
        const std::string line = child.waitFor("bestmove", 60000);
        if (line.size() < 13) return "";
        const size_t end = line.find(' ', 9);
        return line.substr(9, end == std::string::npos ? std::string::npos : end - 9);
    }
    bool ok = false;

private:
    ChildProcess child;
};

TEST_F(SyzygyTest, DrawnEndingsAreHeldAgainstStockfish) {
    REQUIRE_TABLES();
    std::string stockfish;
    for (const char* p : {"/usr/games/stockfish", "/usr/bin/stockfish"})
        if (exists(p)) stockfish = p;
    if (stockfish.empty()) GTEST_SKIP() << "stockfish is not installed";
    ASSERT_GT(loadTablebases(tableDir().c_str()).largest, 0);
    Stockfish opponent(stockfish);
    ASSERT_TRUE(opponent.ok);
    const char* fens[] = {
        "8/8/1k6/5r2/8/2R5/6K1/8 w - - 0 1",   // KRKR, Quorle White
        "8/8/1k6/5r2/8/2R5/6K1/8 b - - 0 1",   // KRKR, Quorle Black
        "8/8/3k4/8/3n4/8/3K4/3B4 w - - 0 1",   // KBKN, Quorle with the bishop
        "8/8/3k4/8/3n4/8/3K4/3B4 b - - 0 1",   // KBKN, Quorle with the knight
    };
    for (const char* fen : fens) {
        newGame(*engine);
        ASSERT_TRUE(readFen(engine->game, fen));
        engine->game.limits.timeMode = NodeMode;
        engine->game.limits.nodeLimit = 20000;
        const int quorle = engine->game.position.sideToMove;
        std::string moves;
        for (int ply = 0; ply < 60; ++ply) {
            Position& pos = engine->game.position;
            if (countLegalMoves(pos) == 0) {
                EXPECT_FALSE(sideToMoveInCheck(pos) && pos.sideToMove == quorle) << fen << moves;
                break;
            }
            // Quorle's side never stands lost.
            const int wdl = wdlIgnoringCounter(pos);
            if (wdl != TbProbeFailed) {
                const int forQuorle = pos.sideToMove == quorle ? wdl : -wdl;
                ASSERT_GE(forQuorle, TbDraw) << fen << moves;
            }
            char text[8];
            if (pos.sideToMove == quorle) {
                const SearchResult result = rootSearch(*engine);
                ASSERT_TRUE(result.played) << fen << moves;
                moveToCoordinate(result.best, CastleText{}, text);
            } else {
                const std::string reply = opponent.move(fen, moves, 20000);
                Move m = findMove(pos, reply.c_str());
                ASSERT_NE(m, NoMove) << fen << moves << " stockfish: " << reply;
                ASSERT_TRUE(playMoveList(engine->game, reply.c_str())) << reply;
                moveToCoordinate(m, CastleText{}, text);
            }
            moves += std::string(" ") + text;
        }
    }
}

}  // namespace
