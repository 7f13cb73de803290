// Program entry: start-up, the command-line tools, the line loop, shutdown.
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#ifdef QUORLE_POPCNT
#include <cpuid.h>
#endif

#include "board/fen.h"
#include "book/bookbuilder.h"
#include "frontend/application.h"
#include "frontend/config.h"
#include "frontend/console.h"
#include "frontend/output.h"
#include "frontend/textnumber.h"
#include "frontend/engine.h"
#include "search/reset.h"
#include "tools/bench.h"
#include "tools/perft.h"
#include "tools/suites.h"
#include "frontend/game.h"

namespace {

// The processor check of the population-count build; the other builds never
// execute the instruction.
bool processorHasPopcount() {
#ifdef QUORLE_POPCNT
    if (__get_cpuid_max(0, nullptr) == 0) return false;
    unsigned eax, ebx, ecx, edx;
    if (!__get_cpuid(1, &eax, &ebx, &ecx, &edx)) return false;
    return (ecx & (1u << 23)) != 0;
#else
    return false;
#endif
}

void printHelp(const Application& app) {
    printLine("Quorle %s (%s) by Ostravel", VersionText, app.architecture);
    printLine("Built on %s at %s", __DATE__, __TIME__);
    if (app.popcountAvailable == 1) printLine("Popcount instruction enable");
    printLine("%s", "");
    printLine("Quorle -testsuite <filename.epd> <time>");
    printLine("Quorle -perftsuite <filename.epd> <depth>");
    printLine("Quorle -perft <depth>");
    printLine("Quorle -perft <depth> -fen \"<fen-string>\"");
    printLine("Quorle -perftd <depth>");
    printLine("Quorle -perftd <depth> -fen \"<fen-string>\"");
    printLine("Quorle -divide <depth>");
    printLine("Quorle -divide <depth> -fen \"<fen-string>\"");
    printLine("Quorle -buildbook <file.pgn> <file.bin> <depth> <count>");
}

// Tables, start position and a fresh game before a tool runs.
void prepareTool(Application& app, int hashMb) {
    initialise(*app.engine, hashMb);
    newGame(*app.engine);
}

// Clamped to the int range only: a depth the tools cannot run (300, -3, a
// 20-digit number) must stay out of their range and be refused, not become
// 127 (which never finishes) or 0.
int perftDepth(const char* text) { return int(clampNumber(readNumber(text), INT_MIN, INT_MAX)); }

enum class Outcome { LineLoop, Done, Failed };

// Runs the tool the arguments name. LineLoop when they name none (or have a
// word count the tool does not take).
Outcome dispatch(Application& app, int argc, char** argv) {
    Engine& engine = *app.engine;
    const char* option = argv[1];
    auto is = [option](const char* name) { return strcmp(option, name) == 0; };

    if (is("-help")) {
        printHelp(app);
        return Outcome::Done;
    }
    if (is("-testsuite")) {
        if (argc != 3 && argc != 4) return Outcome::LineLoop;
        float seconds = argc == 4 ? float(atof(argv[3])) : 5.0f;
        return runTestSuite(app, argv[2], seconds) ? Outcome::Done : Outcome::Failed;
    }
    if (is("-perftsuite")) {
        if (argc != 3 && argc != 4) return Outcome::LineLoop;
        int depth = argc == 4 ? perftDepth(argv[3]) : 1;
        return runPerftSuite(app, argv[2], depth) ? Outcome::Done : Outcome::Failed;
    }
    if (is("-evalsuite") || is("-checkfensuite") || is("-testsee")) {
        if (argc != 3) return Outcome::LineLoop;
        prepareTool(app, app.hashSizeMb);
        engine.game.limits.timeMode = MoveTimeMode;
        engine.game.limits.moveTime = 10000000;
        if (is("-evalsuite")) runEvalSuite(app, argv[2]);
        else if (is("-checkfensuite")) runFenCheck(app, argv[2]);
        else runSeeSuite(app, argv[2]);
        releaseEngine(engine);
        return Outcome::Done;
    }
    if (is("-perftd") || is("-perft") || is("-divide")) {
        const bool withFen = argc == 5 && strcmp(argv[3], "-fen") == 0;
        if (argc != 3 && !withFen) return Outcome::LineLoop;
        const int depth = perftDepth(argv[2]);
        if (is("-perftd") ? depth < 1 || depth > PerftMaxDepth : !perftDepthAllowed(depth)) return Outcome::Failed;
        prepareTool(app, app.hashSizeMb);
        if (withFen && !readFen(engine.game, argv[4])) {
            printLine("Bad FEN string !");
            return Outcome::Failed;
        }
        if (is("-perftd")) {
            PerftState stats = {};
            runPerftStats(engine.game.position, depth, stats);
        }
        else if (is("-perft")) runPerft(engine.game.position, depth);
        else runDivide(engine.game.position, depth);
        releaseEngine(engine);
        return Outcome::Done;
    }
    if (is("-bench")) {
        if (argc != 2 && argc != 3) return Outcome::LineLoop;
        // The table size is the bench's own (32 MB), as for the book builder.
        prepareTool(app, 32);
        runBench(engine, argc == 3 ? int(clampNumber(readNumber(argv[2]), 1, BenchMaxDepth)) : BenchDefaultDepth);
        releaseEngine(engine);
        return Outcome::Done;
    }
    if (is("-buildbook")) {
        if (argc != 6) return Outcome::LineLoop;
        prepareTool(app, 32);
        // Clamped to the int range first: a huge depth must stay out of range
        // (and be refused) rather than wrap to a small one.
        int depth = int(clampNumber(readNumber(argv[4]), INT_MIN, INT_MAX));
        int count = int(clampNumber(readNumber(argv[5]), INT_MIN, INT_MAX));
        return buildBook(engine.game.position, argv[2], argv[3], depth, count) ? Outcome::Done : Outcome::Failed;
    }
    return Outcome::LineLoop;
}

// Reads lines until quit. End of input (or a read error) ends the program as
// quit does: the GUI that would send further lines is gone.
void lineLoop(Application& app) {
    char* buffer = app.inputBuffer;
    while (!app.quit) {
        if (!fgets(buffer, InputBufferSize, stdin)) {
            app.engine->searcher.inputClosed = 1;
            app.protocol->endOfInput();
            break;
        }
        char* newline = strchr(buffer, '\n');
        if (newline) *newline = '\0';
        if (buffer[0] == '\0') continue;
        if (app.protocol->handleCommand(buffer) == 0) app.quit = true;
    }
}

int shutdown(Application& app) {
    Engine& engine = *app.engine;
    engine.game.ponder = 0;
    if (engine.searcher.searching) engine.searcher.stopCode = StopAbort;
    releaseEngine(engine);
    engine.searcher.listener = &engine.searcher.nullListener;
    delete app.protocol;
    app.protocol = nullptr;
    delete[] app.inputBuffer;
    app.inputBuffer = nullptr;
    delete app.engine;
    app.engine = nullptr;
    return 1;
}

}  // namespace

int main(int argc, char** argv) {
    static Application app;  // initial values from its definition
    snprintf(app.architecture, sizeof app.architecture, "%s", ArchitectureText);
    app.inputBuffer = new char[InputBufferSize]();

    readConfiguration(app);
    applyTablebaseSettings(app);

    app.engine = new Engine();  // the defaults of its definition

    app.protocol = new ConsoleProtocol(*app.engine, app);
    app.protocol->attach();

    app.quit = false;
    app.popcountAvailable = 0;

#ifdef QUORLE_POPCNT
    // Before anything that may count bits.
    if (!processorHasPopcount()) {
        printf("Hardware popcount not supported : use quorle-%d%d-linux-64.exe\n", 1, 8);
        fflush(stdout);
        return 0;
    }
    app.popcountAvailable = 1;
#else
    (void)processorHasPopcount;
#endif

    if (argc > 1) {
        switch (dispatch(app, argc, argv)) {
            case Outcome::Done: return shutdown(app);
            case Outcome::Failed: return 0;
            case Outcome::LineLoop: break;
        }
    }

    memset(app.inputBuffer, 0, InputBufferSize);
    setvbuf(stdin, nullptr, _IONBF, 0);
    setvbuf(stdout, nullptr, _IONBF, 0);
    printLine("Quorle %s (%s) by Ostravel", VersionText, app.architecture);
    lineLoop(app);
    return shutdown(app);
}
