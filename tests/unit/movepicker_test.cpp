#include "search/movepicker.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "board/attacks.h"
#include "board/fen.h"
#include "board/movegen.h"
#include "frontend/engine.h"
#include "tests/unit/position_support.h"
#include "frontend/game.h"

namespace {

struct Picked {
    Move move;
    i32 score;
    bool operator==(const Picked&) const = default;
};

void PrintTo(const Picked& p, std::ostream* os) { *os << moveText(p.move) << ":" << p.score; }

std::vector<Move> generated(const Position& pos, bool captures) {
    MoveEntry list[MoveListCapacity];
    int n = captures ? generateCaptures(pos, list) : generateQuiets(pos, list);
    std::vector<Move> moves;
    for (int i = 0; i < n; ++i) moves.push_back(list[i].move);
    return moves;
}

std::vector<Move> evasions(const Position& pos) {
    MoveEntry list[MoveListCapacity];
    int n = generateEvasions(pos, list);
    std::vector<Move> moves;
    for (int i = 0; i < n; ++i) moves.push_back(list[i].move);
    return moves;
}

class PickerTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { initAttackTables(); }
    void SetUp() override { engine = std::make_unique<Engine>(); }

    void setFen(const char* fen) { ASSERT_TRUE(readFen(engine->searcher.position, fen)) << fen; }

    // The generated move with this long-algebraic text.
    Move find(const std::string& text) {
        std::vector<Move> all = generated(engine->searcher.position, true);
        for (Move m : generated(engine->searcher.position, false)) all.push_back(m);
        for (Move m : evasions(engine->searcher.position)) all.push_back(m);
        for (Move m : all)
            if (moveText(m) == text) return m;
        ADD_FAILURE() << "no move " << text;
        return 0;
    }

    std::vector<Picked> drain(int ply, Move hash, bool inCheck) {
        startPicker(engine->searcher, ply, hash, inCheck);
        std::vector<Picked> out;
        Move m;
        i32 score;
        while (out.size() < 300 && nextMove(engine->searcher, ply, m, score)) out.push_back({m, score});
        return out;
    }

    void setHistory(const std::string& text, int value) {
        Move m = find(text);
        engine->searcher.historyScores[engine->searcher.position.sideToMove][movePiece(m)][moveTo(m)] = value;
    }

    std::unique_ptr<Engine> engine;
};

// White: rook a1 takes the queen a7, pawn e4 and bishop b3 and queen d2 take
// the undefended knight d5, queen d2 takes the pawn h6 defended by g7.
const char* const StageFen = "6k1/q5p1/7p/3n4/4P3/1B6/3Q1PPP/R5K1 w - - 0 1";

TEST_F(PickerTest, StagesComeInOrder) {
    setFen(StageFen);
    const int ply = 3;
    engine->searcher.killers[ply][0] = find("a1b1");
    engine->searcher.killers[ply][1] = find("h2h3");
    setHistory("b3a4", 500);
    setHistory("g2g3", 300);
    const Move hash = find("g1h1");

    std::vector<Picked> expected = {
        {hash, HashMoveScore},
        {find("a1a7"), 50000 + 16 * 975 - 500},
        {find("e4d5"), 50000 + 16 * 325 - 100},
        {find("b3d5"), 50000 + 16 * 325 - 325},  // equal values: never exchange-tested
        {find("d2d5"), 50000 + 16 * 325 - 975},  // undefended: wins the knight
        {find("a1b1"), Killer1Score},
        {find("h2h3"), Killer2Score},
        {find("b3a4"), 4500},
        {find("g2g3"), 4300},
    };
    // The other quiet moves keep the generator's order.
    for (Move m : generated(engine->searcher.position, false)) {
        bool listed = false;
        for (const Picked& p : expected) listed |= p.move == m;
        if (!listed) expected.push_back({m, 4000});
    }
    expected.push_back({find("d2h6"), 50000 + 16 * 100 - 975});  // loses the queen: last

    EXPECT_EQ(drain(ply, hash, false), expected);
}

TEST_F(PickerTest, HashMoveIsNeverRepeated) {
    setFen(StageFen);
    // A losing capture as the hash move comes first and not again in the last step.
    const Move bad = find("d2h6");
    std::vector<Picked> picked = drain(0, bad, false);
    ASSERT_FALSE(picked.empty());
    EXPECT_EQ(picked.front(), (Picked{bad, HashMoveScore}));
    int seen = 0;
    for (const Picked& p : picked) seen += p.move == bad;
    EXPECT_EQ(seen, 1);
    EXPECT_EQ(picked.size(), generated(engine->searcher.position, true).size() + generated(engine->searcher.position, false).size());

    // A killer equal to the hash move is not handed out twice either.
    const Move quiet = find("a1b1");
    engine->searcher.killers[0][0] = quiet;
    picked = drain(0, quiet, false);
    seen = 0;
    for (const Picked& p : picked) seen += p.move == quiet;
    EXPECT_EQ(seen, 1);
    EXPECT_EQ(picked.front().move, quiet);
}

TEST_F(PickerTest, UnusableHashMoveAndKillersAreSkipped) {
    setFen(StageFen);
    const std::vector<Picked> plain = drain(1, 0, false);
    // A move of another position: a black queen move, and a white pawn push from an empty square.
    const Move foreign = encodeMove(A7, A1, Queen);
    const Move ghost = encodeMove(C2, C3, Pawn);
    engine->searcher.killers[1][0] = ghost;
    engine->searcher.killers[1][1] = foreign;
    EXPECT_EQ(drain(1, foreign, false), plain);
    EXPECT_EQ(engine->searcher.pickers[1].hashMove, 0u);  // forgotten for the rest of the node
}

TEST_F(PickerTest, UnderpromotionsComeWithTheCapturesAtLowScore) {
    // b7-b8 promotes without a capture; a7 takes nothing.
    setFen("7k/1P6/8/8/8/8/8/K7 w - - 0 1");
    std::vector<Picked> picked = drain(0, 0, false);
    ASSERT_GE(picked.size(), 4u);
    EXPECT_EQ(picked[0], (Picked{find("b7b8q"), 50000 - 100 + 16 * 975}));
    // The three underpromotions follow at 4000 in generation order, before any quiet move.
    std::vector<Move> under;
    for (Move m : generated(engine->searcher.position, true))
        if (movePromotion(m) != Queen) under.push_back(m);
    ASSERT_EQ(under.size(), 3u);
    for (size_t i = 0; i < 3; ++i) EXPECT_EQ(picked[1 + i], (Picked{under[i], 4000}));
    for (size_t i = 4; i < picked.size(); ++i) EXPECT_EQ(movePromotion(picked[i].move), Empty);
}

TEST_F(PickerTest, EvasionsAreScoredInOneList) {
    // The rook e5 checks the king e1: the knight can take it or block, the
    // bishop can block, the king can step aside.
    setFen("7k/8/8/4r3/2N5/8/8/2B1K3 w - - 0 1");
    const int ply = 2;
    engine->searcher.killers[ply][0] = find("c1e3");
    engine->searcher.killers[ply][1] = find("e1f2");
    setHistory("e1d1", 100);
    for (Move hash : {find("e1d2"), Move(0)}) {
        std::vector<Picked> expected;
        if (hash != 0) expected.push_back({hash, HashMoveScore});
        expected.push_back({find("c4e5"), 50000 + 16 * 500 - 325});
        expected.push_back({find("c1e3"), Killer1Score});
        expected.push_back({find("e1f2"), Killer2Score});
        expected.push_back({find("e1d1"), 4100});
        for (Move m : evasions(engine->searcher.position)) {
            bool listed = false;
            for (const Picked& p : expected) listed |= p.move == m;
            if (!listed) expected.push_back({m, 4000});
        }
        EXPECT_EQ(drain(ply, hash, true), expected) << moveText(hash);
    }
}

TEST_F(PickerTest, ScoreAndSortIsStable) {
    setFen(StageFen);
    engine->searcher.historyScores[White][Pawn][H3] = 7;
    MoveEntry list[6] = {
        {encodeMove(G2, G3, Pawn), 0},
        {encodeMove(B7, B8, Pawn, 0, Knight), 0},
        {encodeMove(H2, H3, Pawn), 0},
        {encodeMove(F2, F3, Pawn), 0},
        {encodeMove(E4, D5, Pawn, Knight), 0},
        {encodeMove(B7, B8, Pawn, 0, Queen), 0},
    };
    scoreAndSort(engine->searcher, list, 6);
    const Picked expected[6] = {
        {encodeMove(B7, B8, Pawn, 0, Queen), 50000 - 100 + 16 * 975},
        {encodeMove(E4, D5, Pawn, Knight), 50000 + 16 * 325 - 100},
        {encodeMove(H2, H3, Pawn), 4007},
        {encodeMove(G2, G3, Pawn), 4000},
        {encodeMove(F2, F3, Pawn), 4000},
        {encodeMove(B7, B8, Pawn, 0, Knight), -1},
    };
    for (int i = 0; i < 6; ++i) EXPECT_EQ((Picked{list[i].move, list[i].score}), expected[i]) << i;
}

TEST(KillerAndHistory, Updates) {
    auto engine = std::make_unique<Engine>();
    const Move a = encodeMove(G1, F3, Knight), b = encodeMove(E2, E4, Pawn), c = encodeMove(D2, D4, Pawn);
    updateKillers(engine->searcher, 5, a);
    updateKillers(engine->searcher, 5, a);  // the same killer again shifts nothing
    EXPECT_EQ(engine->searcher.killers[5][0], a);
    EXPECT_EQ(engine->searcher.killers[5][1], 0u);
    updateKillers(engine->searcher, 5, b);
    updateKillers(engine->searcher, 5, c);
    EXPECT_EQ(engine->searcher.killers[5][0], c);
    EXPECT_EQ(engine->searcher.killers[5][1], b);
    EXPECT_EQ(engine->searcher.killers[4][0], 0u);

    struct Case {
        int before, plies, after;
    };
    const Case cases[] = {{0, 3, 9}, {9990, 4, 9990}, {9983, 4, 9999}, {9999, 1, 9999}, {100, 0, 100}};
    for (const Case& k : cases) {
        engine->searcher.historyScores[Black][Knight][F6] = k.before;
        updateHistory(engine->searcher, Black, encodeMove(G8, F6, Knight), k.plies);
        EXPECT_EQ(engine->searcher.historyScores[Black][Knight][F6], k.after) << k.before << "+" << k.plies;
        EXPECT_EQ(engine->searcher.historyScores[White][Knight][F6], 0);
    }
}

}  // namespace
