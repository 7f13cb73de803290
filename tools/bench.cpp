#include "tools/bench.h"

#include "board/fen.h"
#include "search/reset.h"
#include "search/rootsearch.h"
#include "eval/strength.h"
#include "search/timecontrol.h"
#include "search/tt.h"
#include "tools/report.h"
#include "tools/toolengine.h"

namespace {

constexpr int BenchHashMb = 32;

// Openings, middlegames with tactics, endgames (pawn races, rook endings,
// king and pawn against king) and one Chess960 start: every part of the
// search and evaluation is on the path of some position.
constexpr const char* Positions[] = {
    "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1",
    "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1",
    "8/2p5/3p4/KP5r/1R3p1k/8/4P1P1/8 w - - 0 1",
    "r3k2r/Pppp1ppp/1b3nbN/nP6/BBP1P3/q4N2/Pp1P2PP/R2Q1RK1 w kq - 0 1",
    "rnbq1k1r/pp1Pbppp/2p5/8/2B5/8/PPP1NnPP/RNBQK2R w KQ - 1 8",
    "r4rk1/1pp1qppp/p1np1n2/2b1p1B1/2B1P1b1/P1NP1N2/1PP1QPPP/R4RK1 w - - 0 10",
    "r1bq1rk1/pppp1ppp/2n2n2/2b1p3/2B1P3/3P1N2/PPP2PPP/RNBQ1RK1 w - - 0 6",
    "2rr3k/pp3pp1/1nnqbN1p/3pN3/2pP4/2P3Q1/PPB4P/R4RK1 w - - 0 1",
    "8/7p/5k2/5p2/p1p2P2/Pr1pPK2/1P1R3P/8 b - - 0 1",
    "5rk1/1ppb3p/p1pb4/6q1/3P1p1r/2P1R2P/PP1BQ1P1/5RKN w - - 0 1",
    "r1bq2rk/pp3pbp/2p1p1pQ/7P/3P4/2PB1N2/PP3PPR/2KR4 w - - 0 1",
    "5k2/6pp/p1qN4/1p1p4/3P4/2PKP2Q/PP3r2/3R4 b - - 0 1",
    "7k/p7/1R5K/6r1/6p1/6P1/8/8 w - - 0 1",
    "rnbqkb1r/pp1p1ppp/2p5/4P3/2B5/8/PPP1NnPP/RNBQK2R w KQkq - 0 6",
    "r2q1rk1/ppp2ppp/2n1bn2/2b1p3/3pP3/3P1NPP/PPP1NPB1/R1BQ1RK1 b - - 0 9",
    "8/8/8/4k3/8/8/4P3/4K3 w - - 0 1",
    "8/8/1p1k4/1P6/2K5/8/8/8 w - - 0 1",
    "4k3/8/8/8/8/8/8/R3K3 w Q - 0 1",
    "6k1/5ppp/8/8/8/8/5PPP/3R2K1 w - - 0 1",
    "r1b1kb1r/ppq2ppp/2n1pn2/3p4/2PP4/2N2N2/PP2BPPP/R1BQK2R w KQkq - 0 8",
    "rnbqkbnr/ppp1pppp/8/3p4/2PP4/8/PP2PPPP/RNBQKBNR b KQkq c3 0 2",
    "r1bqkbnr/pppp1ppp/2n5/4p3/4P3/5N2/PPPP1PPP/RNBQKB1R w KQkq - 2 3",
    "r2qkb1r/pp2nppp/3p4/2pNN1B1/2BnP3/3P4/PPP2PPP/R2bK2R w KQkq - 1 10",
    "3r1rk1/p4ppp/1pq1pn2/2b5/2P5/1P2PN2/PBQ2PPP/3R1RK1 w - - 0 16",
    "2kr3r/ppp2ppp/2n5/2b1p3/4P1q1/2NP1N2/PPP2PPP/R1BQK2R w KQ - 0 10",
    "8/5pk1/6p1/7p/P6P/6P1/5PK1/8 w - - 0 40",
    "8/8/4kpp1/3p1b2/p6P/2B5/6P1/6K1 b - - 0 45",
    "1r4k1/5ppp/8/8/8/8/5PPP/1R4K1 w - - 0 30",
    "bqnb1rkr/pp3ppp/3ppn2/2p5/5P2/P2P4/NPP1P1PP/BQ1BNRKR w HFhf - 2 9",
    "r1bqk2r/2ppbppp/p1n2n2/1p2p3/4P3/1B3N2/PPPP1PPP/RNBQR1K1 b kq - 1 7",
};
constexpr int PositionCount = int(sizeof Positions / sizeof Positions[0]);

// What the bench changes on the Engine and the process-wide settings, kept
// to be put back afterwards.
struct SavedSettings {
    i32 hashSizeMb, multiPv;
    bool bookUsable;
    Strength strength;
    SearchListener* listener;
};

}  // namespace

int benchPositionCount() { return PositionCount; }

const char* benchPosition(int index) { return index >= 0 && index < PositionCount ? Positions[index] : nullptr; }

u64 runBench(ToolEngine& e, int depth, Report& out, const std::atomic<int>* stop) {
    if (depth < 1) depth = 1;
    if (depth > MaxSearchDepth) depth = MaxSearchDepth;
    Searcher& searcher = e.searcher();
    SearchLimits& limits = e.limits();
    const SavedSettings saved{e.hashSizeMb(), limits.multiPv, e.bookUsable(), e.strength(), searcher.listener};
    const bool resized = e.hashSizeMb() != BenchHashMb;
    if (resized) allocateTable(BenchHashMb);
    limits.multiPv = 1;
    e.strength() = Strength{};
    searcher.listener = &searcher.nullListener;

    u64 total = 0;
    const u64 start = wallClockMicros();
    for (int i = 0; i < PositionCount; ++i) {
        e.newGame();  // also clears the table, the history and the killers
        e.setBookUsable(false);
        e.setPosition(Positions[i]);
        limits.timeMode = DepthMode;
        limits.depthLimit = depth;
        limits.movesToGo = 0;
        searcher.nodes = 0;
        // With helper threads (UCI Threads before "bench") their nodes count too.
        const u64 nodes = e.search().nodes;
        if (stop != nullptr && stop->load(std::memory_order_relaxed) != 0) break;
        total += nodes;
        out.line("Position %d/%d: %llu nodes  %s", i + 1, PositionCount, static_cast<unsigned long long>(nodes),
                 Positions[i]);
    }
    const u64 elapsed = wallClockMicros() - start;
    const bool stopped = stop != nullptr && stop->load(std::memory_order_relaxed) != 0;

    searcher.listener = saved.listener;
    e.strength() = saved.strength;
    limits.multiPv = saved.multiPv;
    if (resized) allocateTable(saved.hashSizeMb > 0 ? u32(saved.hashSizeMb) : 0u);
    e.newGame();
    e.setBookUsable(saved.bookUsable);
    if (stopped) return total;

    out.line("Nodes searched: %llu", static_cast<unsigned long long>(total));
    out.line("Total time (ms): %llu", static_cast<unsigned long long>(elapsed / 1000));
    // Whole microseconds and an integer quotient, not scaledRate: its float
    // rounding would change this figure above 16,777,216 nodes per second.
    out.line("Nodes/second: %llu", static_cast<unsigned long long>(elapsed > 0 ? total * 1000000 / elapsed : 0));
    return total;
}
