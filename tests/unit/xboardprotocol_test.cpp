// The xboard interpreter and its listener driven in-process: the score field
// of thinking lines and the time control's count of moves left.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "board/fen.h"
#include "board/makemove.h"
#include "book/book.h"
#include "frontend/application.h"
#include "frontend/xboard.h"
#include "frontend/engine.h"

namespace {

const Move E2E4 = encodeMove(E2, E4, Pawn, 0, 0, DoublePushFlag);
const Move E7E5 = encodeMove(E7, E5, Pawn, 0, 0, DoublePushFlag);
const Move G1F3 = encodeMove(G1, F3, Knight);
const Move B8C6 = encodeMove(B8, C6, Knight);
const Move F1B5 = encodeMove(F1, B5, Bishop);
const Move A7A6 = encodeMove(A7, A6, Pawn);

class XboardInProcess : public ::testing::Test {
protected:
    void SetUp() override {
        engine = std::make_unique<Engine>();
        app.engine = engine.get();
        app.hashSizeMb = 1;
        xboard = std::make_unique<XboardProtocol>(*engine, app);
        xboard->attach();
        output([&] { xboard->handleCommand("xboard"); });
    }
    void TearDown() override {
        clearBook();
        engine->searcher.listener = &engine->searcher.nullListener;
    }

    // What fn prints on standard output.
    template <typename F>
    std::string output(F fn) {
        testing::internal::CaptureStdout();
        fn();
        return testing::internal::GetCapturedStdout();
    }

    Application app;
    std::unique_ptr<Engine> engine;
    std::unique_ptr<XboardProtocol> xboard;
};

}  // namespace

// xboard shows 100000 + N as a mate in N moves and -100000 - N as mated in N.
TEST_F(XboardInProcess, ThinkingLineScores) {
    const struct {
        int score;
        const char* shown;
    } cases[] = {
        {25, "25"},
        {-40, "-40"},
        {MateScore - 1, "100001"},      // mate with the next move
        {MateScore - 15, "100008"},     // mate in 8 moves (15 plies)
        {-(MateScore - 2), "-100001"},  // mated after one move
        {-(MateScore - 16), "-100008"},
        {31743, "31743"},               // the largest score that is no mate
        {-31743, "-31743"},
    };
    for (const auto& c : cases) {
        PvLine pv{};
        pv.pairs[pv.length++] = {E2E4, c.score};
        pv.pairs[pv.length++] = {E7E5, c.score};
        EXPECT_EQ(output([&] { xboard->listener.onPvLine(5, pv, 300000, 9, 0, 1500000); }),
                  "5 " + std::string(c.shown) + " 150 300000 e2e4 e7e5\n");
    }
}

// A book answers each of White's moves, so no search ends on the clock; every
// book move still uses up one move of the 2-move control.
TEST_F(XboardInProcess, EveryMovePlayedCountsTowardTheTimeControl) {
    auto pos = std::make_unique<Position>();
    setStartPosition(*pos);
    const Move line[][2] = {{E2E4, E7E5}, {G1F3, B8C6}, {F1B5, A7A6}};
    for (const auto& pair : line) {
        makeMove(*pos, pair[0]);
        addBookMove(pos->hashKey, pair[1], 1, 50, 50);
        makeMove(*pos, pair[1]);
    }
    sortBook();
    engine->game.bookUsable = 1;
    engine->game.bookMaxPly = BookMaxPlyAfterLoad;

    xboard->handleCommand("level 2 0:30 0");
    EXPECT_EQ(xboard->movesLeft, 2);
    const struct {
        const char* sent;
        const char* reply;
        int movesLeft;
    } steps[] = {{"e2e4", "move e7e5\n", 1}, {"g1f3", "move b8c6\n", 2}, {"f1b5", "move a7a6\n", 1}};
    for (const auto& step : steps) {
        // The move's search runs on the search thread; its end is acted on
        // as the protocol loop would.
        EXPECT_EQ(output([&] {
                      xboard->handleCommand(step.sent);
                      while (engine->searching()) xboard->searchFinished();
                  }),
                  step.reply);
        EXPECT_EQ(xboard->movesLeft, step.movesLeft) << step.sent;
    }
}

// The commands that set options go through the engine's options: memory
// sets the Hash option (held while a search runs) to the largest table that
// leaves room for the rest of the program (6 MB and 3 MB per search thread),
// cores the Threads option (and sizes the table again), hard and easy the
// Ponder option.
TEST_F(XboardInProcess, OptionCommands) {
    const struct {
        const char* line;
        i32 hashMb, threads, ponder;
    } rows[] = {{"memory 20", 8, 1, 0},  {"memory 17", 8, 1, 0}, {"memory 16", 4, 1, 0},
                {"memory 0", 1, 1, 0},   {"cores 3", 1, 3, 0},   {"cores -2", 1, 1, 0},
                {"hard", 1, 1, 1},       {"easy", 1, 1, 0}};
    for (const auto& row : rows) {
        SCOPED_TRACE(row.line);
        xboard->handleCommand("memory 1");
        xboard->handleCommand("cores 1");
        xboard->handleCommand("easy");
        EXPECT_EQ(output([&] { xboard->handleCommand(row.line); }), "");
        EXPECT_EQ(engine->game.hashSizeMb, row.hashMb);
        EXPECT_EQ(engine->game.threads, row.threads);
        EXPECT_EQ(engine->game.ponder, row.ponder);
    }
    // During a search (an infinite one on the search thread) memory waits
    // for its end.
    xboard->postThinking = 0;
    engine->game.limits.timeMode = InfiniteMode;
    engine->start(engine->game, false);
    xboard->handleCommand("memory 40");
    EXPECT_EQ(engine->game.hashSizeMb, 1);
    engine->stop();
    engine->wait();
    xboard->options.applyPendingOptions();
    EXPECT_EQ(engine->game.hashSizeMb, 16);
    // More threads leave less for the table.
    xboard->handleCommand("cores 4");
    EXPECT_EQ(engine->game.hashSizeMb, 16);
    xboard->handleCommand("cores 7");
    EXPECT_EQ(engine->game.hashSizeMb, 8);
}
