// The main search and the quiescence search: node-entry draws, mate scores,
// mate-distance pruning, the table store at a failing PV node, stand pat.

#include "board/attacks.h"
#include "search/tt.h"
#include "tests/unit/search_support.h"

namespace {

// The copy the last probe filled.
HashEntry probed;

using Search = SearchFixture;

TEST_F(Search, RepeatedPositionIsDrawnEvenAtPvNode) {
    setFen("rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1");
    for (const char* m : {"g1f3", "g8f6", "f3g1", "f6g8"}) play(m);
    EXPECT_EQ(searchNode(-50, 50, 8, 4, true), DrawScore);
    EXPECT_EQ(engine->searcher.nodes, 0u);

    // The same position without its history is searched.
    setFen("rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 4 3");
    searchNode(-50, 50, 8, 4, true);
    EXPECT_GT(engine->searcher.nodes, 0u);
}

TEST_F(Search, FiftyMoveRuleYieldsToCheckmate) {
    struct Case {
        const char* fen;
        int expected;
    };
    // The FEN half-move field holds two digits; the clock is set by hand.
    const Case cases[] = {
        {"7k/6Q1/6K1/8/8/8/8/8 b - - 0 80", 3 - MateScore},  // mated on the hundredth half-move
        {"7k/8/8/8/8/8/8/K6Q b - - 0 80", DrawScore},        // in check, but can step aside
        {"7k/8/8/8/8/8/8/K5Q1 b - - 0 80", DrawScore},       // not in check
    };
    for (const Case& c : cases) {
        setFen(c.fen);
        pos().fiftyCount = 100;
        EXPECT_EQ(searchNode(-MateScore, MateScore, 8, 3, true), c.expected) << c.fen;
    }
}

TEST_F(Search, InsufficientMaterialIsDrawnWithoutSearching) {
    struct Case {
        const char* fen;
        bool drawn;
    };
    const Case cases[] = {
        {"8/8/8/4k3/8/8/8/2B1K3 w - - 0 1", true},   // bishop: 325
        {"8/8/8/4k3/8/8/8/2N1K3 b - - 0 1", true},   // knight: 325
        {"8/8/8/4k3/8/8/8/4K3 w - - 0 1", true},     // bare kings
        {"8/8/8/4k3/8/8/8/2R1K3 w - - 0 1", false},  // rook: 500, searched
        {"8/8/8/4k3/8/8/4P3/4K3 w - - 0 1", false},  // a pawn: searched (and still a draw)
    };
    for (const Case& c : cases) {
        setFen(c.fen);
        int v = searchNode(-MateScore, MateScore, 8, 1, true);
        if (c.drawn) {
            EXPECT_EQ(v, DrawScore) << c.fen;
            EXPECT_EQ(engine->searcher.nodes, 0u) << c.fen;
        } else {
            EXPECT_GT(engine->searcher.nodes, 0u) << c.fen;
        }
    }
    setFen("8/8/8/4k3/8/8/8/2R1K3 w - - 0 1");
    EXPECT_GT(searchNode(-MateScore, MateScore, 8, 1, true), 300);
}

TEST_F(Search, MateDistancePruningNarrowsTheWindowByPly) {
    setFen("8/8/8/4k3/8/8/8/2R1K3 w - - 0 1");
    // At ply 2 nothing better than mate in 2 plies (31998) exists.
    EXPECT_EQ(searchNode(MateScore - 2, MateScore - 1, 8, 2, false), MateScore - 2);
    EXPECT_EQ(engine->searcher.nodes, 0u);
    // Nor worse than being mated at ply 2.
    EXPECT_EQ(searchNode(-MateScore, -MateScore + 1, 8, 2, false), 2 - MateScore);
    EXPECT_EQ(engine->searcher.nodes, 0u);
}

TEST_F(Search, PositionWithoutMovesIsMateOrStalemate) {
    struct Case {
        const char* fen;
        int ply;
        int expected;
    };
    const Case cases[] = {
        {"7k/6Q1/6K1/8/8/8/8/8 b - - 0 1", 5, 5 - MateScore},
        {"6k1/5ppp/8/8/8/8/5PPP/3r2K1 w - - 0 1", 2, 2 - MateScore},
        {"7k/5Q2/6K1/8/8/8/8/8 b - - 0 1", 5, DrawScore},
    };
    for (const Case& c : cases) {
        setFen(c.fen);
        EXPECT_EQ(searchNode(-MateScore, MateScore, 8, c.ply, true), c.expected) << c.fen;
        EXPECT_EQ(searchNode(-100, 100, 8, c.ply, false), c.expected) << c.fen;
    }
    // The quiescence search knows mate (not stalemate: it stands pat).
    setFen("7k/6Q1/6K1/8/8/8/8/8 b - - 0 1");
    EXPECT_EQ(quiescenceNode(-MateScore, MateScore, 0, 7), 7 - MateScore);
}

TEST_F(Search, PvNodeFailingLowKeepsTheStoredMove) {
    setFen("rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1");
    Move hint = findMove(pos(), "b1c3");
    storeMoveHint(pos().hashKey, hint);
    EXPECT_EQ(searchNode(900, 1000, 8, 1, true), 900);
    HashEntry* entry = probeTable(pos().hashKey, probed);
    ASSERT_NE(entry, nullptr);
    EXPECT_EQ(entry->move, hint);
    EXPECT_EQ(entryBound(*entry), UpperBound);
    EXPECT_EQ(entryDepth(*entry), 8);
}

TEST_F(Search, FailHighStoresTheRefutation) {
    // Black has just left its queen en prise to a pawn.
    setFen("rnb1kbnr/pppp1ppp/8/4p3/3q4/2P5/PP1PPPPP/RNBQKBNR w KQkq - 0 3");
    int v = searchNode(0, 1, 8, 1, false);
    EXPECT_GE(v, 1);
    HashEntry* entry = probeTable(pos().hashKey, probed);
    ASSERT_NE(entry, nullptr);
    EXPECT_EQ(entry->move, findMove(pos(), "c3d4"));
    EXPECT_EQ(entryBound(*entry), LowerBound);
}

TEST_F(Search, NullMoveNeedsAPieceOfTheSideToMove) {
    // Depth 16 is past razoring and the static null move. A queen up, the
    // null move fails high and its store carries no move; with pawns only the
    // moves themselves must refute, and the stored move is the refutation.
    struct Case {
        const char* fen;
        bool nullMove;
    };
    const Case cases[] = {
        {"4k3/pppp4/8/8/8/8/PPPP4/3QK3 w - - 0 1", true},
        {"4k3/8/8/8/8/8/PPPP4/4K3 w - - 0 1", false},
    };
    for (const Case& c : cases) {
        setFen(c.fen);
        clearTable();
        EXPECT_GE(searchNode(0, 1, 16, 1, false), 1) << c.fen;
        HashEntry* entry = probeTable(pos().hashKey, probed);
        ASSERT_NE(entry, nullptr) << c.fen;
        EXPECT_EQ(entryBound(*entry), LowerBound) << c.fen;
        EXPECT_EQ(entryDepth(*entry), 16) << c.fen;
        EXPECT_EQ(entry->move == NoMove, c.nullMove) << c.fen;
    }
}

TEST_F(Search, StopCodeUnwindsWithDrawScore) {
    setFen("r1bqkb1r/pppp1ppp/2n2n2/4p3/2B1P3/5N2/PPPP1PPP/RNBQK2R w KQkq - 4 4");
    prepareNode(true);
    engine->searcher.stopCode = StopRequested;
    EXPECT_EQ(search(engine->searcher, -MateScore, MateScore, 16, 1, true), DrawScore);
    EXPECT_EQ(quiescence(engine->searcher, -MateScore, MateScore, 0, 1, true), DrawScore);
    EXPECT_EQ(engine->searcher.nodes, 0u);
}

TEST_F(Search, NodeLimitStopsInTheMiddleAndRestoresTheBoard) {
    setFen("r1bqkb1r/pppp1ppp/2n2n2/4p3/2B1P3/5N2/PPPP1PPP/RNBQK2R w KQkq - 4 4");
    u64 key = pos().hashKey;
    int count = pos().historyCount;
    prepareNode(true);
    engine->searcher.limits.timeMode = NodeMode;
    engine->searcher.limits.nodeLimit = 1000;
    EXPECT_EQ(search(engine->searcher, -MateScore, MateScore, 40, 1, true), DrawScore);
    EXPECT_EQ(engine->searcher.stopCode, StopRequested);
    EXPECT_GE(engine->searcher.nodes, 1000u);
    EXPECT_LE(engine->searcher.nodes, 1001u);
    EXPECT_EQ(engine->searcher.position.hashKey, key);
    EXPECT_EQ(engine->searcher.position.historyCount, count);
}

TEST_F(Search, QuiescenceStandsPatInQuietPositions) {
    // No captures, no checks: the value is the static one, fail-hard.
    setFen("4k3/8/8/3p4/3P4/8/8/4K3 w - - 0 1");
    const int s = lazyEvaluate(engine->searcher, -MateScore, MateScore);
    EXPECT_EQ(quiescenceNode(s - 10, s + 10, 0, 1), s);
    EXPECT_EQ(quiescenceNode(s + 5, s + 20, 0, 1), s + 5);
    EXPECT_EQ(quiescenceNode(s - 20, s - 5, 0, 1), s);
}

TEST_F(Search, QuietChecksOnlyAtTheFirstQuiescencePly) {
    // Nc7+ forks king and queen; only a search that tries quiet checks sees it.
    // (The pawns keep the ending after Nxa8 from being a bare-knight draw.)
    setFen("q3k3/7p/8/3N4/8/8/P7/4K3 w - - 0 1");
    int withChecks = quiescenceNode(-MateScore, MateScore, 0, 1);
    int withoutChecks = quiescenceNode(-MateScore, MateScore, -1, 1);
    EXPECT_GT(withChecks, 0);
    EXPECT_LT(withoutChecks, -300);
    EXPECT_EQ(engine->searcher.pvLines[1].length, 0);  // the last call found no line
    quiescenceNode(-MateScore, MateScore, 0, 1);
    ASSERT_GE(engine->searcher.pvLines[1].length, 3);
    EXPECT_EQ(moveText(engine->searcher.pvLines[1].pairs[0].move), "d5c7");
    EXPECT_EQ(moveText(engine->searcher.pvLines[1].pairs[2].move), "c7a8");
}

TEST_F(Search, QuiescenceSearchesQueenPromotions) {
    setFen("4k3/1P6/4p3/3p4/8/8/8/3QK3 w - - 0 1");
    const int s = lazyEvaluate(engine->searcher, -MateScore, MateScore);
    // b8=Q is a plain queen promotion (exchange-tested, safe): it is searched.
    int v = quiescenceNode(-MateScore, MateScore, -1, 1);
    EXPECT_GT(v, s + 500);
    EXPECT_EQ(moveText(engine->searcher.pvLines[1].pairs[0].move), "b7b8q");
}

}  // namespace
