// Evaluation speed run: the static evaluation of every FEN line.
#include <cstdio>
#include <cstring>

#include "board/fen.h"
#include "tools/report.h"
#include "eval/evaluate.h"
#include "search/timecontrol.h"
#include "search/tt.h"
#include "tools/suites.h"
#include "tools/toolengine.h"

int runEvalSuite(ToolEngine& engine, const char* fileName, Report& out) {
    FILE* file = openSuiteFile(fileName, out);
    if (!file) return 0;
    u64 start = wallClockMicros();
    unsigned long long lines = 0;
    char line[SuiteLineSize];
    while (fgets(line, sizeof line, file)) {
        if (strlen(line) <= 1) continue;
        blankControlCharacters(line);
        clearTable();
        if (engine.setPosition(line)) out.line("%s ; eval %d", line, evaluate(engine.position(), engine.strength()));
        ++lines;
    }
    fclose(file);
    double elapsed = double(wallClockMicros() - start);
    out.elapsedLine("\nTime : ", elapsed);
    out.line("Speed : %d eval/s", ratePerSecond(lines, elapsed));
    return 1;
}
