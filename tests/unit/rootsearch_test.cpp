// The root search: reports, the played move, mate scores, MultiPV, the
// single-move and no-move cases, aspiration windows, the iteration cap,
// reproducibility and the wait for the GUI at the end of infinite and ponder
// searches, on the search thread.
#include <poll.h>

#include <chrono>
#include <set>
#include <thread>

#include "book/book.h"
#include "search/tt.h"
#include "tests/unit/search_support.h"

namespace {

// The copy the last probe filled.
HashEntry probed;

using RootSearch = SearchFixture;

const char* const TwoKnights = "r1bqkb1r/pppp1ppp/2n2n2/4p3/2B1P3/5N2/PPPP1PPP/RNBQK2R w KQkq - 4 4";

TEST_F(RootSearch, DepthOneSearchPlaysAndReportsItsMove) {
    setFen("rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1");
    searchToDepth(1);
    ASSERT_EQ(listener.lines.size(), 1u);
    EXPECT_EQ(listener.lines[0].index, 0);
    EXPECT_EQ(listener.lines[0].depth, 1);
    EXPECT_EQ(listener.lines[0].bound, ExactBound);
    EXPECT_EQ(listener.ends, std::vector<int>{StopRequested});
    EXPECT_EQ(engine->searcher.searching, 0);
    EXPECT_EQ(engine->searcher.completedDepth, 1);

    const Move best = engine->searcher.bestMove;
    ASSERT_NE(best, NoMove);
    EXPECT_EQ(listener.lines[0].moves[0], best);
    // Played on the Engine's board and appended to the game record.
    EXPECT_EQ(engine->game.gameMoveCount, 1);
    EXPECT_EQ(engine->game.bookPly, 1);
    EXPECT_EQ(engine->game.gameMoves[0].move, best);
    EXPECT_EQ(pos().sideToMove, Black);
    EXPECT_EQ(pos().history[pos().historyCount - 1].move, best);

    // And taken back again.
    EXPECT_TRUE(takeBackGameMove(engine->game));
    EXPECT_EQ(engine->game.gameMoveCount, 0);
    EXPECT_EQ(engine->game.bookPly, 0);
    EXPECT_EQ(pos().sideToMove, White);
    EXPECT_FALSE(takeBackGameMove(engine->game));
}

TEST_F(RootSearch, MateInTwoIsScoredFromTheRoot) {
    // Legal's mate: 1. Nf6+ gxf6 2. Bxf7#.
    setFen("r2qkb1r/pp2nppp/3p4/2pNN1B1/2BnP3/3P4/PPP2PPP/R2bK2R w KQkq - 1 1");
    const SearchResult result = searchToDepth(4);
    EXPECT_EQ(engine->searcher.pvRecords[0].score, MateScore - 3);
    EXPECT_EQ(moveText(engine->searcher.bestMove), "d5f6");
    EXPECT_EQ(moveText(engine->searcher.ponderMove), "g7f6");
    // The result carries the same answer.
    EXPECT_EQ(result.best, engine->searcher.bestMove);
    EXPECT_EQ(result.ponder, engine->searcher.ponderMove);
    EXPECT_EQ(result.score, MateScore - 3);
    EXPECT_EQ(result.completedDepth, engine->searcher.completedDepth);
    EXPECT_TRUE(result.played);
    EXPECT_EQ(result.stopCode, StopRequested);
    ASSERT_FALSE(listener.lines.empty());
    EXPECT_EQ(listener.lines.back().score, MateScore - 3);
    EXPECT_EQ(listener.lines.back().moves.size(), 3u);
}

TEST_F(RootSearch, MatedSideSeesTheMateAgainstIt) {
    // Black's only move Kb8 walks into Rh8#: mated at ply 2.
    setFen("k7/8/1K6/8/8/8/8/7R b - - 0 1");
    searchToDepth(3);
    EXPECT_EQ(engine->searcher.pvRecords[0].score, 2 - MateScore);
    EXPECT_EQ(moveText(engine->searcher.bestMove), "a8b8");
}

TEST_F(RootSearch, NoLegalMoveReportsNothing) {
    for (const char* fen : {"7k/5Q2/6K1/8/8/8/8/8 b - - 0 1", "7k/6Q1/6K1/8/8/8/8/8 b - - 0 1"}) {
        setFen(fen);
        searchToDepth(3);
        EXPECT_TRUE(listener.ends.empty()) << fen;
        EXPECT_TRUE(listener.lines.empty()) << fen;
        EXPECT_EQ(engine->searcher.searching, 0) << fen;
        EXPECT_EQ(engine->game.gameMoveCount, 0) << fen;
    }
}

TEST_F(RootSearch, MultiPvWithTwoLegalMovesGivesTwoDistinctLines) {
    setFen("7k/8/8/8/8/1q6/7P/K7 w - - 0 1");  // only h3 and h4
    engine->game.limits.multiPv = 3;
    searchToDepth(3);
    EXPECT_TRUE(std::none_of(listener.lines.begin(), listener.lines.end(),
                             [](const RecordingListener::Line& l) { return l.index == 0 || l.index > 2; }));
    // Each iteration reports lines 1 and 2, with different first moves.
    ASSERT_EQ(listener.lines.size(), 6u);
    for (size_t i = 0; i < 6; i += 2) {
        EXPECT_EQ(listener.lines[i].index, 1);
        EXPECT_EQ(listener.lines[i + 1].index, 2);
        EXPECT_EQ(listener.lines[i].depth, int(i / 2 + 1));
        EXPECT_NE(listener.lines[i].moves[0], listener.lines[i + 1].moves[0]);
        EXPECT_GE(listener.lines[i].score, listener.lines[i + 1].score);
    }
    // The second line was searched without the first line's move.
    EXPECT_EQ(engine->searcher.excludedCount, 1);
    EXPECT_EQ(engine->searcher.bestMove, listener.lines[4].moves[0]);
}

TEST_F(RootSearch, MultiPvSecondLineExcludesTheFirstMove) {
    // One winning capture and many quiet moves: the second line must find
    // the best of the others, never the capture again.
    setFen("4k3/8/8/3q4/8/8/8/3RK3 w - - 0 1");
    engine->game.limits.multiPv = 2;
    const Move capture = findMove(pos(), "d1d5");
    searchToDepth(4);
    ASSERT_GE(listener.lines.size(), 2u);
    for (const auto& line : listener.lines) {
        if (line.index == 1) {
            EXPECT_EQ(line.moves[0], capture);
        } else {
            EXPECT_NE(line.moves[0], capture);
        }
    }
}

TEST_F(RootSearch, ClockModeSearchesOneLine) {
    setFen("7k/8/8/8/8/1q6/7P/K7 w - - 0 1");
    engine->game.limits.multiPv = 3;
    engine->game.limits.timeMode = ClockMode;
    engine->game.limits.clockTime[White] = engine->game.limits.clockTime[Black] = 600000;
    engine->game.limits.movesToGo = 0;
    engine->game.limits.maxDepth = 3;
    engine->searcher.searching = 1;
    runRoot();
    ASSERT_FALSE(listener.lines.empty());
    for (const auto& line : listener.lines) EXPECT_EQ(line.index, 0);
    EXPECT_EQ(listener.ends.size(), 1u);
}

TEST_F(RootSearch, SingleLegalMoveEndsAClockSearchAfterOneIteration) {
    setFen("7k/8/8/8/8/8/1r6/K7 w - - 0 1");  // only Kxb2
    engine->game.limits.timeMode = ClockMode;
    engine->game.limits.clockTime[White] = engine->game.limits.clockTime[Black] = 600000;
    engine->game.limits.movesToGo = 0;
    engine->searcher.searching = 1;
    runRoot();
    EXPECT_EQ(moveText(engine->searcher.bestMove), "a1b2");
    ASSERT_EQ(listener.lines.size(), 1u);
    EXPECT_EQ(listener.lines[0].depth, 1);
    EXPECT_EQ(listener.ends, std::vector<int>{StopRequested});
    EXPECT_EQ(engine->game.gameMoveCount, 1);
}

TEST_F(RootSearch, DepthLimitsAboveTheIterationCapAreSearchedAs127) {
    // Mate in one: every iteration is a handful of nodes.
    setFen("6k1/5ppp/8/8/8/8/5PPP/3R2K1 w - - 0 1");
    const u64 rootKey = pos().hashKey;
    searchToDepth(1000);
    EXPECT_EQ(engine->searcher.completedDepth, MaxIterations);
    EXPECT_EQ(listener.lines.back().depth, MaxIterations);
    EXPECT_EQ(engine->searcher.pvRecords[0].score, MateScore - 1);
    HashEntry* entry = probeTable(rootKey, probed);
    ASSERT_NE(entry, nullptr);
    EXPECT_EQ(entryDepth(*entry), 4 * MaxIterations);
    EXPECT_EQ(entryScore(*entry, 0), MateScore - 1);
}

TEST_F(RootSearch, DepthLimitZeroStillAnswersWithALegalMove) {
    setFen(TwoKnights);
    searchToDepth(0);
    EXPECT_TRUE(listener.lines.empty());
    EXPECT_EQ(listener.ends, std::vector<int>{StopRequested});
    EXPECT_EQ(engine->searcher.completedDepth, 0);
    ASSERT_NE(engine->searcher.bestMove, NoMove);
    EXPECT_EQ(engine->game.gameMoveCount, 1);
}

TEST_F(RootSearch, SameSearchAfterNewGameCountsTheSameNodes) {
    u64 counts[2];
    Move moves[2];
    for (int run = 0; run < 2; ++run) {
        newGame(*engine);
        setFen(TwoKnights);
        searchToDepth(6);
        counts[run] = engine->searcher.nodes;
        moves[run] = engine->searcher.bestMove;
    }
    EXPECT_GT(counts[0], 1000u);
    EXPECT_EQ(counts[0], counts[1]);
    EXPECT_EQ(moves[0], moves[1]);
}

// What a helper thread relies on: a second Searcher searches the same
// root on its own board, finds what the first finds from the same table
// state, and leaves the first one's lines, tables and board alone.
TEST_F(RootSearch, ASecondSearcherLeavesTheFirstAlone) {
    setFen(TwoKnights);
    searchToDepth(6);
    const Searcher& first = engine->searcher;
    const u64 firstNodes = first.nodes;
    const Move firstBest = first.bestMove;
    const PvRecord firstLine = first.pvRecords[0];
    std::vector<i32> firstHistory(&first.historyScores[0][0][0], &first.historyScores[0][0][0] + sizeof first.historyScores / sizeof(i32));
    const u64 firstBoardKey = first.position.hashKey;

    auto second = std::make_unique<Searcher>();
    second->limits.timeMode = DepthMode;
    second->limits.depthLimit = 6;
    clearTable();      // the same (empty) table the first search started from
    setFen(TwoKnights);  // the game played the first search's move
    const SearchResult result = rootSearch(*second, pos(), false);
    EXPECT_EQ(u64(second->nodes), firstNodes);
    EXPECT_EQ(result.best, firstBest);
    EXPECT_TRUE(result.play);

    EXPECT_EQ(u64(first.nodes), firstNodes);
    EXPECT_EQ(first.bestMove, firstBest);
    EXPECT_EQ(std::memcmp(&first.pvRecords[0], &firstLine, sizeof firstLine), 0);
    EXPECT_EQ(std::memcmp(first.historyScores, firstHistory.data(), sizeof first.historyScores), 0);
    EXPECT_EQ(first.position.hashKey, firstBoardKey);
}

TEST_F(RootSearch, BookMoveIsPlayedWithoutSearching) {
    setFen("rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1");
    const u64 key = pos().hashKey;
    const Move e4 = findMove(pos(), "e2e4");
    addBookMove(key, e4, 7, 40, 30);
    engine->game.bookUsable = 1;
    engine->game.bookMaxPly = 20;
    searchToDepth(5);
    EXPECT_EQ(engine->searcher.bestMove, e4);
    EXPECT_EQ(engine->searcher.nodes, 0u);
    EXPECT_EQ(engine->searcher.completedDepth, 1);
    EXPECT_EQ(engine->searcher.ponderMove, NoMove);
    EXPECT_TRUE(listener.lines.empty());
    EXPECT_EQ(listener.ends.size(), 1u);
    EXPECT_EQ(engine->game.gameMoveCount, 1);
    EXPECT_EQ(engine->game.gameMoves[0].move, e4);
    clearBook();
}

TEST_F(RootSearch, UnusableBookEntriesFallBackToSearching) {
    setFen("rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1");
    const u64 key = pos().hashKey;
    struct Case {
        const char* what;
        Move move;
        u32 weight;
        int bookPly;
    };
    const Case cases[] = {
        {"move not legal here", encodeMove(E2, E5, Pawn), 5, 0},
        {"only zero weights", findMove(pos(), "d2d4"), 0, 0},
        {"past the book's ply limit", findMove(pos(), "d2d4"), 5, 20},
    };
    for (const Case& c : cases) {
        clearBook();
        addBookMove(key, c.move, c.weight, 50, 50);
        setFen("rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1");
        engine->game.bookUsable = 1;
        engine->game.bookMaxPly = 20;
        engine->game.bookPly = c.bookPly;
        engine->game.gameMoveCount = c.bookPly;
        listener.lines.clear();
        searchToDepth(2);
        EXPECT_GT(engine->searcher.nodes, 0u) << c.what;
        EXPECT_FALSE(listener.lines.empty()) << c.what;
    }
    clearBook();
}

TEST(AspirationWindowTest, WidensBy30_60_120_240ThenOpens) {
    EXPECT_EQ(AspirationWindow::around(5, 100).low, -32001);
    EXPECT_EQ(AspirationWindow::around(5, 100).high, 32001);

    AspirationWindow w = AspirationWindow::around(6, 50);
    EXPECT_EQ(w.low, 20);
    EXPECT_EQ(w.high, 80);
    std::vector<int> highs;
    for (int i = 0; i < 5; ++i) {
        w.failHigh();
        highs.push_back(w.high);
    }
    EXPECT_EQ(highs, (std::vector<int>{110, 170, 290, 530, 32001}));
    EXPECT_EQ(w.low, 20);

    w = AspirationWindow::around(9, -50);
    std::vector<int> lows;
    for (int i = 0; i < 5; ++i) {
        w.failLow();
        lows.push_back(w.low);
    }
    EXPECT_EQ(lows, (std::vector<int>{-110, -170, -290, -530, -32001}));

    // Clamped at the edges; a mate score opens both sides.
    w = AspirationWindow::around(7, 31990);
    EXPECT_EQ(w.high, 32001);
    w.failHigh();
    EXPECT_EQ(w.high, 32001);
    w.open();
    EXPECT_EQ(w.low, -32001);
    EXPECT_EQ(w.delta, 641);
}

// The end of infinite and ponder searches through the Engine's API: the
// search runs on the search thread, the test plays the GUI.
class ReleaseWait : public SearchFixture {
protected:
    // Starts a search of the game's position on the search thread.
    void start(bool pondering) {
        engine->start(engine->game, pondering);
    }
    // Collects the search, recording its end as runRoot does.
    SearchResult collect() {
        const SearchResult result = engine->wait();
        if (!result.noLegalMove) listener.searchEnded(result.stopCode);
        return result;
    }
};

// A search that has run out of work still ends only on the GUI's command;
// what it ends with depends on which command.
TEST_F(ReleaseWait, HeldSearchesEndOnTheCommandThatReleasesThem) {
    struct Case {
        const char* what;
        bool infinite;
        bool pondering;
        int stopCode;   // raised by the test; StopNone: ponderhit instead
        int endCode;
        int movesPlayed;
    } cases[] = {
        {"infinite, stop", true, false, StopRequested, StopRequested, 0},
        {"ponder, ponderhit", false, true, StopNone, StopRequested, 1},
        {"ponder, stop", false, true, StopWhilePondering, StopWhilePondering, 0},
        {"infinite, quit", true, false, StopAbort, StopAbort, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        setFen(TwoKnights);
        listener.ends.clear();
        engine->game.limits.timeMode = c.infinite ? InfiniteMode : DepthMode;
        engine->game.limits.maxDepth = 2;  // runs out of work almost at once
        engine->game.limits.depthLimit = 2;
        start(c.pondering);
        EXPECT_TRUE(engine->searching());
        if (c.stopCode == StopNone) engine->ponderhit();
        else engine->stop(c.stopCode);
        const SearchResult result = collect();
        EXPECT_FALSE(engine->searching());
        EXPECT_EQ(listener.ends, std::vector<int>{c.endCode});
        if (c.endCode != StopAbort) {
            EXPECT_NE(result.best, NoMove);
        }
        EXPECT_EQ(engine->game.gameMoveCount, c.movesPlayed);
    }
}

// A stop raised before the search thread has even begun is not lost.
TEST_F(ReleaseWait, StopBeforeTheFirstNodeStillAnswersWithALegalMove) {
    setFen(TwoKnights);
    engine->game.limits.timeMode = InfiniteMode;
    start(false);
    engine->stop(StopRequested);
    const SearchResult result = collect();
    EXPECT_EQ(result.stopCode, StopRequested);
    EXPECT_NE(result.best, NoMove);
}

// The done pipe the protocol loop sleeps on turns readable when the search
// thread has finished, and not before it was started.
TEST_F(ReleaseWait, DonePipeSignalsTheEnd) {
    setFen(TwoKnights);
    pollfd idle{engine->doneFd(), POLLIN, 0};
    EXPECT_EQ(poll(&idle, 1, 0), 0);
    engine->game.limits.timeMode = DepthMode;
    engine->game.limits.depthLimit = 2;
    start(false);
    pollfd done{engine->doneFd(), POLLIN, 0};
    EXPECT_EQ(poll(&done, 1, 60000), 1);
    EXPECT_TRUE(engine->finished());
    engine->takeDoneEvent();
    collect();
    EXPECT_EQ(poll(&idle, 1, 0), 0);
    EXPECT_EQ(listener.ends, std::vector<int>{StopRequested});
}

// A task (perft) runs on the search thread and ends on stop.
TEST_F(ReleaseWait, TaskEndsOnStop) {
    std::atomic<bool> began{false};
    engine->startTask([&](const std::atomic<int>& stop) {
        began = true;
        while (stop.load() == StopNone) std::this_thread::yield();
    });
    EXPECT_EQ(engine->busyWith(), EngineWork::Task);
    engine->stop(StopAbort);
    engine->wait();
    EXPECT_TRUE(began);
    EXPECT_FALSE(engine->searching());
}

}  // namespace
