// UCI interpreter and the UCI and console output lines, driven directly.
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "frontend/application.h"
#include "frontend/console.h"
#include "frontend/uciprotocol.h"
#include "frontend/engine.h"
#include "search/rootsearch.h"
#include "eval/strength.h"
#include "search/tt.h"

namespace {

const Move E2E4 = encodeMove(E2, E4, Pawn, 0, 0, DoublePushFlag);
const Move E7E5 = encodeMove(E7, E5, Pawn, 0, 0, DoublePushFlag);
const Move G1F3 = encodeMove(G1, F3, Knight);

PvLine lineOf(std::initializer_list<Move> moves, int score) {
    PvLine pv{};
    for (Move m : moves) pv.pairs[pv.length++] = {m, score};
    if (pv.length == 0) pv.pairs[0].score = score;
    return pv;
}

class Frontend : public ::testing::Test {
protected:
    void SetUp() override {
        engine = std::make_unique<Engine>();
        app.engine = engine.get();
        uci = std::make_unique<UciProtocol>(*engine, app);
        uci->attach();
    }
    void TearDown() override { engine->searcher.listener = &engine->searcher.nullListener; }

    // What fn prints on standard output.
    template <typename F>
    std::string output(F fn) {
        testing::internal::CaptureStdout();
        fn();
        return testing::internal::GetCapturedStdout();
    }

    Application app;
    std::unique_ptr<Engine> engine;
    std::unique_ptr<UciProtocol> uci;
};

}  // namespace

TEST_F(Frontend, UciInfoLines) {
    struct Case {
        int score, bound;
        double elapsed;
        u64 nodes;
        std::string expected;
    };
    const std::string pv = " pv e2e4 e7e5\n";
    const std::vector<Case> cases = {
        {25, 0, 1500000, 300000, "info depth 5 seldepth 9 score cp 25 time 1500 nodes 300000 nps 200000" + pv},
        {-40, 1, 1500000, 300000, "info depth 5 seldepth 9 score cp -40 upperbound time 1500 nodes 300000 nps 200000" + pv},
        {40, 2, 1500000, 300000, "info depth 5 seldepth 9 score cp 40 lowerbound time 1500 nodes 300000 nps 200000" + pv},
        {MateScore - 1, 0, 1000, 5, "info depth 5 seldepth 9 score mate 1 time 1 nodes 5 nps 5000" + pv},
        {MateScore - 5, 0, 1000, 5, "info depth 5 seldepth 9 score mate 3 time 1 nodes 5 nps 5000" + pv},
        {-(MateScore - 2), 0, 1000, 5, "info depth 5 seldepth 9 score mate -1 time 1 nodes 5 nps 5000" + pv},
        {-(MateScore - 6), 0, 1000, 5, "info depth 5 seldepth 9 score mate -3 time 1 nodes 5 nps 5000" + pv},
        {31743, 0, 1000, 5, "info depth 5 seldepth 9 score cp 31743 time 1 nodes 5 nps 5000" + pv},
        {-31743, 0, 1000, 5, "info depth 5 seldepth 9 score cp -31743 time 1 nodes 5 nps 5000" + pv},
        // At elapsed time 0 the line shows 16 ms and the rate over 16 ms.
        {0, 0, 0, 1600, "info depth 5 seldepth 9 score cp 0 time 16 nodes 1600 nps 100000" + pv},
        // A rate beyond 32 bits is capped, not wrapped.
        {0, 0, 1, 100000000, "info depth 5 seldepth 9 score cp 0 time 0 nodes 100000000 nps 2147483647" + pv},
    };
    for (const auto& c : cases) {
        PvLine line = lineOf({E2E4, E7E5}, c.score);
        EXPECT_EQ(output([&] { uci->listener.onPvLine(5, line, c.nodes, 9, c.bound, c.elapsed); }), c.expected);
    }
    PvLine line = lineOf({E2E4, E7E5}, 25);
    EXPECT_EQ(output([&] { uci->listener.onMultiPvLine(3, 5, line, 300000, 9, 0, 1500000); }),
              "info multipv 3 depth 5 seldepth 9 score cp 25 time 1500 nodes 300000 nps 200000" + pv);
    EXPECT_EQ(output([&] { uci->listener.onPvLine(1, lineOf({}, 0), 0, 0, 0, 1000); }),
              "info depth 1 seldepth 0 score cp 0 time 1 nodes 0 nps 0 pv \n");
    EXPECT_EQ(output([&] { uci->listener.onCurrentMove(G1F3, 4); }), "info currmove g1f3 currmovenumber 4\n");
    EXPECT_EQ(output([&] { uci->listener.onDepth(7); }), "info depth 7\n");
    EXPECT_EQ(output([&] { uci->listener.onHashFull(512); }), "info hashfull 512\n");
}

TEST_F(Frontend, ConsoleLines) {
    ConsoleListener console;
    console.engine = engine.get();
    console.app = &app;
    struct Case {
        int score, bound;
        std::string expected;
    };
    const std::string tail = " e2-e4 e7-e5 \n";
    const std::vector<Case> cases = {
        {25, 0, " 5/9   00:00:01.500       300000    200   +0.25" + tail},
        {0, 2, " 5/9 + 00:00:01.500       300000    200   +0.00" + tail},
        {-150, 1, " 5/9 - 00:00:01.500       300000    200   -1.50" + tail},
        {MateScore - 1, 0, " 5/9   00:00:01.500       300000    200     +M1" + tail},
        {-(MateScore - 2), 0, " 5/9   00:00:01.500       300000    200     -M1" + tail},
    };
    for (const auto& c : cases) {
        PvLine line = lineOf({E2E4, E7E5}, c.score);
        EXPECT_EQ(output([&] { console.onPvLine(5, line, 300000, 9, c.bound, 1500000); }), c.expected);
    }
    PvLine line = lineOf({E2E4, E7E5}, 25);
    EXPECT_EQ(output([&] { console.onMultiPvLine(1, 12, line, 300000, 20, 0, 1500000); }),
              "12/20  00:00:01.500       300000    200   +0.25" + tail);
    EXPECT_EQ(output([&] { console.onMultiPvLine(2, 12, line, 300000, 20, 0, 1500000); }),
              "       00:00:01.500       300000    200   +0.25" + tail);
    // Nothing else prints.
    EXPECT_EQ(output([&] {
                  console.onDepth(3);
                  console.onCurrentMove(E2E4, 1);
                  console.onHashFull(3);
              }),
              "");
}

static SearchResult resultOf(Move best, Move ponder, int stopCode) {
    SearchResult result;
    result.best = best;
    result.ponder = ponder;
    result.stopCode = stopCode;
    return result;
}

TEST_F(Frontend, BestMoveLineAndPonderMove) {
    engine->game.ponder = 1;
    EXPECT_EQ(output([&] { uci->answerSearch(resultOf(E2E4, E7E5, StopRequested)); }), "bestmove e2e4 ponder e7e5\n");
    // Once the GUI has quit nobody ponders: no ponder move.
    app.quit = true;
    EXPECT_EQ(output([&] { uci->answerSearch(resultOf(E2E4, E7E5, StopRequested)); }), "bestmove e2e4\n");
    app.quit = false;

    engine->game.ponder = 0;
    EXPECT_EQ(output([&] { uci->answerSearch(resultOf(E2E4, E7E5, StopRequested)); }), "bestmove e2e4\n");

    // An infinite search aborted by quit answers with its best line so far, without ponder.
    engine->game.limits.timeMode = InfiniteMode;
    EXPECT_EQ(output([&] { uci->answerSearch(resultOf(G1F3, E7E5, StopAbort)); }), "bestmove g1f3\n");

    // Mate or stalemate at the root.
    SearchResult none;
    none.noLegalMove = true;
    EXPECT_EQ(output([&] { uci->answerSearch(none); }), "bestmove 0000\n");
}

TEST_F(Frontend, GoLimits) {
    struct Case {
        std::string args;
        i32 timeMode;
        i32 depthLimit;
        u32 moveTime;
        u64 nodeLimit;
        i32 movesToGo;
        float white, black;
        i32 whiteInc, blackInc;
        i32 ponder, infinite;
    };
    const std::vector<Case> cases = {
        {"wtime 1000 btime 2000 winc 10 binc 20", ClockMode, 0, 5000000, 2000000, 0, 1000, 2000, 10, 20, 0, 0},
        {"wtime 1000 btime 2000 movestogo 12", ClockMode, 0, 5000000, 2000000, 12, 1000, 2000, 0, 0, 0, 0},
        {"depth 5", DepthMode, 5, 5000000, 2000000, 0, 0, 0, 0, 0, 0, 0},
        {"depth 1000", DepthMode, 127, 5000000, 2000000, 0, 0, 0, 0, 0, 0, 0},
        {"depth 0", DepthMode, 1, 5000000, 2000000, 0, 0, 0, 0, 0, 0, 0},
        {"nodes 5000", NodeMode, 0, 5000000, 5000, 0, 0, 0, 0, 0, 0, 0},
        {"movetime 250", MoveTimeMode, 0, 250000, 2000000, 0, 0, 0, 0, 0, 0, 0},
        {"movetime 99999999999", MoveTimeMode, 0, 4294967000u, 2000000, 0, 0, 0, 0, 0, 0, 0},
        {"infinite", InfiniteMode, 0, 5000000, 2000000, 0, 0, 0, 0, 0, 0, 1},
        {"ponder wtime 500 btime 600", ClockMode, 0, 5000000, 2000000, 0, 500, 600, 0, 0, 1, 0},
        {"wtime -300 btime 99999999999", ClockMode, 0, 5000000, 2000000, 0, 0, 4294967295.0f, 0, 0, 0, 0},
        {"searchmoves e2e4 d2d4 depth 3", DepthMode, 3, 5000000, 2000000, 0, 0, 0, 0, 0, 0, 0},
        // A keyword without its value ends the walk.
        {"depth", MoveTimeMode, 0, 5000000, 2000000, 0, 0, 0, 0, 0, 0, 0},
        {"movetime " + std::string(600, '7'), MoveTimeMode, 0, 4294967000u, 2000000, 0, 0, 0, 0, 0, 0, 0},
    };
    for (const auto& c : cases) {
        auto engineHolder = std::make_unique<Engine>();
        Engine& fresh = *engineHolder;
        const GoRequest request = readGoLimits(fresh.game.limits, c.args.c_str());
        EXPECT_EQ(fresh.game.limits.timeMode, c.timeMode) << c.args;
        EXPECT_EQ(fresh.game.limits.depthLimit, c.depthLimit) << c.args;
        EXPECT_EQ(fresh.game.limits.moveTime, c.moveTime) << c.args;
        EXPECT_EQ(fresh.game.limits.nodeLimit, c.nodeLimit) << c.args;
        EXPECT_EQ(fresh.game.limits.movesToGo, c.movesToGo) << c.args;
        EXPECT_EQ(fresh.game.limits.clockTime[White], c.white) << c.args;
        EXPECT_EQ(fresh.game.limits.clockTime[Black], c.black) << c.args;
        EXPECT_EQ(fresh.game.limits.increment[White], c.whiteInc) << c.args;
        EXPECT_EQ(fresh.game.limits.increment[Black], c.blackInc) << c.args;
        EXPECT_EQ(request.ponder, c.ponder != 0) << c.args;
        EXPECT_EQ(request.infinite, c.infinite != 0) << c.args;
    }
}

TEST_F(Frontend, Options) {
    struct Case {
        std::vector<std::string> lines;
        i32 multiPv, elo, limited, chess960;
    };
    const std::string limitOn = "setoption name UCI_LimitStrength value true";
    const std::string limitOff = "setoption name UCI_LimitStrength value false";
    const std::vector<Case> cases = {
        {{"setoption name MultiPV value 4"}, 4, 2600, 0, 0},
        {{"setoption name MultiPV value 0"}, 1, 2600, 0, 0},
        {{"setoption name MultiPV value 100"}, 32, 2600, 0, 0},
        // UCI_Elo applies only while UCI_LimitStrength is on, sent in either order.
        {{"setoption name UCI_Elo value 1800"}, 1, 2600, 0, 0},
        {{limitOn, "setoption name UCI_Elo value 1800"}, 1, 1800, 1, 0},
        {{"setoption name UCI_Elo value 1800", limitOn}, 1, 1800, 1, 0},
        {{limitOn, "setoption name UCI_Elo value 1800", limitOff}, 1, 2600, 0, 0},
        {{limitOn}, 1, 2600, 0, 0},
        {{limitOn, "setoption name UCI_Elo value 500"}, 1, 1000, 1, 0},
        {{limitOn, "setoption name UCI_Elo value 3000"}, 1, 2600, 0, 0},
        {{limitOn, "setoption name UCI_Elo value -5"}, 1, 2600, 0, 0},
        {{"setoption name UCI_Chess960 value true"}, 1, 2600, 0, 1},
        // Names compare without regard to case.
        {{"setoption name multipv value 4"}, 4, 2600, 0, 0},
        {{"setoption name uci_limitstrength value true", "setoption name UCI_ELO value 1500"}, 1, 1500, 1, 0},
        // Malformed lines change nothing.
        {{"setoption name MultiPV 4"}, 1, 2600, 0, 0},
        {{"setoption name MultiPV value "}, 1, 2600, 0, 0},
        {{"setoption  name MultiPV value 4"}, 1, 2600, 0, 0},
        {{"setoption name MultiPVx value 4"}, 1, 2600, 0, 0},
        {{limitOn, "setoption name UCI_Elo value ", "setoption name UCI_Elo 1500"}, 1, 2600, 0, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.lines.back());
        engine->game.limits.multiPv = 1;
        engine->game.chess960 = 0;
        uci->handleCommand(limitOff.c_str());
        uci->handleCommand("setoption name UCI_Elo value 2600");
        ASSERT_EQ(engine->game.strength.limited, 0);
        for (const auto& line : c.lines)
            EXPECT_EQ(output([&] { EXPECT_EQ(uci->handleCommand(line.c_str()), 1); }), "") << line;
        EXPECT_EQ(engine->game.limits.multiPv, c.multiPv);
        EXPECT_EQ(engine->game.strength.elo, c.elo);
        EXPECT_EQ(engine->game.strength.level, calibratedLevel(c.elo));
        EXPECT_EQ(engine->game.strength.limited, c.limited);
        EXPECT_EQ(engine->game.chess960, c.chess960);
    }
    engine->game.strength = Strength{};

    uci->handleCommand("setoption name Ponder value true");
    EXPECT_EQ(engine->game.ponder, 1);
    uci->handleCommand("setoption name Ponder value false");
    EXPECT_EQ(engine->game.ponder, 0);

    // Setting Ponder with a ponder request standing starts no search.
    uci->state = UciState::Pondering;
    EXPECT_EQ(output([&] { uci->handleCommand("setoption name Ponder value true"); }), "");

    uci->handleCommand(("setoption name Book File value " + std::string(2000, 'b')).c_str());
    EXPECT_STREQ(app.bookFile, "quorlebook-11.bin");
    uci->handleCommand("setoption name Book File value my book.bin");
    EXPECT_STREQ(app.bookFile, "my book.bin");

    EXPECT_EQ(output([&] { EXPECT_EQ(uci->handleCommand("quit"), 0); }), "");
}

// Sizes the table asks for, in bytes; only the smallest table is granted, so
// that no test allocates gigabytes.
std::vector<std::size_t> tableRequests;
void* smallTablesOnly(std::size_t bytes) {
    tableRequests.push_back(bytes);
    return bytes <= 1048576 + 63 ? std::malloc(bytes) : nullptr;
}

// Hash is kept within the advertised 1..8192 MB: 20000 once asked for 32 GB.
TEST_F(Frontend, HashIsKeptWithinTheAdvertisedRange) {
    const struct {
        const char* value;
        i32 hashMb;
    } rows[] = {{"20000", 8192}, {"8193", 8192}, {"2147483647", 8192}, {"99999999999999999999", 8192},
                {"8192", 8192}, {"0", 1}, {"-5", 1}, {"1", 1}};
    setTableAllocator(smallTablesOnly);
    for (const auto& row : rows) {
        tableRequests.clear();
        testing::internal::CaptureStderr();  // the out-of-memory lines of the refused sizes
        uci->handleCommand((std::string("setoption name Hash value ") + row.value).c_str());
        testing::internal::GetCapturedStderr();
        EXPECT_EQ(engine->game.hashSizeMb, row.hashMb) << row.value;
        ASSERT_FALSE(tableRequests.empty()) << row.value;
        EXPECT_EQ(tableRequests.front(), std::size_t(row.hashMb) * 1048576 + 63) << row.value;
    }
    setTableAllocator(nullptr);
    releaseTable();
}

// Options that would change what a running search uses wait for its end, in
// the order they came; the others take effect at once. None is dropped.
TEST_F(Frontend, OptionsSetDuringASearchApplyWhenItEnds) {
    initialise(*engine, 1);
    newGame(*engine);
    engine->game.limits.multiPv = 1;
    // An infinite search on the search thread, reporting nothing.
    engine->searcher.listener = &engine->searcher.nullListener;
    auto startSearch = [&] {
        engine->game.limits.timeMode = InfiniteMode;
        engine->start(engine->game, false);
    };
    auto endSearch = [&] {
        engine->stop();
        engine->wait();
    };
    startSearch();
    const std::string lines[] = {"setoption name Hash value 2", "setoption name UCI_Chess960 value true",
                                 "setoption name Book File value /nonexistent/book.bin",
                                 "setoption name OwnBook value true", "setoption name MultiPV value 3",
                                 "setoption name Threads value 2", "setoption name Clear Hash"};
    for (const std::string& line : lines) EXPECT_EQ(output([&] { uci->handleCommand(line.c_str()); }), "") << line;
    // At once: the running search works on copies of these.
    EXPECT_EQ(engine->game.limits.multiPv, 3);
    EXPECT_EQ(engine->game.threads, 2);
    // Held back.
    EXPECT_EQ(engine->game.hashSizeMb, 1);
    EXPECT_EQ(engine->game.chess960, 0);
    EXPECT_STREQ(app.bookFile, "quorlebook-11.bin");
    EXPECT_TRUE(uci->options.hasPendingOptions());

    endSearch();
    // Book File came first, so OwnBook looks for the new name.
    EXPECT_EQ(output([&] { uci->options.applyPendingOptions(); }), "info string book file not found\n");
    EXPECT_FALSE(uci->options.hasPendingOptions());
    EXPECT_EQ(engine->game.hashSizeMb, 2);
    EXPECT_EQ(engine->game.chess960, 1);
    EXPECT_STREQ(app.bookFile, "/nonexistent/book.bin");
    EXPECT_EQ(app.useBook, 0);

    // A later change of the same option replaces the held one.
    startSearch();
    uci->handleCommand("setoption name UCI_Chess960 value false");
    uci->handleCommand("setoption name uci_chess960 value true");
    uci->handleCommand("setoption name UCI_Chess960 value false");
    endSearch();
    EXPECT_EQ(engine->game.chess960, 1);
    uci->options.applyPendingOptions();
    EXPECT_EQ(engine->game.chess960, 0);
    releaseTable();
}

// A ponder or infinite go whose search ends by itself is answered only when
// the GUI sends ponderhit or stop, and exactly once.
TEST_F(Frontend, AnswerHeldUntilRelease) {
    uci->state = UciState::Pondering;
    EXPECT_EQ(output([&] { uci->answerSearch(resultOf(E2E4, NoMove, StopWhilePondering)); }), "");
    EXPECT_EQ(output([&] { uci->handleCommand("isready"); }), "readyok\n");
    EXPECT_EQ(output([&] { uci->handleCommand("ponderhit"); }), "bestmove e2e4\n");
    EXPECT_EQ(output([&] { uci->handleCommand("ponderhit"); }), "");
    EXPECT_EQ(output([&] { uci->handleCommand("stop"); }), "");

    uci->state = UciState::Analysing;
    EXPECT_EQ(output([&] { uci->answerSearch(resultOf(E2E4, NoMove, StopRequested)); }), "");
    EXPECT_EQ(output([&] { uci->handleCommand("stop"); }), "bestmove e2e4\n");
    EXPECT_EQ(output([&] { uci->handleCommand("stop"); }), "");
}

// Every go starts from fresh limits: increments and moves-to-go of an
// earlier go are not carried into a later one (whose budget they would
// stretch to nearly the whole clock).
TEST_F(Frontend, EveryGoStartsFromFreshLimits) {
    initialise(*engine, 1);
    newGame(*engine);
    auto run = [&](const char* go) {
        output([&] {
            uci->handleCommand(go);
            const SearchLimits limits = engine->game.limits;
            if (limits.timeMode != DepthMode) uci->handleCommand("stop");
            while (engine->searching()) uci->searchFinished();
        });
        return engine->game.limits;
    };
    run("go depth 1 winc 60000 binc 60000 movestogo 7");
    uci->handleCommand("position startpos");
    const SearchLimits fresh = run("go wtime 1000 btime 1000");
    EXPECT_EQ(fresh.timeMode, ClockMode);
    EXPECT_EQ(fresh.increment[White], 0);
    EXPECT_EQ(fresh.increment[Black], 0);
    EXPECT_EQ(fresh.movesToGo, 0);
    // And a bare mode of an earlier go is not kept either.
    run("go infinite");
    EXPECT_EQ(run("go movetime 5").timeMode, MoveTimeMode);
    releaseEngine(*engine);
}
