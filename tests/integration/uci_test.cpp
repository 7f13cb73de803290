// The UCI interpreter through the real program: options, position set-up,
// every kind of go, commands during a search, and the rule that every go is
// answered by exactly one bestmove line.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <set>
#include <string>
#include <thread>

#include "tests/integration/child_process.h"

namespace {

constexpr int Timeout = 20000;
const std::string Kiwipete = "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1";  // 48 moves

bool startsWith(const std::string& s, const std::string& prefix) { return s.compare(0, prefix.size(), prefix) == 0; }

void pause(int ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }

// The first line may end in a carriage return too, and so may quit.
TEST(UciStart, CarriageReturnsAfterTheFirstLineAndQuit) {
    ChildProcess engine({enginePath()});
    engine.send("uci\r");
    EXPECT_EQ(engine.waitFor("uciok", Timeout), "uciok");
    engine.send("isready\r");
    EXPECT_EQ(engine.waitFor("readyok", Timeout), "readyok");
    engine.send("quit\r");
    EXPECT_EQ(engine.waitExit(Timeout), 1);
}

class Uci : public ::testing::Test {
protected:
    void SetUp() override {
        engine.send("uci");
        ASSERT_EQ(engine.waitFor("uciok", Timeout), "uciok");
    }

    // isready/readyok; returns the lines read before readyok.
    std::vector<std::string> sync() {
        size_t from = engine.transcript().size();
        engine.send("isready");
        EXPECT_EQ(engine.waitFor("readyok", Timeout), "readyok");
        const auto& t = engine.transcript();
        return std::vector<std::string>(t.begin() + long(from), t.end() - 1);
    }

    // The position's FEN (reports of refused input before it passed over).
    std::string fen() {
        engine.send("printFEN");
        std::string line;
        do {
            EXPECT_TRUE(engine.readLine(line, Timeout));
        } while (startsWith(line, "info string "));
        return line;
    }

    int bestmoveCount() const {
        int n = 0;
        for (const auto& line : engine.transcript())
            if (startsWith(line, "bestmove")) ++n;
        return n;
    }

    // Nothing that starts with "bestmove" arrives within ms milliseconds.
    bool silentFor(int ms) {
        std::string line;
        auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
        for (;;) {
            int left = int(std::chrono::duration_cast<std::chrono::milliseconds>(end - std::chrono::steady_clock::now()).count());
            if (left <= 0) return true;
            if (!engine.readLine(line, left)) return true;
            if (startsWith(line, "bestmove")) return false;
        }
    }

    void TearDown() override {
        engine.send("quit");
        EXPECT_EQ(engine.waitExit(Timeout), 1);
    }

    ChildProcess engine{{enginePath()}};
};

std::string moveOf(const std::string& bestmoveLine) {
    size_t end = bestmoveLine.find(' ', 9);
    return bestmoveLine.substr(9, end == std::string::npos ? std::string::npos : end - 9);
}

}  // namespace

TEST_F(Uci, IdentificationListsEveryOption) {
    const std::vector<std::string> expected = {
        "id author Ostravel",
        "option name Hash type spin default 32 min 1 max 8192",
        "option name Threads type spin default 1 min 1 max 64",
        "option name Ponder type check default false",
        "option name OwnBook type check default false",
        "option name Book File type string default quorlebook-11.bin",
        "option name Clear Hash type button",
        "option name UCI_Chess960 type check default false",
        "option name MultiPV type spin default 1 min 1 max 32",
        "option name UCI_LimitStrength type check default false",
        "option name UCI_Elo type spin default 2600 min 1000 max 2600",
        "option name Move Overhead type spin default 0 min 0 max 5000",
        "option name SyzygyPath type string default <empty>",
        "option name SyzygyProbeDepth type spin default 1 min 1 max 100",
        "option name Syzygy50MoveRule type check default true",
        "option name SyzygyProbeLimit type spin default 7 min 0 max 7",
        "uciok"};
    const auto& t = engine.transcript();
    ASSERT_GE(t.size(), expected.size() + 2);
    EXPECT_TRUE(startsWith(t[1], "id name Quorle 1.8 "));
    for (size_t i = 0; i < expected.size(); ++i) EXPECT_EQ(t[i + 2], expected[i]);
}

TEST_F(Uci, PositionCommands) {
    struct Case {
        std::vector<std::string> lines;
        std::string fen;
    };
    const std::string start = "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 0";
    const std::string afterE4C5Nf3 = "rnbqkbnr/pp1ppppp/8/2p5/4P3/5N2/PPPP1PPP/RNBQKB1R b KQkq - 1 0";
    const std::vector<Case> cases = {
        {{"position startpos moves e2e4 c7c5 g1f3"}, afterE4C5Nf3},
        // The moves before an illegal one stay played; the board stays sane.
        {{"position startpos moves e2e4 e7e5 e1e3 g1f3"}, "rnbqkbnr/pppp1ppp/8/4p3/4P3/8/PPPP1PPP/RNBQKBNR w KQkq e6 0 0"},
        {{"position startpos moves e2e4 zz99 g1f3"}, "rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR b KQkq e3 0 0"},
        // "moves" and its list are optional.
        {{"position startpos moves e2e4", "position startpos"}, start},
        {{"position startpos moves e2e4 c7c5 g1f3", "position startpos "}, start},
        {{"position startpos moves e2e4 c7c5 g1f3", "position startpos moves"}, start},
        {{"position startpos moves e2e4", "position startpos moves "}, start},
        {{"position startpos moves e2e4", "position fen " + Kiwipete}, "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 0"},
        {{"position fen " + Kiwipete + " moves"}, "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 0"},
        // Anything else after startpos is no position command.
        {{"position startpos moves e2e4 c7c5 g1f3", "position startposition"}, afterE4C5Nf3},
        {{"position startpos moves e2e4 c7c5 g1f3", "position startpos e2e4"}, afterE4C5Nf3},
        {{"position fen " + Kiwipete}, "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 0"},
        {{"position fen " + Kiwipete + " moves e1g1 h3g2"},
         "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q2/PPPBBPpP/R4RK1 w kq - 0 0"},
        // Without the castling right a king step to the g- or c-file is an
        // ordinary king move.
        {{"position fen 8/8/8/8/8/5k2/8/5K1R w - - 0 1 moves f1g1 f3e3"}, "8/8/8/8/8/4k3/8/6KR w - - 2 0"},
        {{"position fen 6k1/5p2/p5p1/P6p/1n6/1r1P2P1/1B3P1P/1R3K2 w - - 3 34 moves f1g1"},
         "6k1/5p2/p5p1/P6p/1n6/1r1P2P1/1B3P1P/1R4K1 b - - 4 0"},
        {{"position fen 3k4/8/8/8/8/8/8/1K6 w - - 0 1 moves b1c1 d8c8"}, "2k5/8/8/8/8/8/8/2K5 w - - 2 0"},
        // A rejected FEN leaves the position as it was.
        {{"position startpos moves e2e4 c7c5 g1f3", "position fen this is no fen"}, afterE4C5Nf3},
        {{"position startpos moves e2e4 c7c5 g1f3", "position fen 5rkr/5ppp/8/8/8/8/6k1/4K3 b - - 0 1"}, afterE4C5Nf3},
        {{"position startpos moves e2e4 c7c5 g1f3", "position fen " + std::string(400, 'x') + " moves e2e4"},
         afterE4C5Nf3},
    };
    for (const auto& c : cases) {
        engine.send("position startpos moves ");
        for (const auto& line : c.lines) engine.send(line);
        EXPECT_EQ(fen(), c.fen) << c.lines.back();
    }
}

TEST_F(Uci, MultiPvIsKeptWithinOneAndThirtyTwo) {
    struct Case {
        std::string value;
        int lines;  // multipv lines of the last iteration; 0: none printed
    };
    for (const Case& c : {Case{"0", 0}, Case{"-3", 0}, Case{"3", 3}, Case{"100", 32}}) {
        engine.send("setoption name MultiPV value " + c.value);
        engine.send("position fen " + Kiwipete);
        size_t from = engine.transcript().size();
        engine.send("go depth 2");
        ASSERT_NE(engine.waitFor("bestmove ", Timeout), "") << c.value;
        int highest = 0;
        for (size_t i = from; i < engine.transcript().size(); ++i) {
            const std::string& line = engine.transcript()[i];
            if (startsWith(line, "info multipv ")) highest = std::max(highest, std::stoi(line.substr(13)));
        }
        EXPECT_EQ(highest, c.lines) << c.value;
    }
}

// With MultiPV above the number of legal moves every root move starts a line,
// so the castling moves appear in both notations.
TEST_F(Uci, Chess960WritesAndReadsCastlingAsKingTakesRook) {
    engine.send("setoption name MultiPV value 32");
    for (bool chess960 : {false, true}) {
        engine.send(std::string("setoption name UCI_Chess960 value ") + (chess960 ? "true" : "false"));
        engine.send("position fen r3k2r/8/8/8/8/8/8/R3K2R w KQkq - 0 1");
        size_t from = engine.transcript().size();
        engine.send("go depth 1");
        ASSERT_NE(engine.waitFor("bestmove ", Timeout), "");
        std::set<std::string> firstMoves;
        for (size_t i = from; i < engine.transcript().size(); ++i) {
            const std::string& line = engine.transcript()[i];
            size_t pv = line.find(" pv ");
            if (startsWith(line, "info multipv ") && pv != std::string::npos) firstMoves.insert(line.substr(pv + 4, 4));
        }
        EXPECT_EQ(firstMoves.size(), 26u);
        EXPECT_EQ(firstMoves.count(chess960 ? "e1h1" : "e1g1"), 1u);
        EXPECT_EQ(firstMoves.count(chess960 ? "e1a1" : "e1c1"), 1u);
        EXPECT_EQ(firstMoves.count(chess960 ? "e1g1" : "e1h1"), 0u);
        engine.send(std::string("position fen r3k2r/8/8/8/8/8/8/R3K2R w KQkq - 0 1 moves ") + (chess960 ? "e1h1" : "e1g1"));
        EXPECT_EQ(fen(), "r3k2r/8/8/8/8/8/8/R4RK1 b kq - 1 0");
    }
}

TEST_F(Uci, FiniteSearchesEndByThemselves) {
    struct Case {
        std::string go;
        int maxMs;
    };
    // The bounds tell a search that ends from one that runs on (or never
    // ends), with room for a slow, loaded machine under the sanitizers.
    const std::vector<Case> cases = {
        {"go depth 4", 30000},
        {"go nodes 20000", 30000},
        {"go movetime 300", 10000},
        {"go wtime 1000 btime 1000", 10000},
        {"go wtime 0 btime 0", 10000},        // no time left: still a legal answer
        {"go wtime -500 btime -500", 10000},  // some GUIs send negative times
        {"go nodes 1", 10000},
        {"go movetime 200 searchmoves e2e4 d2d4", 10000},
    };
    for (const auto& c : cases) {
        engine.send("position startpos moves e2e4 e7e5 g1f3");
        auto begin = std::chrono::steady_clock::now();
        engine.send(c.go);
        std::string best = engine.waitFor("bestmove ", Timeout);
        int ms = int(std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - begin).count());
        ASSERT_NE(best, "") << c.go;
        EXPECT_LT(ms, c.maxMs) << c.go;
        // The answer is a Black move that the engine itself accepts.
        engine.send("position startpos moves e2e4 e7e5 g1f3 " + moveOf(best));
        EXPECT_NE(fen().find(" w "), std::string::npos) << c.go << ": " << best;
        auto rest = sync();
        for (const auto& line : rest) EXPECT_FALSE(startsWith(line, "bestmove")) << c.go << ": second answer";
    }
}

// More moves than the game record holds (512): the whole list is played, the
// oldest record entries making room, and the engine answers from the right board.
TEST_F(Uci, MoveListLongerThanTheGameRecord) {
    std::string moves;
    for (int i = 0; i < 200; ++i) moves += " g1f3 g8f6 f3g1 f6g8";  // 800 moves, 4000 characters
    engine.send("position startpos moves" + moves + " e2e4");
    engine.send("printFEN");
    EXPECT_EQ(engine.waitFor("rnbqkbnr/", Timeout).substr(0, 47), "rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR b");
    engine.send("go depth 3");
    std::string best = engine.waitFor("bestmove ", Timeout);
    ASSERT_NE(best, "");
    EXPECT_NE(moveOf(best), "0000");
    sync();
    EXPECT_EQ(bestmoveCount(), 1);
}

// A list of any length is played in full: 1,003 plies of a knight shuffle
// (5 KB, past the game record's 512 entries) leave Black to move.
TEST_F(Uci, MoveListOfOneThousandAndThreePliesIsPlayedInFull) {
    std::string moves;
    for (int i = 0; i < 250; ++i) moves += " g1f3 g8f6 f3g1 f6g8";
    moves += " g1f3 g8f6 f3g1";
    engine.send("position startpos moves" + moves);
    EXPECT_EQ(fen().substr(0, 58), "rnbqkb1r/pppppppp/5n2/8/8/8/PPPPPPPP/RNBQKBNR b KQkq - 255");
}

// Lines are read whole: one far past the 1 MiB bound is dropped, not split
// into commands (its tail would be a command of its own), and a carriage
// return before the newline is no part of the command.
TEST_F(Uci, LinesAreNeverSplitAndCarriageReturnsAreDropped) {
    engine.send(std::string((1 << 20) + 5000, 'x') + "isready");
    engine.send(std::string(4095, 'x') + "isready");  // once cut here into two commands
    engine.send("isready\r");
    EXPECT_EQ(engine.waitFor("readyok", Timeout), "readyok");
    sync();
    int readyoks = 0;
    for (const auto& line : engine.transcript()) readyoks += line == "readyok";
    EXPECT_EQ(readyoks, 2);
}

// An option sent during a search is applied once the search has ended.
TEST_F(Uci, OptionSetDuringASearchAppliesToTheNext) {
    engine.send("position startpos");
    engine.send("go infinite");
    engine.send("setoption name MultiPV value 3");
    engine.send("stop");
    ASSERT_NE(engine.waitFor("bestmove ", Timeout), "");
    engine.send("go depth 2");
    ASSERT_NE(engine.waitFor("bestmove ", Timeout), "");
    bool third = false;
    for (const auto& line : engine.transcript()) third = third || line.find(" multipv 3 ") != std::string::npos;
    EXPECT_TRUE(third);
}

TEST_F(Uci, DepthLimitIsTheLastIteration) {
    engine.send("position startpos");
    engine.send("go depth 5");
    ASSERT_NE(engine.waitFor("bestmove ", Timeout), "");
    int deepest = 0;
    for (const auto& line : engine.transcript())
        if (startsWith(line, "info depth ")) deepest = std::max(deepest, std::stoi(line.substr(11)));
    EXPECT_EQ(deepest, 5);
}

TEST_F(Uci, BareGoSearchesUntilStop) {
    engine.send("position startpos");
    engine.send("go");
    EXPECT_TRUE(silentFor(300));
    engine.send("stop");
    EXPECT_NE(engine.waitFor("bestmove ", Timeout), "");
    sync();
    EXPECT_EQ(bestmoveCount(), 1);
}

// Words are separated by any run of blanks, tabs and carriage returns, and
// blanks around a command do not count.
TEST_F(Uci, CommandsReadThroughAnyWhiteSpace) {
    engine.send("  position\t startpos \t moves  e2e4\t\te7e5 \r ");
    EXPECT_EQ(fen(), "rnbqkbnr/pppp1ppp/8/4p3/4P3/8/PPPP1PPP/RNBQKBNR w KQkq e6 0 0");
    engine.send("\tposition   fen \t8/8/8/8/8/8/6k1/4K2R w K - 0 1  ");
    EXPECT_EQ(fen(), "8/8/8/8/8/8/6k1/4K2R w K - 0 0");
    engine.send("setoption \t name   MultiPV\tvalue  2 ");
    engine.send("position startpos");
    engine.send(" \t go\tdepth   2\t ");
    EXPECT_NE(engine.waitFor("bestmove ", Timeout), "");
    bool second = false;
    for (const auto& line : engine.transcript())
        if (startsWith(line, "info multipv 2 depth 2 ")) second = true;
    EXPECT_TRUE(second);
    engine.send("\t isready \t");
    EXPECT_EQ(engine.waitFor("readyok", Timeout), "readyok");
}

TEST_F(Uci, InfiniteSearchAnswersOnlyAfterStop) {
    // Mate in one: the search has nothing left to find long before stop.
    engine.send("position fen 6k1/5ppp/8/8/8/8/8/R5K1 w - - 0 1");
    engine.send("go infinite");
    EXPECT_TRUE(silentFor(1500));
    // isready is answered during the search, which goes on.
    engine.send("isready");
    EXPECT_EQ(engine.waitFor("readyok", Timeout), "readyok");
    EXPECT_EQ(bestmoveCount(), 0);
    engine.send("stop");
    EXPECT_EQ(moveOf(engine.waitFor("bestmove ", Timeout)), "a1a8");
    sync();
    EXPECT_EQ(bestmoveCount(), 1);
}

// Options sent during a search are not lost: MultiPV reaches the next search,
// and the book options wait for the end of the running one (the failed load
// is reported after its answer).
TEST_F(Uci, OptionsSetDuringASearchAreApplied) {
    engine.send("position fen " + Kiwipete);
    engine.send("go infinite");
    engine.send("setoption name MultiPV value 2");
    engine.send("setoption name Book File value /nonexistent/book.bin");
    engine.send("setoption name OwnBook value true");
    engine.send("setoption name Hash value 2");
    std::vector<std::string> lines = sync();
    EXPECT_EQ(std::count(lines.begin(), lines.end(), "info string book file not found"), 0);
    engine.send("stop");
    ASSERT_NE(engine.waitFor("bestmove ", Timeout), "");
    EXPECT_EQ(engine.waitFor("info string book file not found", Timeout), "info string book file not found");

    const size_t from = engine.transcript().size();
    engine.send("go depth 3");
    ASSERT_NE(engine.waitFor("bestmove ", Timeout), "");
    std::set<std::string> multiPv;
    for (size_t i = from; i < engine.transcript().size(); ++i)
        if (startsWith(engine.transcript()[i], "info multipv ")) multiPv.insert(engine.transcript()[i].substr(0, 14));
    EXPECT_EQ(multiPv, (std::set<std::string>{"info multipv 1", "info multipv 2"}));
}

TEST_F(Uci, StopEndsALongSearchAtOnce) {
    engine.send("position startpos");
    engine.send("go depth 100");
    pause(300);
    auto begin = std::chrono::steady_clock::now();
    engine.send("stop");
    ASSERT_NE(engine.waitFor("bestmove ", Timeout), "");
    int ms = int(std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - begin).count());
    EXPECT_LT(ms, 10000);  // depth 100 never ends by itself
    sync();
    EXPECT_EQ(bestmoveCount(), 1);
    // Stop with no search running does nothing.
    engine.send("stop");
    sync();
    EXPECT_EQ(bestmoveCount(), 1);
}

TEST_F(Uci, PonderHitTurnsThePonderSearchIntoTheRealOne) {
    engine.send("setoption name Ponder value true");
    engine.send("position startpos moves e2e4 e7e5");
    engine.send("go ponder wtime 2000 btime 2000");
    EXPECT_TRUE(silentFor(1200));  // pondering ignores the clock
    auto begin = std::chrono::steady_clock::now();
    engine.send("ponderhit");
    std::string best = engine.waitFor("bestmove ", Timeout);
    ASSERT_NE(best, "");
    int ms = int(std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - begin).count());
    EXPECT_LT(ms, 10000);  // a ponder search would never end by itself
    engine.send("position startpos moves e2e4 e7e5 " + moveOf(best));
    EXPECT_NE(fen().find(" b "), std::string::npos);
    sync();
    EXPECT_EQ(bestmoveCount(), 1);
}

TEST_F(Uci, StopWhilePonderingAnswersOnce) {
    engine.send("setoption name Ponder value true");
    for (const char* go : {"go ponder wtime 60000 btime 60000", "go ponder depth 3", "go ponder infinite"}) {
        engine.send("position startpos moves d2d4");
        engine.send(go);
        EXPECT_TRUE(silentFor(600)) << go;
        engine.send("stop");
        EXPECT_NE(engine.waitFor("bestmove ", Timeout), "") << go;
    }
    sync();
    EXPECT_EQ(bestmoveCount(), 3);
}

// Ponder switched off: a go ponder is still answered only after ponderhit.
TEST_F(Uci, GoPonderWithPonderOffWaitsForPonderHit) {
    engine.send("position startpos moves d2d4");
    engine.send("go ponder movetime 200");
    EXPECT_TRUE(silentFor(800));
    engine.send("ponderhit");
    EXPECT_NE(engine.waitFor("bestmove ", Timeout), "");
    sync();
    EXPECT_EQ(bestmoveCount(), 1);
}

TEST_F(Uci, NewGameDuringSearchAnswersAndResets) {
    engine.send("position startpos moves e2e4");
    engine.send("go infinite");
    pause(300);
    engine.send("ucinewgame");
    EXPECT_NE(engine.waitFor("bestmove ", Timeout), "");
    sync();
    EXPECT_EQ(bestmoveCount(), 1);
    EXPECT_EQ(fen(), "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 0");
}

TEST_F(Uci, MateAndStalemateAreAnsweredWithNullMove) {
    for (const char* position : {"position fen 7k/6Q1/6K1/8/8/8/8/8 b - - 0 1",     // mated
                                        "position fen 7k/8/6QK/8/8/8/8/8 b - - 0 1"}) {    // stalemate
        engine.send(position);
        engine.send("go depth 3");
        EXPECT_EQ(engine.waitFor("bestmove ", Timeout), "bestmove 0000") << position;
    }
    sync();
    EXPECT_EQ(bestmoveCount(), 2);
}

TEST_F(Uci, DebugCommands) {
    engine.send("position startpos");
    engine.send("printHashKey");
    std::string key;
    ASSERT_TRUE(engine.readLine(key, Timeout));
    EXPECT_EQ(key.size(), 16u);
    engine.send("eval");
    EXPECT_TRUE(startsWith(engine.waitFor("eval = ", Timeout), "eval = "));
    engine.send("perft 3");
    EXPECT_EQ(engine.waitFor("Nodes = ", Timeout), "Nodes = 8902");
    engine.send("perft");  // no depth: nothing
    engine.send("debug on");
    engine.send("setoption name Clear Hash");
    engine.send("setoption name UCI_Elo value 500");
    engine.send("setoption name UCI_Elo value -5");
    engine.send("setoption name Hash value 0");
    engine.send("setoption name Hash value 8");
    engine.send("setoption name Book File value /nonexistent/book.bin");
    engine.send("setoption name OwnBook value true");
    EXPECT_EQ(engine.waitFor("info string", Timeout), "info string book file not found");
    auto rest = sync();
    for (const auto& line : rest) EXPECT_TRUE(line.empty() || startsWith(line, "info")) << line;
    EXPECT_EQ(fen(), "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 0");
}

// OwnBook plays the book move without a search; switched off, the search runs again.
TEST_F(Uci, OwnBookAnswersFromTheBook) {
    char dir[] = "/tmp/quorle-uci-book-XXXXXX";
    ASSERT_NE(mkdtemp(dir), nullptr);
    const std::string pgn = std::string(dir) + "/games.pgn", book = std::string(dir) + "/book.bin";
    std::ofstream(pgn) << "[Event \"t\"]\n[Result \"1-0\"]\n\n1. e4 e5 2. Nf3 Nc6 1-0\n\n";
    {
        ChildProcess builder({enginePath(), "-buildbook", pgn, book, "4", "1"});
        builder.readAll(Timeout);
        ASSERT_EQ(builder.waitExit(Timeout), 1);
    }
    engine.send("setoption name Book File value " + book);
    engine.send("setoption name OwnBook value true");
    for (const auto& [moves, answer] : std::vector<std::pair<std::string, std::string>>{
             {"", "bestmove e2e4"}, {"e2e4", "bestmove e7e5"}, {"e2e4 e7e5", "bestmove g1f3"}}) {
        engine.send("position startpos moves " + moves);
        size_t from = engine.transcript().size();
        engine.send("go depth 8");
        EXPECT_EQ(engine.waitFor("bestmove", Timeout), answer);
        EXPECT_EQ(engine.transcript().size(), from + 1) << "a book move needs no search";
    }
    // A book move outside searchmoves is not played.
    engine.send("position startpos");
    engine.send("go depth 3 searchmoves d2d4");
    EXPECT_EQ(engine.waitFor("bestmove", Timeout), "bestmove d2d4");
    engine.send("setoption name OwnBook value false");
    engine.send("position startpos");
    engine.send("go depth 2");
    engine.waitFor("bestmove", Timeout);
    bool searched = false;
    for (const auto& line : engine.transcript())
        if (startsWith(line, "info depth 2 ")) searched = true;
    EXPECT_TRUE(searched);
    std::remove(pgn.c_str());
    std::remove(book.c_str());
    std::remove(dir);
}

// Quit and the end of input during a search: exactly one answer, status 1.
// At the end of input a search with a limit of its own (depth, nodes,
// movetime, clock) finishes as if input had stayed open; go infinite and
// go ponder, which only a command could end, answer at once.
TEST(UciEnd, QuitOrEndOfInputDuringSearch) {
    struct Case {
        std::vector<std::string> lines;
        bool quit;          // quit before closing the input
        int lastDepth;      // the depth of the last info line, 0: not checked
        // From closing the input to the end of the program. The upper bounds
        // tell an end from a search that never ends (infinite, ponder) or
        // runs on far past its limit; they hold on a slow, loaded machine
        // under the sanitizers (ten times a normal run and more).
        int minMs, maxMs;
    } cases[] = {
        {{"go infinite"}, true, 0, 0, 20000},
        {{"go infinite"}, false, 0, 0, 20000},
        {{"setoption name Ponder value true", "go ponder wtime 600000 btime 600000"}, false, 0, 0, 20000},
        // The pipe a script sends: the answer comes from depth 8.
        {{"go depth 8"}, false, 8, 0, 100000},
        {{"go movetime 700"}, false, 0, 400, 30000},
        {{"go wtime 3000 btime 3000 movestogo 4"}, false, 0, 200, 30000},
        {{"go nodes 100000"}, false, 0, 0, 100000},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.lines.back() + (c.quit ? " + quit" : ""));
        ChildProcess engine({enginePath()});
        engine.send("uci");
        ASSERT_EQ(engine.waitFor("uciok", Timeout), "uciok");
        engine.send("position startpos");
        for (const auto& line : c.lines) engine.send(line);
        if (c.lines.back() == "go infinite" || startsWith(c.lines.back(), "go ponder")) pause(300);
        if (c.quit) engine.send("quit");
        engine.closeInput();
        auto begin = std::chrono::steady_clock::now();
        int status = engine.waitExit(Timeout * 6);
        int ms = int(std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - begin).count());
        EXPECT_EQ(status, 1);
        EXPECT_GE(ms, c.minMs);
        EXPECT_LT(ms, c.maxMs);
        auto lines = engine.readAll(Timeout);
        int answers = 0;
        std::string lastInfo;
        for (const auto& line : lines) {
            if (startsWith(line, "bestmove")) ++answers;
            if (startsWith(line, "info depth ") && answers == 0) lastInfo = line;
        }
        EXPECT_EQ(answers, 1);
        if (c.lastDepth) {
            EXPECT_TRUE(startsWith(lastInfo, "info depth " + std::to_string(c.lastDepth) + " ")) << lastInfo;
            const std::string& answer = *std::find_if(lines.begin(), lines.end(),
                                                      [](const std::string& l) { return startsWith(l, "bestmove"); });
            const size_t pv = lastInfo.find(" pv ");
            ASSERT_NE(pv, std::string::npos);
            EXPECT_EQ(moveOf(answer), lastInfo.substr(pv + 4, lastInfo.find(' ', pv + 4) - pv - 4));
        }
    }
}

namespace {

// The moves after "pv " in an info line.
std::vector<std::string> pvMoves(const std::string& line) {
    std::vector<std::string> moves;
    size_t at = line.find(" pv ");
    if (at == std::string::npos) return moves;
    std::string rest = line.substr(at + 4);
    size_t from = 0;
    while (from < rest.size()) {
        size_t end = rest.find(' ', from);
        if (end == std::string::npos) end = rest.size();
        if (end > from) moves.push_back(rest.substr(from, end - from));
        from = end + 1;
    }
    return moves;
}

}  // namespace

// Lines cut by table hits are shown as long as the table holds them, never
// longer than the iteration; with Ponder on the answer names a reply whenever
// the opponent has one (from the line, the table, or the move list).
TEST_F(Uci, PvsAreFullAndTheAnswerCarriesAPonderMove) {
    struct Case {
        const char* threads;
        const char* position;
        const char* go;
        bool ponderExpected;
    };
    const Case cases[] = {
        {"2", "position startpos moves e2e4 e7e5 g1f3 b8c6 f1b5 a7a6", "go depth 12", true},
        {"1", "position startpos moves e2e4 e7e5 g1f3 b8c6 f1b5 a7a6", "go depth 1", true},
        // Qh5xf7 mates: nothing is left to ponder on.
        {"1", "position fen r1bqkb1r/pppp1ppp/2n2n2/4p2Q/2B1P3/8/PPPP1PPP/RNB1K1NR w KQkq - 4 4", "go depth 3", false},
    };
    engine.send("setoption name Ponder value true");
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.position) + " / " + c.go);
        engine.send(std::string("setoption name Threads value ") + c.threads);
        engine.send("ucinewgame");
        engine.send(c.position);
        size_t from = engine.transcript().size();
        engine.send(c.go);
        const std::string answer = engine.waitFor("bestmove ", 10 * Timeout);
        ASSERT_NE(answer, "");
        EXPECT_EQ(answer.find(" ponder ") != std::string::npos, c.ponderExpected) << answer;
        const auto& t = engine.transcript();
        // Lines cut at a table hit right after the root move (as happens
        // here at depths 10, 12 and 14 without the table's moves) go on.
        for (size_t i = from; i < t.size(); ++i) {
            if (!startsWith(t[i], "info depth ") || t[i].find(" pv ") == std::string::npos) continue;
            if (std::stoi(t[i].substr(11)) >= 2 && c.ponderExpected) {
                EXPECT_GE(pvMoves(t[i]).size(), 2u) << t[i];
            }
        }
    }
}

// go searchmoves: only the listed root moves are searched and answered, and
// MultiPV counts within them; illegal ones are left out, and none left means
// every move.
TEST_F(Uci, SearchMovesRestrictTheRootMoves) {
    struct Case {
        const char* go;
        int multiPv;
        std::set<std::string> allowed;  // empty: any move
    };
    const Case cases[] = {
        {"go depth 6 searchmoves a2a3 h2h3", 1, {"a2a3", "h2h3"}},
        {"go searchmoves b1a3 g1h3 e2e4 depth 4", 2, {"b1a3", "g1h3", "e2e4"}},
        {"go depth 3 searchmoves e2e5 a2a3 a2a3", 3, {"a2a3"}},
        {"go depth 3 searchmoves e2e5 e1e2", 1, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.go);
        engine.send("setoption name MultiPV value " + std::to_string(c.multiPv));
        engine.send("position startpos");
        size_t from = engine.transcript().size();
        engine.send(c.go);
        const std::string answer = engine.waitFor("bestmove ", 10 * Timeout);
        ASSERT_NE(answer, "");
        const std::string best = moveOf(answer);
        EXPECT_NE(best, "0000");
        EXPECT_TRUE(c.allowed.empty() || c.allowed.count(best)) << answer;
        std::set<int> lineNumbers;
        const auto& t = engine.transcript();
        for (size_t i = from; i < t.size(); ++i) {
            const auto moves = pvMoves(t[i]);
            if (moves.empty()) continue;
            EXPECT_TRUE(c.allowed.empty() || c.allowed.count(moves[0])) << t[i];
            size_t at = t[i].find("multipv ");
            lineNumbers.insert(at == std::string::npos ? 1 : std::stoi(t[i].substr(at + 8)));
        }
        const int expectedLines = c.allowed.empty() ? c.multiPv : std::min(c.multiPv, int(c.allowed.size()));
        EXPECT_EQ(int(lineNumbers.size()), expectedLines);
    }
}

// go mate N ends once a mate in N moves or fewer is proved (or at a depth
// limit given beside it), answering the mating move; go infinite still waits
// for stop.
TEST_F(Uci, GoMateEndsOnceTheMateIsProved) {
    const std::string mateInOne = "r1bqkb1r/pppp1ppp/2n2n2/4p2Q/2B1P3/8/PPPP1PPP/RNB1K1NR w KQkq - 4 4";
    const std::string mateInTwo = "6k1/pp4p1/2p5/2bp4/8/P5Pb/1P3rrP/2BRRN1K b - - 0 1";
    struct Case {
        std::string fen, go, answer;
        int deepestAtMost;
    };
    const Case cases[] = {
        {mateInOne, "go mate 1", "bestmove h5f7", 2},
        {mateInTwo, "go mate 2", "bestmove g2g1", 4},
        {mateInTwo, "go mate 1 depth 5", "bestmove g2g1", 5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.go);
        engine.send("position fen " + c.fen);
        size_t from = engine.transcript().size();
        engine.send(c.go);
        EXPECT_EQ(engine.waitFor("bestmove ", 10 * Timeout), c.answer);
        int deepest = 0;
        const auto& t = engine.transcript();
        for (size_t i = from; i < t.size(); ++i)
            if (startsWith(t[i], "info depth ")) deepest = std::max(deepest, std::stoi(t[i].substr(11)));
        EXPECT_LE(deepest, c.deepestAtMost);
    }
    engine.send("position fen " + mateInOne);
    engine.send("go mate 1 infinite");
    EXPECT_TRUE(silentFor(300));
    engine.send("stop");
    EXPECT_EQ(engine.waitFor("bestmove ", Timeout), "bestmove h5f7");
}

// What the engine could not take is told in an info string line; the position
// keeps what was accepted.
TEST_F(Uci, RefusedInputIsReportedInInfoStrings) {
    struct Case {
        std::string command, report, fenAfter;
    };
    const std::string afterE4 = "rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR b KQkq e3 0 0";
    const Case cases[] = {
        {"position startpos moves e2e4 e2e4 d7d5", "info string illegal or unreadable move e2e4: the move list is cut after 1 moves",
         afterE4},
        {"position startpos moves e2e4 zz99 d7d5", "info string illegal or unreadable move zz99: the move list is cut after 1 moves",
         afterE4},
        {"position fen 9/8/8/8/8/8/8/8 w - - 0 1", "info string FEN refused: 9/8/8/8/8/8/8/8 w - - 0 1: the position is unchanged",
         afterE4},
        {"setoption name No Such Option value 3", "info string unknown option No Such Option", afterE4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.command);
        engine.send(c.command);
        const auto lines = sync();
        ASSERT_EQ(lines.size(), 1u);
        EXPECT_EQ(lines[0], c.report);
        EXPECT_EQ(fen(), c.fenAfter);
    }
    // Known options, with or without a value, are not reported.
    engine.send("setoption name Hash");
    engine.send("setoption name multipv value 2");
    EXPECT_TRUE(sync().empty());
}

// Info lines printed once the search has run for a second tell how full the
// table is (per mille); earlier ones do not.
TEST_F(Uci, HashfullAfterTheFirstSecond) {
    engine.send("position startpos");
    engine.send("go infinite");
    std::string line;
    bool seen = false;
    while (!seen && engine.readLine(line, 10 * Timeout)) seen = line.find(" hashfull ") != std::string::npos;
    EXPECT_TRUE(seen);
    engine.send("stop");
    ASSERT_NE(engine.waitFor("bestmove ", Timeout), "");
    for (const auto& l : engine.transcript()) {
        if (!startsWith(l, "info depth ") || l.find(" time ") == std::string::npos) continue;
        const int millis = std::stoi(l.substr(l.find(" time ") + 6));
        const size_t at = l.find(" hashfull ");
        EXPECT_EQ(at != std::string::npos, millis >= 1000) << l;
        if (at != std::string::npos) {
            const int permille = std::stoi(l.substr(at + 10));
            EXPECT_TRUE(permille >= 0 && permille <= 1000) << l;
        }
    }
}
