// Engine start-up, new game and release: the fields each one puts back.
#include "search/reset.h"

#include <cstring>

#include "board/attacks.h"
#include "board/fen.h"
#include "eval/evaluate.h"
#include "eval/pawns.h"
#include "search/engine.h"
#include "search/tt.h"
#include "search/gamerecord.h"

void initialise(Engine& engine, int hashSizeMb) {
    initAttackTables();
    initEvaluationTables();

    Position& pos = engine.position;
    std::memset(pos.history, 0, sizeof pos.history);
    std::memset(pos.keyStack, 0, sizeof pos.keyStack);
    pos.historyCount = 0;
    pos.ply = 0;

    // Negative sizes (from an unchecked command number) ask for the smallest table.
    engine.hashSizeMb = hashSizeMb;
    allocateTable(hashSizeMb > 0 ? u32(hashSizeMb) : 0u);

    releasePawnTable();
    allocatePawnTable();
}

void resetSearchState(Engine& engine) {
    engine.ponderMove = 0;
    engine.searchCount = 0;
    engine.bestMove = 0;
    engine.searching = 0;
    engine.pondering = 0;
    engine.limits.timeMode = MoveTimeMode;
    engine.limits.depthLimit = 8;
    engine.limits.maxDepth = 127;
    engine.pollInterval = 30000;
    engine.pollCounter = 0;
    engine.limits.movesToGo = 40;
    engine.limits.increment[Black] = 0;
    engine.limits.increment[White] = 0;
    engine.timeLimit = 7500;
    engine.limits.nodeLimit = 2000000;
    engine.limits.moveTime = 5000000;
    engine.startTime = 0;
    engine.bookPly = 0;
    engine.gameMoveCount = 0;

    clearTable();
    std::memset(engine.historyScores, 0, sizeof engine.historyScores);
    std::memset(engine.killers, 0, sizeof engine.killers);

    engine.limits.clockTime[Black] = 300000.0f;
    engine.limits.clockTime[White] = 300000.0f;
}

void newGame(Engine& engine) {
    setStartPosition(engine);
    resetSearchState(engine);
}

void releaseEngine(Engine& engine) {
    engine.pondering = 0;
    engine.ponderMove = 0;
    engine.ponderOption = 0;
    if (engine.searching) engine.stopCode = StopAbort;
    clearPosition(engine.position);
    releaseTable();
    releasePawnTable();
}
