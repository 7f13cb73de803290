#include "program/toolhost.h"

#include <climits>
#include <cstring>

#include "frontend/commandtext.h"
#include "frontend/engine.h"
#include "frontend/textnumber.h"
#include "frontend/toolcommands.h"
#include "tools/bench.h"
#include "tools/perft.h"

void EngineTools::start(int hashMb) {
    initialise(engine, hashMb);
    ::newGame(engine);
}

void EngineTools::release() { releaseEngine(engine); }

void EngineTools::newGame() { ::newGame(engine); }

bool EngineTools::setPosition(const char* fen) { return readFen(engine.game, fen); }

SearchResult EngineTools::search() { return rootSearch(engine); }

Position& EngineTools::position() { return engine.game.position; }

Searcher& EngineTools::searcher() { return engine.searcher; }

SearchLimits& EngineTools::limits() { return engine.game.limits; }

Strength& EngineTools::strength() { return engine.game.strength; }

int EngineTools::hashSizeMb() const { return engine.game.hashSizeMb; }

void EngineTools::setBookUsable(bool usable) { engine.game.bookUsable = usable ? 1 : 0; }

bool EngineTools::bookUsable() const { return engine.game.bookUsable != 0; }

namespace {

void runPerftCommand(Engine& engine, const char* line, const CommandOutput& output, const std::atomic<int>* stop) {
    const char* blank = strchr(line, ' ');
    if (!blank) return;
    // Clamped to the int range only: the tools refuse a depth they cannot
    // run (perft 500 would never finish as depth 127) and print nothing.
    const int depth = int(clampNumber(readNumber(blank + 1), INT_MIN, INT_MAX));
    Report out(output);
    Position& pos = engine.game.position;
    if (startsWith(line, "perftd")) {
        PerftState stats = {};
        stats.stop = stop;
        runPerftStats(pos, depth, stats, out);
    } else if (startsWith(line, "perft")) {
        runPerft(pos, depth, out, stop);
    } else {
        runDivide(pos, depth, out, stop);
    }
}

void runBenchCommand(Engine& engine, const char* line, const CommandOutput& output, const std::atomic<int>* stop) {
    const int depth = line[5] ? int(clampNumber(readNumber(line + 6), 1, MaxSearchDepth)) : BenchDefaultDepth;
    EngineTools tools(engine);
    Report out(output);
    runBench(tools, depth, out, stop);
}

// perftd before perft, which would take its lines too.
const ToolCommand Commands[] = {
    {"perftd", false, true, runPerftCommand},
    {"perft", false, true, runPerftCommand},
    {"divide", false, true, runPerftCommand},
    {"bench", true, false, runBenchCommand},
};

}  // namespace

void installToolCommands() { setToolCommands(Commands, int(sizeof Commands / sizeof Commands[0])); }
