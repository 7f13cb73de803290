// The xboard (CECP) command interpreter.
//
// Searches run on the Engine's search thread; this interpreter runs on the
// protocol thread and hears of a search's end through searchFinished. Three
// rules keep the game consistent:
//  - the game's board is never changed under a running search (whose move is
//    played there when it ends): a command that would change it aborts the
//    search silently and waits in `deferred` until the search has been
//    collected;
//  - the hint move of a ponder search stands on the board while it runs and
//    is taken back whenever that search ends without becoming the real one;
//  - follow-up searches (the reply after a ponder miss, the ponder search
//    after a move) asked for while a finished search is acted on are queued
//    (`searchQueued`) and started once that is done.
#include "frontend/xboard.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <initializer_list>
#include <memory>

#include "board/bitboard.h"
#include "board/fen.h"
#include "board/legality.h"
#include "board/makemove.h"
#include "board/movegen.h"
#include "board/movetext.h"
#include "book/book.h"
#include "frontend/commandtext.h"
#include "frontend/debugcommands.h"
#include "frontend/output.h"
#include "frontend/resultclaim.h"
#include "frontend/textnumber.h"
#include "frontend/toolcommands.h"
#include "frontend/engine.h"
#include "search/reset.h"
#include "search/rootsearch.h"
#include "search/tt.h"
#include "eval/strength.h"
#include "search/timecontrol.h"
#include "frontend/game.h"

namespace {

constexpr int MaxMoveTextLength = 7;
constexpr i64 MaxU32 = 0xFFFFFFFFll;     // the 32-bit millisecond / microsecond fields
constexpr int MaxLevelWord = 63;

bool is(const char* text, const char* word) { return strcmp(text, word) == 0; }

// The number after the first blank of a command line.
i64 numberAfterBlank(const char* line) {
    const char* blank = strchr(line, ' ');
    return blank ? readNumber(blank + 1) : 0;
}

// Commands of the protocol that the interpreter takes on purpose without
// acting on them here: GUI information (name, rating, ics, computer), offers
// and results it does not answer, commands whose arguments it cannot use (an
// egtpath of another kind, a variant it does not play, a level line short of
// a field), and the words of commands handled above when their form did not
// match. Anything else it does not know is answered with an error.
bool ignoredOnPurpose(const char* line) {
    static const char* const words[] = {"random", "computer", "name",  "rating",  "ics",      "draw",
                                        "rejected", "accepted", "bk",  "protover", "variant", "egtpath",
                                        "time",   "otim",     "post",  "nopost",  "level",    "st",
                                        "sd",     "result",   "ping",  "hint",  "hard",    "easy",     "cores",
                                        "memory", "setboard", "."};
    // A result line as some GUIs send it, without "result".
    for (const char* score : {"1-0", "0-1", "1/2-1/2", "*"})
        if (startsWith(line, score) && (line[strlen(score)] == '\0' || line[strlen(score)] == ' ')) return true;
    const char* end = strchr(line, ' ');
    const size_t length = end ? size_t(end - line) : strlen(line);
    for (const char* word : words)
        if (strlen(word) == length && strncmp(line, word, length) == 0) return true;
    return false;
}

bool looksLikeMove(const char* line) {
    return line[0] >= 'a' && line[0] <= 'h' && line[1] >= '1' && line[1] <= '8' && line[2] >= 'a' &&
           line[2] <= 'h' && line[3] >= '1' && line[3] <= '8';
}


// A move text the GUI sent names the move expected: the same squares and the
// same promotion piece (any case), or castling written the same way.
bool sameMoveText(const char* sent, const char* expected) {
    if (strncmp(sent, expected, 4) != 0) return false;
    if (strcmp(sent, expected) == 0) return true;
    return strlen(sent) == 5 && strlen(expected) == 5 && tolower(sent[4]) == tolower(expected[4]);
}

}  // namespace

ProtocolHandler* createXboardProtocol(Engine& engine, Application& app) { return new XboardProtocol(engine, app); }

void XboardProtocol::attach() { attachListener(listener); }

bool XboardProtocol::ponderWanted() const { return engine->game.ponder && !app->quit; }

bool XboardProtocol::searchRunning() const {
    return state != XboardState::Idle && engine->busyWith() == EngineWork::Search;
}

int XboardProtocol::handleCommand(const char* line) {
    Engine& e = *engine;

    if (e.busyWith() == EngineWork::Task) {
        // perft, divide or perftd on the search thread: ? and quit end it
        // (nothing of its count is printed); anything else, ping included
        // (its pong follows what came before it), waits for it.
        if (is(line, "?")) {
            e.stop(StopAbort);
        } else if (is(line, "quit")) {
            e.stop(StopAbort);
            return 0;
        } else {
            keepForLater(line);  // every line but ? and quit waits for the tool
        }
        return 1;
    }

    if ((strlen(line) >= 4 && looksLikeMove(line)) || startsWith(line, "O-O")) {
        handleMove(line);
    } else if (startsWith(line, "usermove ")) {
        handleMove(line + 9);
    } else if (startsWith(line, "time ")) {
        engineClockMs = float(clampNumber(numberAfterBlank(line), 0, MaxU32 / 10) * 10);
        engineClockSet = true;
    } else if (startsWith(line, "otim ")) {
        opponentClockMs = float(clampNumber(numberAfterBlank(line), 0, MaxU32 / 10) * 10);
        opponentClockSet = true;
    } else if (is(line, ".")) {
    } else if (is(line, "go")) {
        if (!positionRefused) handleGo();
    } else if (is(line, "quit")) {
        e.game.ponder = 0;
        if (e.searching()) e.stop(StopAbort);
        return 0;
    } else if (is(line, "xboard")) {
        if (!searchRunning()) startUp();
    } else if (is(line, "undo")) {
        if (searchRunning()) deferAndAbort(line);
        else handleUndo(1);
    } else if (is(line, "remove")) {
        // Takes back a move pair; ignoring it would leave the board out of
        // step with the GUI.
        if (searchRunning()) deferAndAbort(line);
        else handleUndo(2);
    } else if (is(line, "force")) {
        forceMode = 1;
        if (searchRunning() && !analysisSearch()) {
            // No move may follow force: abort silently (a ponder search's hint
            // move is taken back at its end).
            e.stop(StopAbort);
            silentEnd = true;
        }
        forgetPonderExpectation();
    } else if (is(line, "random")) {
    } else if (is(line, "result") || startsWith(line, "result ") || is(line, "exit")) {
        // xboard names the result and its reason ("result 1-0 {...}"): the
        // game is over, and a ponder search's hint move must leave the board.
        if (searchRunning()) e.stop(StopAbort);
        leaveAnalysis();
    } else if (is(line, "analyze")) {
        if (!positionRefused) handleAnalyze();
    } else if (is(line, "setboard")) {
    } else if (is(line, "?")) {
        if (searchRunning() && !analysisSearch()) e.stop(ponderSearch() ? StopWhilePondering : StopRequested);
    } else if (is(line, "#")) {
    } else if (is(line, "new")) {
        handleNew();
    } else if (is(line, "computer")) {
    } else if (is(line, "easy")) {
        if (searchRunning() && !analysisSearch()) e.stop(ponderSearch() ? StopWhilePondering : StopRequested);
        options.set("Ponder", "false");
        hintMove = NoMove;
    } else if (is(line, "hard")) {
        options.set("Ponder", "true");
    } else if (is(line, "post")) {
        postThinking = 1;
    } else if (is(line, "nopost")) {
        postThinking = 0;
    } else if (startsWith(line, "accepted ")) {
    } else if (startsWith(line, "protover ")) {
        // The features are announced in reply to "xboard".
    } else if (startsWith(line, "egtpath syzygy ")) {
        // Held while a search runs; answered with a comment line. The 32-bit
        // program has no such option and ignores it.
        options.set("SyzygyPath", line + 15);
    } else if (startsWith(line, "cores ")) {
        options.set("Threads", line + 6);
        if (memoryMb > 0) sizeTableForMemory();
    } else if (startsWith(line, "memory ")) {
        memoryMb = clampNumber(numberAfterBlank(line), 0, MaxU32);
        sizeTableForMemory();
    } else if (startsWith(line, "option ")) {
        if (!options.setFromXboard(line + 7)) printLine("Error (unknown option): %s", line + 7);
    } else if (startsWith(line, "ping ")) {
        handlePing(line);
    } else if (is(line, "hint")) {
        handleHint();
    } else if (startsWith(line, "exclude ") || startsWith(line, "include ")) {
        handleRootSet(line);
    } else if (startsWith(line, "st ")) {
        e.game.limits.timeMode = MoveTimeMode;
        e.game.limits.moveTime = u32(clampNumber(numberAfterBlank(line), 0, MaxU32 / 1000000) * 1000000);
    } else if (startsWith(line, "sd ")) {
        e.game.limits.timeMode = DepthMode;
        e.game.limits.depthLimit = i32(clampNumber(numberAfterBlank(line), 1, MaxSearchDepth));
    } else if (startsWith(line, "level ")) {
        handleLevel(line + 6);
    } else if (startsWith(line, "variant ")) {
        // Only the variants the feature line names; the rules stay until the
        // next "new" or "variant normal". The board is untouched, so this
        // takes effect at once even under a search.
        const char* cursor = line + 8;
        char name[16];
        if (nextWord(cursor, name, sizeof name, true)) {
            if (is(name, "fischerandom")) setChess960(true);
            else if (is(name, "normal")) setChess960(false);
        }
    } else if (startsWith(line, "setboard ")) {
        if (searchRunning()) deferAndAbort(line);
        else handleSetboard(line + 9);
    } else if (startsWith(line, "printBoard")) {
        printBoard(e.game.position);
    } else if (startsWith(line, "eval")) {
        if (!searchRunning()) printEvaluation(e);
    } else if (startsWith(line, "printHashKey")) {
        printHashKey(e);
    } else if (startsWith(line, "printFEN")) {
        printFen(e);
    } else if (const ToolCommand* tool = findToolCommand(line); tool && tool->xboard && line[strlen(tool->word)] == ' ') {
        // perftd, perft, divide: they walk the game's board on the search
        // thread, never under a search.
        if (!e.searching()) {
            std::string command = line;
            e.startTask([&e, tool, command](const std::atomic<int>& stop) {
                tool->run(e, command.c_str(), writeToStandardOutput, &stop);
            });
        }
    } else if (!ignoredOnPurpose(line)) {
        printLine("Error (unknown command): %s", line);
    }
    return app->quit ? 0 : 1;
}

void XboardProtocol::endOfInput() {
    Engine& e = *engine;
    // A search for the engine's own move finishes under its limits and plays
    // its move; pondering and analysis would only end on a command, and give
    // no move: they end at once, as after quit.
    if (e.busyWith() == EngineWork::Task) {
        waiting.clear();
        return;  // runs to its end, as on a terminal
    }
    if (searchRunning() && state != XboardState::Thinking) {
        e.stop(StopAbort);
        silentEnd = true;
    }
}

void XboardProtocol::startUp() {
    Engine& e = *engine;
    initialise(e, app->hashSizeMb);
    newGame(e);
    setSearchThreads(e, app->threads);
    e.game.moveOverheadMs = app->moveOverheadMs;
    setChess960(false);
    resetGameState();
    if (app->useBook == 1 && !loadBook(e.game, app->bookFile)) app->useBook = 0;
    // Clamped to 1000..2600 as an unsigned number: a negative setting is the
    // strongest level.
    if (app->useStrength) e.game.strength = strengthAt(app->strengthElo);
    // The strength options start from quorle.ini's setting, so that setting
    // one of them from the GUI keeps the other.
    options.limitStrength = app->useStrength != 0;
    if (const OptionDef* elo = findOption("UCI_Elo")) options.requestedElo = i32(spinValue(*elo, app->strengthElo));
    forceMode = 0;
    const char* architecture = app->architecture[0] ? app->architecture : ArchitectureText;
#ifdef QUORLE_NO_SYZYGY
    const char* egt = "";
#else
    const char* egt = "egt=\"syzygy\" ";
#endif
    // done=1 comes last: the GUI waits for it before it goes on.
    printLine(
        "feature setboard=1 myname=\"Quorle %s %s\" analyze=1 ping=1 draw=0 sigint=0 "
        "variants=\"normal,fischerandom\" smp=1 %smemory=1 exclude=1",
        VersionText, architecture, egt);
    options.printXboardList();
    printLine("feature done=1 colors=0");
}

void XboardProtocol::sizeTableForMemory() {
    // Megabytes the program needs besides the table: a fixed part (code,
    // stacks, the game and the root search's state) and, per search thread,
    // its pawn table (2 MiB) and search state.
    constexpr i64 FixedMb = 6, PerThreadMb = 3;
    const i64 leftMb = memoryMb - FixedMb - PerThreadMb * engine->game.threads;
    // The table's sizes are powers of two: the largest that fits.
    i64 tableMb = 1;
    while (tableMb * 2 <= leftMb && tableMb * 2 <= MaxHashMegabytes) tableMb *= 2;
    char text[24];
    snprintf(text, sizeof text, "%lld", static_cast<long long>(tableMb));
    options.set("Hash", text);
}

void XboardProtocol::resetGameState() {
    Engine& e = *engine;
    movesLeft = 40;
    movesPerControl = 40;
    moveCount = 0;
    firstGoDone = 0;
    e.game.limits.movesToGo = 40;
    engineClockSet = false;
    opponentClockSet = false;
    state = XboardState::Idle;
    timeModeBeforeAnalysis = e.game.limits.timeMode;
    deferred.clear();
    forgetPonderExpectation();
}

void XboardProtocol::setChess960(bool on) {
    // xboard's Chess960 convention: castling is O-O / O-O-O both ways; a king
    // text naming its own castling rook is read as castling too, and a king
    // step is never rewritten into castling.
    engine->game.chess960 = on ? 1 : 0;
    engine->game.castleAsText = on ? 1 : 0;
}

void XboardProtocol::forgetPonderExpectation() {
    hintMove = NoMove;
}

void XboardProtocol::applyClocks() {
    Engine& e = *engine;
    int side = e.game.position.sideToMove;
    if (engineClockSet) e.game.limits.clockTime[side] = engineClockMs;
    if (opponentClockSet) e.game.limits.clockTime[side ^ 1] = opponentClockMs;
}

void XboardProtocol::deferAndAbort(const char* line) {
    if (deferred.size() < size_t(DeferredCapacity)) deferred.emplace_back(line);
    engine->stop(StopAbort);
    silentEnd = true;
}

void XboardProtocol::startSearch(XboardState next) {
    state = next;
    searchQueued = true;
    if (!inSearchLoop && !engine->searching()) launchQueued();
}

void XboardProtocol::launchQueued() {
    Engine& e = *engine;
    if (!searchQueued || app->quit || e.searching()) {
        if (app->quit) searchQueued = false;
        return;
    }
    searchQueued = false;
    // The root moves exclude and include left for this position (a ponder
    // search's root is the position after the expected move: all moves).
    e.game.limits.rootMoveCount = 0;
    if (rootRestricted && rootSetKey == e.game.position.hashKey && !ponderSearch()) {
        if (rootSetCount == 0) {
            // Every move excluded: the engine has no move to search or play.
            if (state != XboardState::Analysing) state = XboardState::Idle;
            return;
        }
        e.game.limits.rootMoveCount = rootSetCount;
        std::copy(rootSet, rootSet + rootSetCount, e.game.limits.rootMoves);
    }
    if (state == XboardState::Analysing) e.game.limits.timeMode = InfiniteMode;
    else applyClocks();
    silentEnd = false;
    listener.castle = castleTextOf(e.game);
    char expected[8] = "";
    if (state == XboardState::Pondering && hintMove != NoMove) moveToCoordinate(hintMove, listener.castle, expected);
    listener.searchStarting(expected);
    ponderHitSearch = false;
    e.start(e.game, state == XboardState::Pondering);
}

void XboardProtocol::searchFinished() {
    Engine& e = *engine;
    if (e.busyWith() == EngineWork::Task) {
        e.wait();
        replayWaiting();
        return;
    }

    const SearchResult result = e.wait();
    options.applyPendingOptions();
    inSearchLoop = true;
    // The game move the search played: its expected reply is the hint for
    // the position after it.
    if (result.played) {
        answerKey = e.game.position.hashKey;
        answerPonder = result.ponder;
    }
    // After a ponder hit the GUI gets the search's last line for this move,
    // with the move played: one from before the hit showed the expected move
    // as not yet played.
    if (ponderHitSearch && result.played && !silentEnd && postThinking.load(std::memory_order_relaxed))
        listener.repeatLastLineAfterHit(result);
    ponderHitSearch = false;
    if (!result.noLegalMove) searchEnded(result);
    if (result.noLegalMove && ponderSearch()) takeBackHintMove();
    // Pings that came while the engine was on move are answered once it has
    // moved (or given up the search); a reply search just queued after a
    // ponder miss keeps them until its own move.
    if (!(searchQueued && state == XboardState::Thinking)) {
        for (const int n : pendingPongs) printLine("pong %d", n);
        pendingPongs.clear();
    }
    if (!searchQueued) {
        // Nothing follows: the state falls back to the mode it stands for.
        if (state == XboardState::LeavingAnalysis) e.game.limits.timeMode = timeModeBeforeAnalysis;
        if (state != XboardState::Analysing) state = XboardState::Idle;
    }
    // Commands that waited for the search, oldest first. Here they only
    // queue a search, which starts once they are done.
    while (!deferred.empty() && !app->quit) {
        const std::string line = deferred.front();
        deferred.pop_front();
        if (handleCommand(line.c_str()) == 0) app->quit = true;
    }
    inSearchLoop = false;
    if (app->quit) searchQueued = false;
    launchQueued();
    // No search for a move followed after all (every root move excluded, or
    // quit): nothing is left to wait for.
    if (!e.searching()) {
        for (const int n : pendingPongs) printLine("pong %d", n);
        pendingPongs.clear();
    }
}

void XboardProtocol::takeBackHintMove() {
    Engine& e = *engine;
    if (!ponderSearch()) return;
    if (e.game.gameMoveCount > 0) takeBackGameMove(e.game);
    state = XboardState::Idle;
}

void XboardProtocol::handleGo() {
    Engine& e = *engine;
    if (searchRunning()) {
        // Already thinking or analysing: nothing to do. A ponder search is
        // given up for a search on the real position.
        if (ponderSearch()) deferAndAbort("go");
        return;
    }
    if (state == XboardState::Analysing) leaveAnalysis();
    if (!firstGoDone) {
        firstGoDone = 1;
        if (movesLeft != 0) {
            i32 left = movesLeft - moveCount / 2;
            i32 perControl = movesPerControl;
            // Past the first control the count starts again from the next one.
            if (left <= 0 && perControl > 0) left = ((left - 1) % perControl + perControl) % perControl + 1;
            movesLeft = left;
            e.game.limits.movesToGo = left;
        }
    }
    forceMode = 0;
    // Asked to move in a finished game: the claim instead of a search.
    if (claimFinishedGame(e.game.position)) return;
    startSearch(XboardState::Thinking);
}

void XboardProtocol::handleMove(const char* line) {
    Engine& e = *engine;
    // No move is legal in a position that setboard refused, until the next
    // new, edit or setboard.
    if (strlen(line) > MaxMoveTextLength || positionRefused) {
        printLine("Illegal move: %s", line);
        return;
    }
    // Only a ponder search waits for the opponent's move.
    const bool ponderExpected = ponderWanted() && ponderSearch() && hintMove != NoMove;

    if (searchRunning() && !ponderExpected) {
        // A move while the engine thinks on its own move or analyses: stop
        // that search without a move and play this one once it has unwound.
        deferAndAbort(line);
        return;
    }
    ++moveCount;

    if (ponderExpected && !forceMode) {
        // The ponder search is running (it alone expects a move).
        char expected[8];
        moveToCoordinate(hintMove, castleTextOf(e.game), expected);
        // An under-promotion to another piece than the expected one is a
        // miss: the game's move must be the one the GUI played.
        if (sameMoveText(line, expected)) {
            // The ponder search goes on as the real search; its hint move is
            // now the game move.
            state = XboardState::Thinking;
            e.game.limits.movesToGo = movesLeft;
            listener.ponderHit();
            ponderHitSearch = true;
            e.ponderhit();
        } else {
            snprintf(pendingMove, sizeof pendingMove, "%s", line);
            state = XboardState::PonderMissed;
            listener.silence();
            e.stop(StopWhilePondering);
        }
        return;
    }

    if (!playMoveText(e.game, line)) {
        --moveCount;
        printLine("Illegal move: %s", line);
        return;
    }
    rootRestricted = false;
    if (state == XboardState::Analysing) {
        startSearch(XboardState::Analysing);
        return;
    }
    if (forceMode) return;
    // The opponent's move ended the game: the claim instead of a search.
    if (claimFinishedGame(e.game.position)) return;
    e.game.limits.movesToGo = movesLeft;
    startSearch(XboardState::Thinking);
}

void XboardProtocol::handleLevel(const char* args) {
    Engine& e = *engine;
    char movesWord[32], baseWord[MaxLevelWord + 1], incrementWord[32];
    const char* cursor = args;
    // Words separated by blanks or tabs.
    if (!nextWord(cursor, movesWord, sizeof movesWord, true) || !nextWord(cursor, baseWord, sizeof baseWord, true) ||
        !nextWord(cursor, incrementWord, sizeof incrementWord, true))
        return;  // a level line needs all three fields
    i32 moves = i32(clampNumber(readNumber(movesWord), 0, 100000));
    i64 minutes, seconds = 0;
    if (const char* colon = strchr(baseWord, ':')) {
        minutes = readNumber(baseWord);
        seconds = readNumber(colon + 1);
    } else {
        minutes = readNumber(baseWord);
    }
    minutes = clampNumber(minutes, 0, 1000000);
    seconds = clampNumber(seconds, 0, 1000000);
    float baseMs = float((minutes * 60 + seconds) * 1000);
    double increment = strtod(incrementWord, nullptr);
    if (!(increment >= 0)) increment = 0;
    if (increment > 1000000) increment = 1000000;

    movesLeft = moves;
    movesPerControl = moves;
    e.game.limits.movesToGo = moves;
    e.game.limits.clockTime[e.game.position.sideToMove] = baseMs;
    // Both sides start the control with the base time.
    engineClockMs = opponentClockMs = baseMs;
    engineClockSet = opponentClockSet = true;
    e.game.limits.timeMode = ClockMode;
    e.game.limits.increment[Black] = e.game.limits.increment[White] = i32(increment * 1000);
}

void XboardProtocol::handleUndo(int count) {
    Engine& e = *engine;
    for (int i = 0; i < count && e.game.gameMoveCount > 0; ++i) takeBackGameMove(e.game);
    rootRestricted = false;
    forgetPonderExpectation();
    if (state == XboardState::Analysing) startSearch(XboardState::Analysing);
}

void XboardProtocol::handleRootSet(const char* line) {
    Engine& e = *engine;
    if (searchRunning()) {
        // An analysis restarts with the new set once it has unwound; other
        // searches are not on the position the set is for.
        if (state == XboardState::Analysing) deferAndAbort(line);
        return;
    }
    if (positionRefused) return;
    const bool exclude = line[0] == 'e';
    const char* move = line + 8;
    // A set made for another position no longer holds.
    if (rootSetKey != e.game.position.hashKey) rootRestricted = false;
    if (strcmp(move, "all") == 0) {
        rootRestricted = exclude;
        rootSetCount = 0;
    } else {
        const Move m = legalMoveOfText(e.game, move);
        if (m == NoMove) return;
        if (!rootRestricted) {
            // From every move: list the legal ones.
            rootRestricted = true;
            rootSetCount = 0;
            Position& pos = e.game.position;
            MoveList list;
            const int n = generateMoves(pos, list.entries, sideToMoveInCheck(pos));
            makeRoomForGameMove(e.game);
            for (int i = 0; i < n && rootSetCount < MaxRootMoves; ++i) {
                const Move candidate = list.entries[i].move;
                makeMove(pos, candidate);
                if (!moverLeftInCheck(pos)) rootSet[rootSetCount++] = candidate;
                unmakeMove(pos, candidate);
            }
        }
        int at = 0;
        while (at < rootSetCount && rootSet[at] != m) ++at;
        if (exclude && at < rootSetCount) rootSet[at] = rootSet[--rootSetCount];
        if (!exclude && at == rootSetCount && rootSetCount < MaxRootMoves) rootSet[rootSetCount++] = m;
    }
    rootSetKey = e.game.position.hashKey;
    if (state == XboardState::Analysing) startSearch(XboardState::Analysing);
}

void XboardProtocol::handlePing(const char* line) {
    const int n = int(clampNumber(numberAfterBlank(line), -2147483647, 2147483647));
    // Every command before the ping must have been carried out: commands
    // waiting for a search to unwind go first, and a search for the engine's
    // own move (or one being stopped to apply a command) first delivers its
    // move. Pondering and analysis answer at once.
    if (!inSearchLoop && !deferred.empty() && deferred.size() < size_t(DeferredCapacity)) {
        deferred.emplace_back(line);
    } else if ((searchRunning() || searchQueued) && state != XboardState::Pondering &&
               state != XboardState::Analysing && pendingPongs.size() < PendingPongCapacity) {
        pendingPongs.push_back(n);
    } else {
        printLine("pong %d", n);
    }
}

void XboardProtocol::handleHint() {
    Engine& e = *engine;
    if (positionRefused) return;  // the board is not the GUI's: nothing to suggest
    Move hint = NoMove;
    if (ponderSearch()) {
        // The expected move stands on the board while the ponder search runs.
        hint = hintMove;
    } else if (!e.searching()) {
        // The reply the engine's last move expects, else the table's move.
        if (answerPonder != NoMove && answerKey == e.game.position.hashKey) {
            hint = answerPonder;
        } else {
            HashEntry copy;
            if (probeTable(e.game.position.hashKey, copy) != nullptr) hint = Move(copy.move);
        }
        // A table move may come from another position with the same key.
        char text[8];
        if (hint != NoMove) moveToCoordinate(hint, castleTextOf(e.game), text);
        if (hint != NoMove && legalMoveOfText(e.game, text) != hint) hint = NoMove;
    }
    if (hint == NoMove) return;  // nothing to suggest: the text lets the engine stay silent
    char text[8];
    moveToCoordinate(hint, castleTextOf(e.game), text);
    printLine("Hint: %s", text);
}

void XboardProtocol::handleSetboard(const char* fen) {
    Engine& e = *engine;
    forgetPonderExpectation();
    rootRestricted = false;
    // Checked on a scratch board first: the game's board is only ever set to
    // a position with one king of each colour (readFen takes a board without
    // kings, which no search or move generator can work on).
    auto scratch = std::make_unique<Position>();
    const bool standard = e.game.chess960 == 0;
    positionRefused = !readFen(*scratch, fen, standard) || popCount(scratch->pieces[White][King]) != 1 ||
                      popCount(scratch->pieces[Black][King]) != 1;
    if (positionRefused) {
        printLine("tellusererror Illegal position");
        return;
    }
    readFen(e.game, fen, standard);
    if (state == XboardState::Analysing) startSearch(XboardState::Analysing);
}

void XboardProtocol::handleNew() {
    Engine& e = *engine;
    positionRefused = false;
    rootRestricted = false;
    // A GUI names the variant after "new"; without it the game is standard chess.
    setChess960(false);
    e.game.ponder = 0;
    hintMove = NoMove;
    if (searchRunning()) {
        e.stop(StopAbort);
        state = XboardState::NewGamePending;
        deferred.clear();
        silentEnd = false;
    } else {
        newGame(e);
        resetGameState();
    }
    forceMode = 0;
}

void XboardProtocol::handleAnalyze() {
    Engine& e = *engine;
    if (searchRunning()) {
        if (!analysisSearch()) deferAndAbort("analyze");
        return;
    }
    if (state != XboardState::Analysing) timeModeBeforeAnalysis = e.game.limits.timeMode;
    forgetPonderExpectation();
    e.game.limits.timeMode = InfiniteMode;
    startSearch(XboardState::Analysing);
}

void XboardProtocol::leaveAnalysis() {
    if (state != XboardState::Analysing) return;
    // A running analysis restores the limits once it has unwound.
    if (searchRunning()) {
        state = XboardState::LeavingAnalysis;
    } else {
        state = XboardState::Idle;
        engine->game.limits.timeMode = timeModeBeforeAnalysis;
    }
}

void XboardProtocol::searchEnded(const SearchResult& result) {
    XboardProtocol& xb = *this;
    Engine& e = *engine;
    const int stopCode = result.stopCode;

    if (xb.silentEnd) {
        // The interpreter stopped this search to apply a command first.
        xb.takeBackHintMove();
        return;
    }

    if (stopCode == StopAbort) {
        if (xb.state == XboardState::NewGamePending) {
            newGame(e);
            xb.resetGameState();
            return;
        }
        // An aborted search ends quietly: its best move was not played, and
        // a ponder search's hint move must leave the board.
        xb.takeBackHintMove();
        return;
    }

    // An analysis only shows its lines; it never moves.
    if (xb.analysisSearch()) return;

    if (stopCode == StopWhilePondering) {
        // The search has taken the hint move back.
        const bool missed = xb.state == XboardState::PonderMissed;
        xb.state = XboardState::Idle;
        // The opponent played another move than the expected one: answer it.
        if (!missed) return;
        if (!playMoveText(e.game, xb.pendingMove)) {
            --xb.moveCount;
            printLine("Illegal move: %s", xb.pendingMove);
        } else if (xb.ponderWanted() && !xb.forceMode) {
            if (claimFinishedGame(e.game.position)) return;
            e.game.limits.movesToGo = xb.movesLeft;
            xb.startSearch(XboardState::Thinking);
        }
        return;
    }

    if (e.searcher.suiteMode) return;
    // A search that played nothing has nothing to announce.
    if (!result.played) return;

    char text[8];
    moveToCoordinate(result.best, castleTextOf(e.game), text);
    // The move has been played: a draw it makes is offered before it is
    // announced, a game it ends is claimed after it.
    const GameEnd end = offerDrawBeforeMove(e.game.position);
    xb.hintMove = xb.ponderWanted() && end == GameEnd::None ? result.ponder : NoMove;
    // Every move played counts toward the time control: book moves and
    // searches that ended on their own included.
    if (xb.movesPerControl != 0) {
        if (--xb.movesLeft <= 0) xb.movesLeft = xb.movesPerControl;
    }
    printLine("move %s", text);
    if (printResultClaim(end)) return;

    if (!xb.ponderWanted()) return;
    if (xb.hintMove == NoMove) return;
    char hint[8];
    moveToCoordinate(xb.hintMove, castleTextOf(e.game), hint);
    printLine("Hint: %s", hint);
    if (playMoveText(e.game, hint)) {
        // A reply that would end the game is not pondered on: played, it is
        // answered with the claim.
        if (gameEndOf(e.game.position) != GameEnd::None) {
            takeBackGameMove(e.game);
            return;
        }
        e.game.limits.movesToGo = xb.movesLeft;
        xb.startSearch(XboardState::Pondering);
    }
}
