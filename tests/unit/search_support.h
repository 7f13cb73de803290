// Shared pieces of the search tests: an Engine fixture, a listener that
// records what the search reports, and coordinate moves without the move-text
// reader.
#pragma once
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "board/fen.h"
#include "board/legality.h"
#include "board/makemove.h"
#include "board/movegen.h"
#include "frontend/engine.h"
#include "search/reset.h"
#include "search/rootsearch.h"
#include "search/search.h"
#include "tests/unit/position_support.h"
#include "frontend/game.h"

// The legal move of the position written as from-square, to-square and an
// optional promotion letter; 0 when there is none.
inline Move findMove(Position& pos, const char* text) {
    MoveEntry list[MoveListCapacity];
    int n = generateMoves(pos, list, sideToMoveInCheck(pos));
    int from = makeSquare(text[0] - 'a', text[1] - '1');
    int to = makeSquare(text[2] - 'a', text[3] - '1');
    int promotion = 0;
    if (text[4]) promotion = std::string(" pnbrq").find(text[4]);
    for (int i = 0; i < n; ++i) {
        Move m = list[i].move;
        if (moveFrom(m) != from || moveTo(m) != to || movePromotion(m) != promotion) continue;
        makeMove(pos, m);
        bool legal = !moverLeftInCheck(pos);
        unmakeMove(pos, m);
        if (legal) return m;
    }
    return NoMove;
}

// Everything the search reports, in order.
struct RecordingListener : SearchListener {
    struct Line {
        int index;  // 0 for onPvLine
        int depth;
        int bound;
        int score;
        std::vector<Move> moves;
    };
    std::vector<Line> lines;
    std::vector<int> ends;
    Searcher* searcher = nullptr;

    // Called by the fixture with the result of each search that had a legal move.
    void searchEnded(int stopCode) { ends.push_back(stopCode); }
    void onPvLine(int depth, const PvLine& pv, u64, int, int bound, double) override { record(0, depth, pv, bound); }
    void onMultiPvLine(int index, int depth, const PvLine& pv, u64, int, int bound, double) override {
        record(index, depth, pv, bound);
    }

    void record(int index, int depth, const PvLine& pv, int bound) {
        Line l{index, depth, bound, pv.length > 0 ? pv.pairs[0].score : 0, {}};
        for (int i = 0; i < pv.length; ++i) l.moves.push_back(pv.pairs[i].move);
        lines.push_back(l);
    }
};

class SearchFixture : public ::testing::Test {
protected:
    void SetUp() override {
        engine = std::make_unique<Engine>();
        initialise(*engine, 16);
        newGame(*engine);
        engine->searcher.listener = &listener;
        listener.searcher = &engine->searcher;
    }
    void TearDown() override { releaseEngine(*engine); }

    // The game's board: positions are set up here, and a search starts from
    // a copy of it.
    Position& pos() { return engine->game.position; }

    void setFen(const char* fen) { ASSERT_TRUE(readFen(engine->game, fen)) << fen; }

    void play(const char* text) {
        Move m = findMove(pos(), text);
        ASSERT_NE(m, NoMove) << text;
        makeMove(pos(), m);
    }

    // Flags of the node about to be searched, as its parent would set them.
    void prepareNode(bool pv) {
        engine->searcher.position = pos();
        Position& board = engine->searcher.position;
        HistoryEntry& node = board.history[board.historyCount];
        node.inCheck = sideToMoveInCheck(board) ? 1 : 0;
        node.zeroWindow = pv ? 0 : 1;
        engine->searcher.stopCode = StopNone;
        engine->searcher.limits.timeMode = DepthMode;
        engine->searcher.pondering = 0;
        engine->searcher.nodes = 0;
    }

    int searchNode(int alpha, int beta, int depth, int ply, bool pv) {
        prepareNode(pv);
        return search(engine->searcher, alpha, beta, depth, ply, true);
    }

    int quiescenceNode(int alpha, int beta, int qdepth, int ply) {
        prepareNode(true);
        return quiescence(engine->searcher, alpha, beta, qdepth, ply, true);
    }

    SearchResult searchToDepth(int depth) {
        engine->game.limits.timeMode = DepthMode;
        engine->game.limits.depthLimit = depth;
        engine->searcher.searching = 1;
        return runRoot();
    }

    // rootSearch, with its end recorded by the listener.
    SearchResult runRoot() {
        const SearchResult result = rootSearch(*engine);
        if (!result.noLegalMove) listener.searchEnded(result.stopCode);
        return result;
    }

    std::unique_ptr<Engine> engine;
    RecordingListener listener;
};
