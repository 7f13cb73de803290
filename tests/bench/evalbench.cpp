// Evaluation speed: every position of the perft suites evaluated many times
// (pawn cache warm) and once each on a freshly allocated pawn cache (cold).
// Both bypass the evaluation cache, which would otherwise answer every
// repeated position and measure only its look-up.
#include <sys/time.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "board/fen.h"
#include "eval/evaluate.h"
#include "eval/pawns.h"
#include "frontend/engine.h"
#include "search/reset.h"

namespace {
double nowMicros() {
    timeval tv;
    gettimeofday(&tv, nullptr);
    return double(tv.tv_sec) * 1e6 + double(tv.tv_usec);
}
}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        fprintf(stderr, "usage: %s file.epd...\n", argv[0]);
        return 2;
    }
    auto* engine = new Engine();
    initialise(*engine, 1);
    std::vector<Position*> positions;
    for (int a = 1; a < argc; ++a) {
        FILE* f = fopen(argv[a], "r");
        if (!f) continue;
        char line[256];
        while (fgets(line, sizeof line, f)) {
            auto* pos = new Position();
            if (readFen(*pos, line)) positions.push_back(pos);
            else delete pos;
        }
        fclose(f);
    }
    if (positions.empty()) return 2;

    releasePawnTable();
    allocatePawnTable();
    long long checksum = 0;
    double start = nowMicros();
    for (Position* pos : positions) checksum += evaluateUncached(*pos);
    double cold = nowMicros() - start;

    const int rounds = 2000;
    start = nowMicros();
    for (int r = 0; r < rounds; ++r)
        for (Position* pos : positions) checksum += evaluateUncached(*pos);
    double warm = nowMicros() - start;

    double n = double(positions.size());
    printf("evaluation: %zu positions, warm cache %.0f evals/s, cold cache %.0f evals/s (checksum %lld)\n",
           positions.size(), n * rounds / warm * 1e6, n / cold * 1e6, checksum);
    for (Position* pos : positions) delete pos;
    releaseEngine(*engine);
    delete engine;
    return 0;
}
