// Evaluation speed run: the static evaluation of every FEN line.
#include <cstdio>
#include <cstring>

#include "board/fen.h"
#include "frontend/application.h"
#include "frontend/output.h"
#include "frontend/engine.h"
#include "eval/evaluate.h"
#include "search/timecontrol.h"
#include "search/tt.h"
#include "tools/suites.h"
#include "frontend/game.h"

int runEvalSuite(Application& app, const char* fileName) {
    Engine& engine = *app.engine;
    FILE* file = openSuiteFile(fileName);
    if (!file) return 0;
    u64 start = wallClockMicros();
    unsigned long long lines = 0;
    char line[SuiteLineSize];
    while (fgets(line, sizeof line, file)) {
        if (strlen(line) <= 1) continue;
        blankControlCharacters(line);
        clearTable();
        if (readFen(engine.game, line)) printLine("%s ; eval %d", line, evaluate(engine.game.position, engine.game.strength));
        ++lines;
    }
    fclose(file);
    double elapsed = double(wallClockMicros() - start);
    printElapsedLine("\nTime : ", elapsed);
    printLine("Speed : %d eval/s", ratePerSecond(lines, elapsed));
    return 1;
}
