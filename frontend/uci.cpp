#include "frontend/uci.h"

#include <cstdio>
#include <cstring>

#include "board/fen.h"
#include "board/movetext.h"
#include "book/bookfile.h"
#include "frontend/application.h"
#include "frontend/commandtext.h"
#include "frontend/config.h"
#include "frontend/debugcommands.h"
#include "frontend/output.h"
#include "frontend/textnumber.h"
#include "frontend/toolcommands.h"
#include "frontend/uciprotocol.h"
#include "frontend/engine.h"
#include "search/reset.h"
#include "search/rootsearch.h"
#include "search/timecontrol.h"
#include "search/tt.h"
#include "frontend/game.h"

namespace {

constexpr int MaxValueLength = 255;     // longest go value or FEN text taken from a command
constexpr u64 MaxMicros = 0xFFFFFFFFull;  // the 32-bit microsecond time fields

}  // namespace

ProtocolHandler* createUciProtocol(Engine& engine, Application& app) { return new UciProtocol(engine, app); }

void UciProtocol::attach() { attachListener(listener); }

void UciProtocol::answer(const char* line) {
    if (state == UciState::Pondering || state == UciState::Analysing) {
        // UCI: after go infinite or go ponder the GUI gets its bestmove only
        // after it has sent stop or ponderhit, even when the search is over.
        snprintf(heldLine, sizeof heldLine, "%s", line);
        state = UciState::AnswerHeld;
        return;
    }
    state = UciState::Idle;
    printLine("%s", line);
}

bool UciProtocol::ponderSearchRunning() const { return state == UciState::Pondering && engine->game.ponder; }

void UciProtocol::releaseHeld() {
    const bool held = state == UciState::AnswerHeld;
    state = UciState::Idle;
    if (held) printLine("%s", heldLine);
}

int UciProtocol::handleCommand(const char* line) {
    Engine& e = *engine;

    if (e.busyWith() == EngineWork::Task) {
        // perft, divide, perftd or bench on the search thread: isready is
        // answered, stop and quit end it (nothing of its count is printed);
        // anything else waits for it.
        if (strcmp(line, "isready") == 0 && waiting.empty()) {
            printLine("readyok");
        } else if (strcmp(line, "stop") == 0) {
            e.stop(StopAbort);
        } else if (strcmp(line, "quit") == 0) {
            e.stop(StopAbort);
            return 0;
        } else {
            keepForLater(line);
        }
        return 1;
    }

    const bool running = e.searching();

    if (startsWith(line, "go ") || strcmp(line, "go") == 0) {
        if (!running) go(line[2] == '\0' ? "" : line + 3);
    } else if (strcmp(line, "isready") == 0) {
        printLine("readyok");
    } else if (startsWith(line, "position ")) {
        // The search is stopped as by stop, and answers, before the
        // position changes under the game it plays in.
        if (running) stopAndCollect();
        position(line + 9);
    } else if (strcmp(line, "ponderhit") == 0) {
        if (running) {
            if (state == UciState::Pondering)
                state = e.game.limits.timeMode == InfiniteMode ? UciState::Analysing : UciState::Thinking;
            e.ponderhit();
        } else {
            releaseHeld();
        }
    } else if (strcmp(line, "quit") == 0) {
        if (running) {
            state = UciState::Thinking;
            e.stop(StopAbort);
        } else {
            releaseHeld();
        }
        return 0;
    } else if (strcmp(line, "uci") == 0) {
        if (!running) identify();
    } else if (strcmp(line, "ucinewgame") == 0) {
        if (running) {
            state = UciState::NewGamePending;
            e.stop(StopAbort);
        } else {
            releaseHeld();
            newGameNow();
        }
    } else if (strcmp(line, "stop") == 0) {
        if (running) {
            e.stop(ponderSearchRunning() ? StopWhilePondering : StopRequested);
            state = UciState::Thinking;
        } else {
            releaseHeld();
        }
    } else if (const ToolCommand* tool = findToolCommand(line)) {
        // perftd, perft, divide, bench: on the search thread, like a search.
        if (!running) {
            std::string command = line;
            e.startTask([&e, tool, command](const std::atomic<int>& stop) {
                tool->run(e, command.c_str(), writeToStandardOutput, &stop);
            });
        }
    } else if (startsWith(line, "debug ")) {
        // accepted, no effect
    } else if (startsWith(line, "setoption ")) {
        options.setFromUci(line + 10);
    } else if (startsWith(line, "printBoard")) {
        if (!running) printBoard(e.game.position);
    } else if (startsWith(line, "eval")) {
        if (!running) printEvaluation(e);
    } else if (startsWith(line, "printHashKey")) {
        if (!running) printHashKey(e);
    } else if (startsWith(line, "printFEN")) {
        if (!running) printFen(e);
    }
    return 1;
}

void UciProtocol::stopAndCollect() {
    Engine& e = *engine;
    if (!e.searching()) return;
    if (!e.stopping()) {
        e.stop(ponderSearchRunning() ? StopWhilePondering : StopRequested);
        state = UciState::Thinking;
    }
    searchFinished();
}

void UciProtocol::searchFinished() {
    Engine& e = *engine;
    const bool task = e.busyWith() == EngineWork::Task;
    const SearchResult result = e.wait();
    if (!task) answerSearch(result);
    // Options set during the search take effect now, after its answer.
    options.applyPendingOptions();
    replayWaiting();
}

void UciProtocol::endOfInput() {
    Engine& e = *engine;
    // go infinite and go ponder wait for a stop that can no longer come: stop
    // them now, with their answer. Other searches keep their own limits.
    if (e.busyWith() == EngineWork::Task) {
        waiting.clear();
        return;  // runs to its end, as on a terminal
    }
    if (e.searching() && (e.game.limits.timeMode == InfiniteMode || state == UciState::Pondering ||
                          state == UciState::Analysing))
        handleCommand("stop");
    else if (!e.searching())
        releaseHeld();
}

void UciProtocol::identify() {
    printLine("id name Quorle %s %s", VersionText, app->architecture);
    printLine("id author Ostravel");
    options.printUciList();
    // quorle.ini's Hash, Book and BookFile do not apply to UCI: the GUI sets them.
    initialise(*engine, DefaultHashMegabytes);
    newGame(*engine);
    app->useBook = 0;
    storeBookFileName(*app, DefaultBookFileName);
    printLine("uciok");
}

void UciProtocol::newGameNow() { newGame(*engine); }

GoRequest readGoLimits(SearchLimits& limits, const char* args) {
    GoRequest request;
    limits.movesToGo = 0;
    const char* cursor = args;
    char word[MaxValueLength + 1];
    char value[MaxValueLength + 1];
    bool mateNamed = false;
    bool limitNamed = false;  // a time, depth, node or infinite limit beside mate
    while (nextWord(cursor, word, sizeof word, false)) {  // blank-separated words
        if (startsWith(word, "ponder")) {
            request.ponder = true;
            continue;
        }
        if (strcmp(word, "infinite") == 0) {
            limits.timeMode = InfiniteMode;
            limitNamed = true;
            continue;
        }
        const bool keyword = strcmp(word, "wtime") == 0 || strcmp(word, "btime") == 0 || strcmp(word, "winc") == 0 ||
                             strcmp(word, "binc") == 0 || strcmp(word, "movetime") == 0 ||
                             strcmp(word, "movestogo") == 0 || strcmp(word, "depth") == 0 ||
                             strcmp(word, "nodes") == 0 || strcmp(word, "mate") == 0;
        if (!keyword) continue;  // searchmoves and its moves, ...
        if (!nextWord(cursor, value, sizeof value, false)) break;
        i64 n = readNumber(value);
        if (strcmp(word, "mate") != 0) limitNamed = true;
        if (word[0] == 'w' || word[0] == 'b') {
            int colour = word[0] == 'w' ? White : Black;
            if (strcmp(word + 1, "time") == 0) {
                // A GUI may send a negative remaining time when the clock has run out.
                limits.clockTime[colour] = float(clampNumber(n, 0, i64(MaxMicros)));
                limits.timeMode = ClockMode;
            } else {
                limits.increment[colour] = i32(clampNumber(n, 0, 0x7FFFFFFF));
            }
        } else if (strcmp(word, "movetime") == 0) {
            limits.timeMode = MoveTimeMode;
            limits.moveTime = u32(clampNumber(n, 0, i64(MaxMicros / 1000)) * 1000);
        } else if (strcmp(word, "movestogo") == 0) {
            limits.movesToGo = i32(clampNumber(n, 0, 0x7FFFFFFF));
            limits.timeMode = ClockMode;
        } else if (strcmp(word, "mate") == 0) {
            limits.mateMoves = i32(clampNumber(n, 1, (MaxSearchDepth + 1) / 2));
            mateNamed = true;
        } else if (strcmp(word, "depth") == 0) {
            limits.timeMode = DepthMode;
            // Depth 0 would end the search without any move to answer with.
            limits.depthLimit = i32(clampNumber(n, 1, MaxSearchDepth));
        } else {
            limits.timeMode = NodeMode;
            limits.nodeLimit = n < 1 ? 1 : u64(n);
        }
    }
    if (mateNamed && !limitNamed) {
        // go mate alone: searched until the mate is found or no deeper
        // iteration is possible.
        limits.timeMode = DepthMode;
        limits.depthLimit = MaxSearchDepth;
    }
    request.infinite = limits.timeMode == InfiniteMode;
    return request;
}

namespace {

bool isGoKeyword(const char* word) {
    static const char* const keywords[] = {"searchmoves", "ponder", "wtime", "btime", "winc", "binc", "movestogo",
                                           "depth", "nodes", "mate", "movetime", "infinite"};
    for (const char* keyword : keywords)
        if (strcmp(word, keyword) == 0) return true;
    return false;
}

// The moves after "searchmoves", up to the next keyword: the legal ones,
// each once. None left means every move.
void readSearchMoves(Game& game, SearchLimits& limits, const char* args) {
    limits.rootMoveCount = 0;
    const char* cursor = args;
    char word[MaxValueLength + 1];
    bool inList = false;
    while (nextWord(cursor, word, sizeof word, false)) {
        if (isGoKeyword(word)) {
            inList = strcmp(word, "searchmoves") == 0;
            continue;
        }
        if (!inList) continue;
        const Move m = legalMoveOfText(game, word);
        if (m == NoMove || limits.rootMoveCount >= MaxRootMoves) continue;
        bool seen = false;
        for (int i = 0; i < limits.rootMoveCount; ++i) seen = seen || limits.rootMoves[i] == m;
        if (!seen) limits.rootMoves[limits.rootMoveCount++] = m;
    }
}

}  // namespace

void UciProtocol::go(const char* args) {
    Engine& e = *engine;
    releaseHeld();  // a GUI that did not send stop still gets its one answer first
    // Fresh limits: nothing (increments, moves to go, a mode) is carried
    // from an earlier go. The game keeps them as the limits of the go the
    // next answer is for.
    SearchLimits limits = defaultLimits();
    limits.multiPv = e.game.limits.multiPv;
    // A bare go searches until stop, as go infinite.
    const GoRequest request = readGoLimits(limits, args[0] == '\0' ? "infinite" : args);
    readSearchMoves(e.game, limits, args);
    e.game.limits = limits;

    state = request.ponder ? UciState::Pondering : request.infinite ? UciState::Analysing : UciState::Thinking;
    // The answer must never be a move of an earlier search (the search
    // thread is idle: it sees these when the search starts).
    e.searcher.bestMove = NoMove;
    e.searcher.ponderMove = NoMove;
    listener.castle = castleTextOf(e.game);
    e.start(e.game, request.ponder && e.game.ponder);
}

namespace {

inline bool isBlankChar(char c) { return c == ' ' || c == '\t' || c == '\r'; }

// The word "moves" standing alone (after a blank, before a blank or the end)
// in text, or null.
const char* findMovesWord(const char* text) {
    for (const char* p = strstr(text, "moves"); p; p = strstr(p + 1, "moves")) {
        if (p > text && isBlankChar(p[-1]) && (p[5] == '\0' || isBlankChar(p[5]))) return p;
    }
    return nullptr;
}

// Plays the list of a position command; a move it cannot play is named, with
// how many moves before it were played.
void playPositionMoves(Game& game, const char* list) {
    MoveListStop stop;
    if (playMoveList(game, list, &stop)) return;
    const char* word = list + stop.offset;
    int length = 0;
    while (word[length] != '\0' && !isBlankChar(word[length]) && length < 16) ++length;
    printLine("info string illegal or unreadable move %.*s: the move list is cut after %d moves", length, word,
              stop.played);
}

}  // namespace

void UciProtocol::position(const char* args) {
    Engine& e = *engine;
    // "moves" and the list after it are optional: GUIs send a bare
    // "position startpos" for White's first move.
    if (startsWith(args, "startpos") && (args[8] == '\0' || isBlankChar(args[8]))) {
        const char* rest = args + 8;
        while (isBlankChar(*rest)) ++rest;
        const bool withMoves = startsWith(rest, "moves") && (rest[5] == '\0' || isBlankChar(rest[5]));
        if (*rest != '\0' && !withMoves) return;  // neither end nor "moves": not a position command
        setStartPosition(e.game);
        if (withMoves) playPositionMoves(e.game, rest + 5);
    } else if (startsWith(args, "fen ")) {
        const char* fenText = args + 4;
        const char* moves = findMovesWord(fenText);
        size_t length = moves ? size_t(moves - fenText) : strlen(fenText);
        if (length > size_t(MaxValueLength)) {  // no FEN is that long
            printLine("info string FEN refused (too long): the position is unchanged");
            return;
        }
        char fen[MaxValueLength + 1];
        memcpy(fen, fenText, length);
        fen[length] = '\0';
        if (!readFen(e.game, fen, e.game.chess960 == 0)) {
            printLine("info string FEN refused: %s: the position is unchanged", fen);
            return;
        }
        if (moves) playPositionMoves(e.game, moves + 5);
    }
}

void UciProtocol::answerSearch(const SearchResult& result) {
    Engine& e = *engine;
    Application& a = *app;
    const int stopCode = result.stopCode;
    if (result.noLegalMove) {
        // Mate or stalemate: there is no move to answer with.
        answer("bestmove 0000");
        return;
    }
    const Move best = result.best;
    const Move ponder = result.ponder;
    char bestText[8], ponderText[8], line[40];
    bestMoveText(e, best, bestText);
    snprintf(line, sizeof line, "bestmove %s", bestText);

    if (stopCode == StopAbort && state == UciState::NewGamePending) {
        // ucinewgame arrived during the search: the GUI still gets its one
        // answer to the go, then the new game is set up.
        answer(line);
        newGame(e);
        e.game.limits.movesToGo = 40;
        return;
    }
    // The limits are still those of the go this answers.
    if (stopCode == StopAbort && e.game.limits.timeMode == InfiniteMode) {
        answer(line);
        return;
    }
    if (stopCode == StopWhilePondering) {
        answer(line);
        return;
    }
    // Once the GUI has quit (or its input has ended) nobody would ponder.
    if (e.game.ponder && !a.quit && ponder != NoMove) {
        bestMoveText(e, ponder, ponderText);
        snprintf(line, sizeof line, "bestmove %s ponder %s", bestText, ponderText);
    }
    answer(line);
}
