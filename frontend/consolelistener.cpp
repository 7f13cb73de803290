// Search output of the command-line tools: one line per principal variation.
#include <climits>
#include <cstdlib>
#include <cstdio>
#include <cstring>

#include "board/movetext.h"
#include "frontend/console.h"
#include "frontend/matescore.h"
#include "frontend/output.h"
#include "search/elapsed.h"
#include "frontend/engine.h"

namespace {

struct ConsoleFields {
    char time[24];
    int kiloNps;
    char score[24];
    char pv[PvCapacity * 12 + 8];
};

void fillFields(const PvLine& pv, u64 nodes, double elapsedMicros, ConsoleFields& f) {
    formatElapsed(elapsedMicros, f.time);
    double rate = double(nodes) * 1000.0 / (elapsedMicros == 0 ? 16000.0 : elapsedMicros);
    f.kiloNps = rate >= double(INT_MAX) ? INT_MAX : int(rate);

    int score = pv.length > 0 ? pv.pairs[0].score : 0;
    if (isMateScore(score)) snprintf(f.score, sizeof f.score, "%cM%d", score > 0 ? '+' : '-', std::abs(mateInMoves(score)));
    else if (score >= 0) snprintf(f.score, sizeof f.score, "+%.2f", score * 0.01);
    else snprintf(f.score, sizeof f.score, "%.2f", score * 0.01);

    // Long algebraic moves, each followed by a blank.
    size_t used = 0;
    f.pv[0] = '\0';
    for (int i = 0; i < pv.length && i < PvCapacity; ++i) {
        char move[16];
        moveToLongText(pv.pairs[i].move, move);
        size_t n = strlen(move);
        if (used + n + 2 > sizeof f.pv) break;
        memcpy(f.pv + used, move, n);
        used += n;
        f.pv[used++] = ' ';
        f.pv[used] = '\0';
    }
}

}  // namespace

void ConsoleListener::onPvLine(int depth, const PvLine& pv, u64 nodes, int selDepth, int bound,
                               double elapsedMicros) {
    ConsoleFields f;
    fillFields(pv, nodes, elapsedMicros, f);
    char boundChar = bound == UpperBound ? '-' : bound == LowerBound ? '+' : ' ';
    printLine("%2d/%-2u%c %s %12llu %6d %7s %s", depth, unsigned(selDepth), boundChar, f.time,
              static_cast<unsigned long long>(nodes), f.kiloNps, f.score, f.pv);
}

void ConsoleListener::onMultiPvLine(int index, int depth, const PvLine& pv, u64 nodes, int selDepth, int bound,
                                    double elapsedMicros) {
    if (index == 1) {
        onPvLine(depth, pv, nodes, selDepth, bound, elapsedMicros);
        return;
    }
    ConsoleFields f;
    fillFields(pv, nodes, elapsedMicros, f);
    printLine("       %s %12llu %6d %7s %s", f.time, static_cast<unsigned long long>(nodes), f.kiloNps, f.score, f.pv);
}
