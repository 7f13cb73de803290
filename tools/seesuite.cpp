// Move generation speed run over the "bm" positions of an EPD file.
#include <cstdio>
#include <cstring>

#include "board/fen.h"
#include "board/legality.h"
#include "board/movegen.h"
#include "board/movetext.h"
#include "tools/report.h"
#include "search/timecontrol.h"
#include "search/tt.h"
#include "tools/liststack.h"
#include "tools/suites.h"
#include "tools/toolengine.h"

int runSeeSuite(ToolEngine& engine, const char* fileName, Report& out) {
    FILE* file = openSuiteFile(fileName, out);
    if (!file) return 0;
    PerftState lists = {};
    freshListStack(lists);
    MoveEntry* list = lists.listStack[0].entries;
    u64 start = wallClockMicros();
    unsigned long long lines = 0;
    char line[SuiteLineSize], position[SuiteLineSize], text[16];
    while (fgets(line, sizeof line, file)) {
        if (strlen(line) <= 1) continue;
        for (const char* p = line; *p; ++p) {
            if (p[0] != 'b' || p[1] != 'm') continue;
            copyRange(line, p, position);
            clearTable();
            if (!engine.setPosition(position)) continue;
            int count = generateMoves(engine.position(), list, sideToMoveInCheck(engine.position()));
            for (int i = 0; i < count; ++i) moveToLongText(list[i].move, text);
        }
        ++lines;
    }
    fclose(file);
    double elapsed = double(wallClockMicros() - start);
    out.elapsedLine("Time = ", elapsed);
    out.line("Speed : %d SEE/s", ratePerSecond(lines, elapsed));
    releaseListStack(lists);
    return 1;
}
