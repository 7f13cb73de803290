// Program entry: start-up, the command-line tools or the protocol loop, shutdown.
#include <climits>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>

#ifdef QUORLE_POPCNT
#include <cpuid.h>
#endif

#include "board/fen.h"
#include "book/bookbuilder.h"
#include "frontend/application.h"
#include "frontend/config.h"
#include "frontend/console.h"
#include "frontend/output.h"
#include "frontend/protocol.h"
#include "frontend/textnumber.h"
#include "frontend/engine.h"
#include "search/reset.h"
#include "frontend/game.h"
#include "program/toolhost.h"
#include "tools/bench.h"
#include "tools/perft.h"
#include "tools/suites.h"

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

// Clamped to the int range only: a depth the tools cannot run (300, -3, a
// 20-digit number) must stay out of their range and be refused, not become
// 127 (which never finishes) or 0.
int perftDepth(const char* text) { return int(clampNumber(readNumber(text), INT_MIN, INT_MAX)); }

enum class Outcome { LineLoop, Done, Failed };

// A tool named with too few words: one line with its usage, and the failure
// status (never the protocol loop, which would wait for input).
Outcome missingArgument(const char* usage) {
    printLine("Missing argument : Quorle %s", usage);
    return Outcome::Failed;
}

Outcome depthOutOfRange(const char* text, int low, int high) {
    printLine("Depth out of range : %s (%d to %d)", text, low, high);
    return Outcome::Failed;
}

// Runs the tool the arguments name. LineLoop when they name none (or have a
// word count the tool does not take).
Outcome dispatch(Application& app, int argc, char** argv) {
    EngineTools tools(*app.engine);
    const char* option = argv[1];
    auto is = [option](const char* name) { return strcmp(option, name) == 0; };

    if (is("-help")) {
        printHelp(app);
        return Outcome::Done;
    }
    if (is("-testsuite")) {
        if (argc == 2) return missingArgument("-testsuite <filename.epd> <time>");
        if (argc != 3 && argc != 4) return Outcome::LineLoop;
        float seconds = argc == 4 ? float(atof(argv[3])) : 5.0f;
        return runTestSuite(tools, app.hashSizeMb, VersionText, argv[2], seconds) ? Outcome::Done : Outcome::Failed;
    }
    if (is("-perftsuite")) {
        if (argc == 2) return missingArgument("-perftsuite <filename.epd> <depth>");
        if (argc != 3 && argc != 4) return Outcome::LineLoop;
        int depth = argc == 4 ? perftDepth(argv[3]) : 1;
        // A negative depth means 5.
        if (depth > PerftMaxDepth) return depthOutOfRange(argv[3], 0, PerftMaxDepth);
        return runPerftSuite(tools, app.hashSizeMb, argv[2], depth) ? Outcome::Done : Outcome::Failed;
    }
    if (is("-evalsuite") || is("-checkfensuite") || is("-testsee")) {
        if (argc == 2) return missingArgument(is("-testsee")     ? "-testsee <filename.epd>"
                                              : is("-evalsuite") ? "-evalsuite <filename>"
                                                                 : "-checkfensuite <filename>");
        if (argc != 3) return Outcome::LineLoop;
        tools.start(app.hashSizeMb);
        tools.limits().timeMode = MoveTimeMode;
        tools.limits().moveTime = 10000000;
        int ran;
        if (is("-evalsuite")) ran = runEvalSuite(tools, argv[2]);
        else if (is("-checkfensuite")) ran = runFenCheck(argv[2]);
        else ran = runSeeSuite(tools, argv[2]);
        tools.release();
        return ran ? Outcome::Done : Outcome::Failed;
    }
    if (is("-perftd") || is("-perft") || is("-divide")) {
        const bool withFen = argc == 5 && strcmp(argv[3], "-fen") == 0;
        if (argc == 2 || (argc == 4 && strcmp(argv[3], "-fen") == 0)) {
            char usage[64];
            snprintf(usage, sizeof usage, "%s <depth> [-fen \"<fen-string>\"]", option);
            return missingArgument(usage);
        }
        if (argc != 3 && !withFen) return Outcome::LineLoop;
        const int depth = perftDepth(argv[2]);
        const int lowest = is("-perftd") ? 1 : 0;
        if (depth < lowest || depth > PerftMaxDepth) return depthOutOfRange(argv[2], lowest, PerftMaxDepth);
        tools.start(app.hashSizeMb);
        if (withFen && !tools.setPosition(argv[4])) {
            printLine("Bad FEN string !");
            return Outcome::Failed;
        }
        if (is("-perftd")) {
            PerftState stats = {};
            runPerftStats(tools.position(), depth, stats);
        }
        else if (is("-perft")) runPerft(tools.position(), depth);
        else runDivide(tools.position(), depth);
        tools.release();
        return Outcome::Done;
    }
    if (is("-bench")) {
        if (argc != 2 && argc != 3) return Outcome::LineLoop;
        // The table size is the default, whatever quorle.ini says, as for the book builder.
        tools.start(DefaultHashMegabytes);
        runBench(tools, argc == 3 ? int(clampNumber(readNumber(argv[2]), 1, MaxSearchDepth)) : BenchDefaultDepth);
        tools.release();
        return Outcome::Done;
    }
    if (is("-buildbook")) {
        if (argc >= 2 && argc < 6) return missingArgument("-buildbook <file.pgn> <file.bin> <depth> <count>");
        if (argc != 6) return Outcome::LineLoop;
        tools.start(DefaultHashMegabytes);
        // Clamped to the int range first: a huge depth must stay out of range
        // (and be refused) rather than wrap to a small one.
        int depth = int(clampNumber(readNumber(argv[4]), INT_MIN, INT_MAX));
        int count = int(clampNumber(readNumber(argv[5]), INT_MIN, INT_MAX));
        return buildBook(tools.position(), argv[2], argv[3], depth, count) ? Outcome::Done : Outcome::Failed;
    }
    return Outcome::LineLoop;
}

int shutdown(Application& app) {
    Engine& engine = *app.engine;
    engine.game.ponder = 0;
    releaseEngine(engine);
    engine.searcher.listener = &engine.searcher.nullListener;
    delete app.protocol;
    app.protocol = nullptr;
    delete app.engine;
    app.engine = nullptr;
    return 1;
}

}  // namespace

int main(int argc, char** argv) {
    // Past a file-size limit a write fails with EFBIG (and the book builder
    // says so) instead of the signal ending the program.
    signal(SIGXFSZ, SIG_IGN);
    static Application app;  // initial values from its definition
    snprintf(app.architecture, sizeof app.architecture, "%s", ArchitectureText);

    readConfiguration(app);
    applyTablebaseSettings(app);

    app.engine = new Engine();  // the defaults of its definition

    installToolCommands();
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

    // Every allocation whose size comes from outside fails where it is made
    // (book, tables, threads, PGN lines) and the program goes on; this is the
    // last guard, so that none could end it with an abort.
    try {
        if (argc > 1) {
            switch (dispatch(app, argc, argv)) {
                case Outcome::Done: return shutdown(app);
                case Outcome::Failed: return 0;
                case Outcome::LineLoop: break;
            }
        }

        setvbuf(stdout, nullptr, _IONBF, 0);
        printLine("Quorle %s (%s) by Ostravel", VersionText, app.architecture);
        runProtocolLoop(app, 0);
        return shutdown(app);
    } catch (const std::bad_alloc&) {
        fputs("Out of memory\n", stderr);
        return 0;
    }
}
