// UCI search output: info lines (on the search thread) and the bestmove text.
#include <climits>
#include <cstdio>

#include "board/movetext.h"
#include "frontend/application.h"
#include "frontend/matescore.h"
#include "frontend/output.h"
#include "frontend/uciprotocol.h"
#include "frontend/engine.h"
#include "frontend/game.h"
#include "search/reset.h"
#include "search/tt.h"
#include "search/syzygy.h"

namespace {

// The score part: "cp 25", "mate 3" or "mate -2".
void scoreText(int score, const char*& kind, int& value) {
    if (isMateScore(score)) {
        kind = "mate";
        value = mateInMoves(score);
    } else {
        kind = "cp";
        value = score;
    }
}

const char* boundText(int bound) { return bound == UpperBound ? "upperbound " : bound == LowerBound ? "lowerbound " : ""; }

// Milliseconds and nodes per second; a search reporting at elapsed time 0 is
// shown as 16 ms, the resolution of the clock this output was made for. The
// rate stays in double precision (the tools' scaledRate rounds through a
// float, which would change figures above 16,777,216 per second).
void timeAndRate(double elapsedMicros, u64 nodes, int& millis, int& nps) {
    if (elapsedMicros == 0) elapsedMicros = 16000;
    double ms = elapsedMicros * 0.001;
    millis = ms >= double(INT_MAX) ? INT_MAX : int(ms);
    double rate = double(nodes) * 1000000.0 / elapsedMicros;
    nps = rate >= double(INT_MAX) ? INT_MAX : int(rate);
}

void printInfo(const Searcher& searcher, CastleText castle, const char* prefix, int depth, const PvLine& pv,
               u64 nodes, int selDepth, int bound, double elapsedMicros) {
    const char* kind;
    int value;
    scoreText(reportedRootScore(searcher, pv.length > 0 ? pv.pairs[0].score : 0), kind, value);
    int millis, nps;
    timeAndRate(elapsedMicros, nodes, millis, nps);
    char text[PvCapacity * 6 + 8];
    pvToText(pv, castle, text);
    // The table's filling, once the search has run for a second; tablebase hits once the search has probed.
    char hashfull[24] = "";
    if (elapsedMicros >= 1000000.0) snprintf(hashfull, sizeof hashfull, "hashfull %d ", tableHashfull());
    char hits[32] = "";
    if (const u64 tbHits = searchTbHits(searcher))
        snprintf(hits, sizeof hits, "tbhits %llu ", static_cast<unsigned long long>(tbHits));
    printLine("info %sdepth %d seldepth %d score %s %d %stime %d nodes %llu nps %d %s%spv %s", prefix, depth, selDepth,
              kind, value, boundText(bound), millis, static_cast<unsigned long long>(nodes), nps, hashfull, hits, text);
}

}  // namespace

void bestMoveText(const Engine& engine, Move m, char* out) {
    if (m == NoMove) snprintf(out, 6, "0000");
    else moveToCoordinate(m, castleTextOf(engine.game), out);
}

void UciListener::onPvLine(int depth, const PvLine& pv, u64 nodes, int selDepth, int bound, double elapsedMicros) {
    printInfo(engine->searcher, castle, "", depth, pv, nodes, selDepth, bound, elapsedMicros);
}

void UciListener::onMultiPvLine(int index, int depth, const PvLine& pv, u64 nodes, int selDepth, int bound,
                                double elapsedMicros) {
    char prefix[24];
    snprintf(prefix, sizeof prefix, "multipv %d ", index);
    printInfo(engine->searcher, castle, prefix, depth, pv, nodes, selDepth, bound, elapsedMicros);
}

void UciListener::onHashFull(int permille) { printLine("info hashfull %d", permille); }

void UciListener::onNotice(const char* text) { printLine("info string %s", text); }

void UciListener::onDepth(int depth) { printLine("info depth %d", depth); }

void UciListener::onCurrentMove(Move move, int number) {
    char text[8];
    moveToCoordinate(move, castle, text);
    printLine("info currmove %s currmovenumber %d", text, number);
}

