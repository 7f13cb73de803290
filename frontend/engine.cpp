// Engine start-up, new game and release, and one search of the game.
#include "frontend/engine.h"

#include <cstdio>
#include <cstring>

#include "board/fen.h"
#include "eval/pawns.h"
#include "search/reset.h"
#include "search/tt.h"

void initialise(Engine& engine, int hashSizeMb) {
    initialiseTables();

    Position& pos = engine.game.position;
    std::memset(pos.history, 0, sizeof pos.history);
    std::memset(pos.keyStack, 0, sizeof pos.keyStack);
    pos.historyCount = 0;
    pos.ply = 0;

    // Negative sizes (from an unchecked command number) ask for the smallest table.
    engine.game.hashSizeMb = hashSizeMb;
    allocateTable(hashSizeMb > 0 ? u32(hashSizeMb) : 0u);

    releasePawnTable();
    allocatePawnTable();
}

void resetSearchState(Engine& engine) {
    resetSearcher(engine.searcher);

    SearchLimits& limits = engine.game.limits;
    limits.timeMode = MoveTimeMode;
    limits.depthLimit = 8;
    limits.maxDepth = 127;
    limits.movesToGo = 40;
    limits.increment[Black] = 0;
    limits.increment[White] = 0;
    limits.nodeLimit = 2000000;
    limits.moveTime = 5000000;
    limits.clockTime[Black] = 300000.0f;
    limits.clockTime[White] = 300000.0f;
    engine.game.bookPly = 0;
    engine.game.gameMoveCount = 0;

    clearTable();
}

void newGame(Engine& engine) {
    setStartPosition(engine.game);
    resetSearchState(engine);
}

void releaseEngine(Engine& engine) {
    Searcher& searcher = engine.searcher;
    searcher.pondering = 0;
    searcher.ponderMove = 0;
    engine.game.ponder = 0;
    if (searcher.searching) searcher.stopCode = StopAbort;
    clearPosition(engine.game.position);
    releaseTable();
    releasePawnTable();
}

namespace {

// Brings the helpers to the thread setting. Threads that cannot be started
// are given up: the setting becomes what runs, said in one notice.
void startHelpers(Engine& engine) {
    const int wanted = engine.game.threads - 1;
    const int started = engine.helpers.resize(wanted);
    if (started >= wanted) return;
    engine.game.threads = started + 1;
    char text[96];
    snprintf(text, sizeof text, "only %d of %d search threads could be started", started + 1, wanted + 1);
    engine.searcher.listener->onNotice(text);
}

}  // namespace

void setSearchThreads(Engine& engine, int threads) {
    if (threads < 1) threads = 1;
    if (threads > MaxSearchThreads) threads = MaxSearchThreads;
    engine.game.threads = threads;
    if (!engine.searcher.searching) startHelpers(engine);
}

SearchResult rootSearch(Engine& engine) {
    Game& game = engine.game;
    Searcher& searcher = engine.searcher;
    if (engine.helpers.count() != game.threads - 1) startHelpers(engine);
    searcher.helpers = engine.helpers.count() > 0 ? &engine.helpers : nullptr;
    searcher.limits = game.limits;
    searcher.strength = game.strength;
    SearchResult result = rootSearch(searcher, game.position, bookInReach(game));
    if (result.takeBackPonderMove && game.bookPly > 0) takeBackGameMove(game);
    if (result.play) {
        playEngineMove(game, result.best);
        result.played = true;
    }
    return result;
}
