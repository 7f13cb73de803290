// EPD test suite: search every "bm"/"am" position for a fixed time and compare
// the move played with the expected text.
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "board/fen.h"
#include "board/legality.h"
#include "board/movegen.h"
#include "board/movetext.h"
#include "tools/report.h"
#include "search/reset.h"
#include "search/rootsearch.h"
#include "search/timecontrol.h"
#include "search/tt.h"
#include "tools/suites.h"
#include "tools/toolengine.h"

namespace {

struct SuiteTotals {
    unsigned lines = 0;
    int solved = 0;
    unsigned long long nodes = 0;
    unsigned depthMin = 1024, depthMax = 0, depthSum = 0;
    std::vector<std::string> failures;
};

// Searches one position of a line and reports the outcome; failures are kept
// with the line as it was read.
void testPosition(ToolEngine& engine, const char* position, const char* expected, const char* id, bool avoid,
                  const char* line, SuiteTotals& totals, Report& out) {
    out.line("-------------------------------------------------------------------------------");
    out.line("%s %s %s; id %s;\n", position, avoid ? "am" : "bm", expected, id);
    clearTable();
    if (!engine.setPosition(position)) {
        out.line("ERROR : bad FEN !");
        totals.failures.emplace_back(line);
        return;
    }
    Position& pos = engine.position();
    MoveEntry generated[MoveListCapacity];
    int count = generateMoves(pos, generated, sideToMoveInCheck(pos));
    if (count == 0) {
        totals.failures.emplace_back(line);
        return;
    }
    engine.searcher().pondering = 0;
    const SearchResult result = engine.search();
    if (!result.played) {
        out.text("no result !");
        totals.failures.emplace_back(line);
        return;
    }
    totals.nodes += engine.searcher().nodes;
    const Move played = result.best;
    char san[16], longText[16];
    moveToSan(played, generated, count, san);
    moveToLongText(played, longText);
    if (suiteMoveMatches(expected, san, longText, avoid)) {
        out.line("result => '%s' : ok", san);
        ++totals.solved;
    } else {
        out.line("result => '%s' : bad", san);
        totals.failures.emplace_back(line);
    }
    unsigned depth = unsigned(engine.searcher().completedDepth);
    totals.depthSum += depth;
    if (depth < totals.depthMin) totals.depthMin = depth;
    if (depth > totals.depthMax) totals.depthMax = depth;
}

}  // namespace

const char* nextEpdOperation(const char* scan, EpdOperation& op) {
    const char* at = scan;
    while (*at && !((at[0] == 'a' || at[0] == 'b') && at[1] == 'm')) ++at;
    if (!*at) return nullptr;
    op.avoid = at[0] == 'a';
    copyRange(scan, at, op.position);
    const char* expectedBegin = at + strnlen(at, 3);
    const char* semicolon = strchr(expectedBegin, ';');
    const char* expectedEnd = semicolon ? semicolon : expectedBegin + strlen(expectedBegin);
    copyRange(expectedBegin, expectedEnd, op.expected);
    // Castling written with zeros (0-0) compares as O-O.
    for (char* p = op.expected; *p; ++p)
        if (*p == '0') *p = 'O';
    const char* next = expectedEnd;
    op.id[0] = '\0';
    if (semicolon) {
        const char* idBegin = semicolon + strnlen(semicolon, 6);
        const char* quote = strchr(idBegin, '"');
        const char* idEnd = quote ? quote : idBegin + strlen(idBegin);
        copyRange(idBegin, idEnd, op.id);
        next = quote ? quote + 1 : idEnd;
    }
    return next;
}

bool suiteMoveMatches(const char* expected, const char* san, const char* longText, bool avoid) {
    // By substring: "Qxe5+" accepts the engine's "Qxe5", which has no check sign.
    bool found = strstr(expected, san) != nullptr || strstr(expected, longText) != nullptr;
    return found != avoid;
}

u32 suiteMoveMicros(float seconds) {
    if (!(seconds >= 0)) seconds = 5;  // also NaN
    const double micros = double(seconds * 1000000.0f);
    // A float-to-integer conversion out of range is undefined: saturate first.
    return micros >= 4294967295.0 ? 0xFFFFFFFFu : u32(micros);
}

int runTestSuite(ToolEngine& engine, int hashMb, const char* version, const char* fileName, float seconds,
                 Report& out) {
    engine.start(hashMb);
    engine.limits().timeMode = MoveTimeMode;
    engine.limits().moveTime = suiteMoveMicros(seconds);

    FILE* file = openSuiteFile(fileName, out);
    if (file == nullptr) {
        engine.release();
        return 0;
    }
    {
        engine.searcher().suiteMode = 1;
        out.line("Quorle version %s\n", version);
        out.line("Test suite : %s\n", fileName);
        u64 start = wallClockMicros();
        SuiteTotals totals;
        char line[SuiteLineSize];
        while (fgets(line, sizeof line, file)) {
            if (strlen(line) <= 1) continue;
            ++totals.lines;
            const char* scan = line;
            EpdOperation op;
            while ((scan = nextEpdOperation(scan, op)) != nullptr)
                testPosition(engine, op.position, op.expected, op.id, op.avoid, line, totals, out);
        }
        fclose(file);
        double elapsed = double(wallClockMicros() - start);
        out.elapsedLine("\nTime : ", elapsed);
        out.line("\nTotal nodes = %8llu, Speed %d", totals.nodes, ratePerSecond(totals.nodes, elapsed));
        // With no line read the average is shown as 0.
        unsigned average = totals.lines ? totals.depthSum / totals.lines : 0;
        out.line("\nDepth min = %u, max = %u, average = %u", totals.depthMin, totals.depthMax, average);
        out.line("\nScore = %d / %d", totals.solved, int(totals.lines));
        out.line("\nBad results : \n");
        for (const std::string& failed : totals.failures) out.text(failed.c_str());
        engine.searcher().suiteMode = 0;
    }
    engine.release();
    return 1;
}
