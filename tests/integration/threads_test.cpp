// The multi-threaded search driven through both protocols: every kind of go
// with helper threads, the thread count changed between searches, pondering,
// MultiPV, Chess960 and a node budget. Run plainly and, in the
// ThreadSanitizer tree, with any race report ending the program (status 66),
// which every test notices at its end.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <string>
#include <thread>

#include "tests/integration/child_process.h"
#include "tests/syzygy_tables.h"

namespace {

// Generous: the ThreadSanitizer build runs many times slower.
constexpr int Timeout = 180000;  // a hang, not a slow machine: ThreadSanitizer runs searches many times slower

bool startsWith(const std::string& s, const std::string& prefix) { return s.compare(0, prefix.size(), prefix) == 0; }

void pause(int ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }

// The move of a bestmove line; "" when the line is not one or has no move.
std::string bestMoveOf(const std::string& line) {
    if (!startsWith(line, "bestmove ")) return "";
    std::string move = line.substr(9, line.find(' ', 9) == std::string::npos ? std::string::npos : line.find(' ', 9) - 9);
    return move == "0000" ? "" : move;
}

// The number after `word ` in an info line; -1 when absent.
long long numberAfter(const std::string& line, const std::string& word) {
    const size_t at = line.find(" " + word + " ");
    if (at == std::string::npos) return -1;
    return std::stoll(line.substr(at + word.size() + 2));
}

class Threads : public ::testing::Test {
protected:
    void SetUp() override {
        uci.send("uci");
        ASSERT_EQ(uci.waitFor("uciok", Timeout), "uciok");
    }

    // Sends the go and returns its bestmove line.
    std::string search(const std::string& go) {
        uci.send(go);
        return uci.waitFor("bestmove ", Timeout);
    }

    void ready() {
        uci.send("isready");
        ASSERT_EQ(uci.waitFor("readyok", Timeout), "readyok");
    }

    // The program ends normally: no race report stopped it.
    void TearDown() override {
        uci.send("quit");
        EXPECT_EQ(uci.waitExit(Timeout), 1);
    }

    ChildProcess uci{{enginePath()}};
};

TEST_F(Threads, EveryKindOfGoAnswersWithHelpers) {
    uci.send("setoption name Threads value 2");
    ready();
    uci.send("position startpos");
    EXPECT_NE(bestMoveOf(search("go depth 7")), "");

    uci.send("position fen r1bqkb1r/pppp1ppp/2n2n2/4p3/2B1P3/5N2/PPPP1PPP/RNBQK2R w KQkq - 4 4");
    EXPECT_NE(bestMoveOf(search("go movetime 300")), "");

    // More threads, then an infinite search that only stop ends.
    uci.send("setoption name Threads value 3");
    uci.send("position fen 8/8/4k3/8/2p5/2P5/4K3/8 w - - 0 1");
    uci.send("go infinite");
    pause(300);
    uci.send("stop");
    EXPECT_NE(bestMoveOf(uci.waitFor("bestmove ", Timeout)), "");

    // A clock search, and a node budget over every thread's nodes.
    uci.send("position startpos moves e2e4 e7e5 g1f3");
    EXPECT_NE(bestMoveOf(search("go wtime 3000 btime 3000 winc 50 binc 50")), "");
    uci.send("position startpos");
    const size_t from = uci.transcript().size();
    EXPECT_NE(bestMoveOf(search("go nodes 30000")), "");
    long long lastNodes = -1;
    for (size_t i = from; i < uci.transcript().size(); ++i)
        if (startsWith(uci.transcript()[i], "info depth")) lastNodes = numberAfter(uci.transcript()[i], "nodes");
    // The budget ends the search (no stop was sent). The main thread checks
    // the summed count at each of its nodes, so what the helpers search while
    // it waits for a core may pass the budget: no upper bound here.
    EXPECT_GT(lastNodes, 0);

    // Back to one thread.
    uci.send("setoption name Threads value 1");
    EXPECT_NE(bestMoveOf(search("go depth 5")), "");
}

TEST_F(Threads, PonderhitAndStopWhilePondering) {
    uci.send("setoption name Threads value 2");
    uci.send("setoption name Ponder value true");
    uci.send("position startpos moves e2e4 e7e5");
    uci.send("go ponder wtime 2000 btime 2000");
    pause(200);
    uci.send("ponderhit");
    EXPECT_NE(bestMoveOf(uci.waitFor("bestmove ", Timeout)), "");

    uci.send("position startpos moves d2d4 d7d5");
    uci.send("go ponder wtime 2000 btime 2000");
    pause(200);
    uci.send("stop");
    EXPECT_NE(bestMoveOf(uci.waitFor("bestmove ", Timeout)), "");
}

TEST_F(Threads, MultiPvChess960AndLimitedStrength) {
    uci.send("setoption name Threads value 2");
    uci.send("setoption name MultiPV value 3");
    uci.send("position startpos");
    const size_t from = uci.transcript().size();
    EXPECT_NE(bestMoveOf(search("go depth 5")), "");
    bool third = false;
    for (size_t i = from; i < uci.transcript().size(); ++i)
        if (startsWith(uci.transcript()[i], "info multipv 3 depth 5 ")) third = true;
    EXPECT_TRUE(third);
    uci.send("setoption name MultiPV value 1");

    // Castling written as the king taking its rook.
    uci.send("setoption name UCI_Chess960 value true");
    uci.send("position fen 1r2k1r1/8/8/8/8/8/8/1R2K1R1 w GBgb - 0 1");
    EXPECT_NE(bestMoveOf(search("go depth 5")), "");
    uci.send("setoption name UCI_Chess960 value false");

    // A limited strength searches alone.
    uci.send("setoption name UCI_LimitStrength value true");
    uci.send("setoption name UCI_Elo value 1500");
    uci.send("position startpos");
    EXPECT_NE(bestMoveOf(search("go depth 4")), "");
}

// Tablebase probes from every thread: interior probes below a five-piece
// root, the root ranking in each helper, and MultiPV lines scored by them.
TEST_F(Threads, TablebaseProbesFromEveryThread) {
    const std::string tables = syzygyTableDir();
    if (tables.empty()) GTEST_SKIP() << "no Syzygy tables";
    uci.send("setoption name Threads value 2");
    uci.send(std::string("setoption name SyzygyPath value ") + tables);
    ready();
    const char* positions[] = {"3r3k/p7/8/8/8/8/8/3Q2K1 w - - 0 1", "8/8/8/4k3/8/8/8/KBN5 w - - 0 1",
                               "8/8/4k3/8/8/3K4/3P4/8 w - - 0 1"};
    for (const char* fen : positions) {
        uci.send(std::string("position fen ") + fen);
        const size_t from = uci.transcript().size();
        EXPECT_NE(bestMoveOf(search("go nodes 200000")), "") << fen;
        long long hits = -1;
        for (size_t i = from; i < uci.transcript().size(); ++i)
            if (startsWith(uci.transcript()[i], "info depth")) hits = numberAfter(uci.transcript()[i], "tbhits");
        EXPECT_GT(hits, 0) << fen;
    }
    uci.send("setoption name MultiPV value 2");
    uci.send("position fen 8/8/4k3/8/8/3K4/3P4/8 w - - 0 1");
    EXPECT_NE(bestMoveOf(search("go depth 8")), "");
}

TEST(ThreadsXboard, CoresAndAGameMove) {
    ChildProcess xb({enginePath()});
    xb.send("xboard");
    xb.send("protover 2");
    const std::string feature = xb.waitFor("feature ", Timeout);
    EXPECT_NE(feature.find(" smp=1 "), std::string::npos) << feature;
    xb.send("cores 2");
    xb.send("new");
    xb.send("st 1");
    xb.send("e2e4");
    EXPECT_TRUE(startsWith(xb.waitFor("move ", Timeout), "move "));
    xb.send("cores 1");
    xb.send("d2d4");
    EXPECT_TRUE(startsWith(xb.waitFor("move ", Timeout), "move "));
    xb.send("quit");
    EXPECT_EQ(xb.waitExit(Timeout), 1);
}

}  // namespace
