#include "frontend/debugcommands.h"

#include <climits>
#include <cstring>

#include "board/fen.h"
#include "frontend/commandtext.h"
#include "frontend/output.h"
#include "frontend/textnumber.h"
#include "search/engine.h"
#include "search/search.h"
#include "tools/perft.h"

void runPerftCommand(Engine& engine, const char* line) {
    const char* blank = strchr(line, ' ');
    if (!blank) return;
    // Clamped to the int range only: the tools refuse a depth they cannot
    // run (perft 500 would never finish as depth 127) and print nothing.
    const int depth = int(clampNumber(readNumber(blank + 1), INT_MIN, INT_MAX));
    if (startsWith(line, "perftd")) runPerftStats(engine, depth);
    else if (startsWith(line, "perft")) runPerft(engine, depth);
    else runDivide(engine, depth);
}

void printEvaluation(Engine& engine) {
    // Centipawns to pawns.
    printLine("eval = %.2f", lazyEvaluate(engine, -MateScore, MateScore) * 0.01);
}

void printHashKey(const Engine& engine) {
    printLine("%016llx", static_cast<unsigned long long>(engine.position.hashKey));
}

void printFen(const Engine& engine) {
    char fen[FenBufferSize];
    if (writeFen(engine.position, fen)) printLine("%s", fen);
}
