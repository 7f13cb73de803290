#include "frontend/uci.h"

#include <cstdio>
#include <cstring>

#include "board/fen.h"
#include "board/movetext.h"
#include "book/book.h"
#include "frontend/application.h"
#include "frontend/commandtext.h"
#include "frontend/debugcommands.h"
#include "frontend/output.h"
#include "frontend/textnumber.h"
#include "frontend/uciprotocol.h"
#include "frontend/engine.h"
#include "search/reset.h"
#include "search/rootsearch.h"
#include "search/syzygy.h"
#include "eval/strength.h"
#include "search/timecontrol.h"
#include "search/tt.h"
#include "frontend/game.h"
#include "tools/bench.h"

namespace {

constexpr int MaxValueLength = 255;     // longest go value or FEN text taken from a command
constexpr int MaxSearchDepth = 127;     // iterations; the per-ply arrays hold 128 plies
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

int UciProtocol::handleCommand(const char* text) {
    // Work on a copy: a search started here reads further lines into the
    // Application's input buffer while this call is still running.
    char line[InputBufferSize];
    snprintf(line, sizeof line, "%s", text);
    Engine& e = *engine;
    const bool running = e.searcher.searching != 0;

    if (startsWith(line, "go ")) {
        if (!running) go(line + 3);
    } else if (strcmp(line, "isready") == 0) {
        printLine("readyok");
    } else if (startsWith(line, "position ")) {
        if (!running) position(line + 9);
    } else if (strcmp(line, "ponderhit") == 0) {
        if (running) {
            if (state == UciState::Pondering)
                state = e.game.limits.timeMode == InfiniteMode ? UciState::Analysing : UciState::Thinking;
            ponderHit(e.searcher);
        } else {
            releaseHeld();
        }
    } else if (strcmp(line, "quit") == 0) {
        if (running) {
            state = UciState::Thinking;
            e.searcher.stopCode = StopAbort;
        } else {
            releaseHeld();
        }
        return 0;
    } else if (strcmp(line, "uci") == 0) {
        if (!running) identify();
    } else if (strcmp(line, "ucinewgame") == 0) {
        if (running) {
            state = UciState::NewGamePending;
            e.searcher.stopCode = StopAbort;
        } else {
            releaseHeld();
            newGameNow();
        }
    } else if (strcmp(line, "stop") == 0) {
        if (running) {
            e.searcher.stopCode = ponderSearchRunning() ? StopWhilePondering : StopRequested;
            state = UciState::Thinking;
        } else {
            releaseHeld();
        }
    } else if (startsWith(line, "perftd") || startsWith(line, "perft") || startsWith(line, "divide")) {
        if (!running) runPerftCommand(e, line);
    } else if (strcmp(line, "bench") == 0 || startsWith(line, "bench ")) {
        const int depth = line[5] ? int(clampNumber(readNumber(line + 6), 1, BenchMaxDepth)) : BenchDefaultDepth;
        if (!running) runBench(e, depth);
    } else if (startsWith(line, "debug ")) {
        // accepted, no effect
    } else if (startsWith(line, "setoption ")) {
        setOption(line + 10);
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

void UciProtocol::endOfInput() {
    Engine& e = *engine;
    // go infinite and go ponder wait for a stop that can no longer come: stop
    // them now, with their answer. Other searches keep their own limits.
    if (e.searcher.searching && (e.game.limits.timeMode == InfiniteMode || state == UciState::Pondering ||
                               state == UciState::Analysing))
        handleCommand("stop");
    else if (!e.searcher.searching)
        releaseHeld();
}

void UciProtocol::identify() {
    printLine("id name Quorle %s %s", VersionText, app->architecture);
    printLine("id author Ostravel");
    printLine("option name Hash type spin default %d min %d max %d", 32, MinHashMegabytes, MaxHashMegabytes);
    printLine("option name Threads type spin default 1 min 1 max %d", MaxSearchThreads);
    printLine("option name Ponder type check default false");
    printLine("option name OwnBook type check default false");
    printLine("option name Book File type string default quorlebook-11.bin");
    printLine("option name Clear Hash type button");
    printLine("option name UCI_Chess960 type check default false");
    printLine("option name MultiPV type spin default 1 min 1 max %d", MaxMultiPv);
    printLine("option name UCI_LimitStrength type check default false");
    printLine("option name UCI_Elo type spin default %d min %d max %d", 2600, 1000, 2600);
#ifndef QUORLE_NO_SYZYGY
    // Their current settings (quorle.ini may have set them) as the defaults.
    const TablebaseOptions& tb = tablebaseOptions();
    printLine("option name SyzygyPath type string default %s", tablebasePath());
    printLine("option name SyzygyProbeDepth type spin default %d min %d max %d", tb.probeDepth, MinSyzygyProbeDepth,
              MaxSyzygyProbeDepth);
    printLine("option name Syzygy50MoveRule type check default %s", tb.rule50 ? "true" : "false");
    printLine("option name SyzygyProbeLimit type spin default %d min 0 max %d", tb.probeLimit, MaxSyzygyProbeLimit);
#endif
    // quorle.ini's Hash, Book and BookFile do not apply to UCI: the GUI sets them.
    initialise(*engine, 32);
    newGame(*engine);
    app->useBook = 0;
    snprintf(app->bookFile, sizeof app->bookFile, "%s", "quorlebook-11.bin");
    printLine("uciok");
}

void UciProtocol::newGameNow() { newGame(*engine); }

GoRequest readGoLimits(SearchLimits& limits, const char* args) {
    GoRequest request;
    limits.movesToGo = 0;
    const char* cursor = args;
    char word[MaxValueLength + 1];
    char value[MaxValueLength + 1];
    while (nextWord(cursor, word, sizeof word, false)) {  // blank-separated words
        if (startsWith(word, "ponder")) {
            request.ponder = true;
            continue;
        }
        if (strcmp(word, "infinite") == 0) {
            limits.timeMode = InfiniteMode;
            continue;
        }
        const bool keyword = strcmp(word, "wtime") == 0 || strcmp(word, "btime") == 0 || strcmp(word, "winc") == 0 ||
                             strcmp(word, "binc") == 0 || strcmp(word, "movetime") == 0 ||
                             strcmp(word, "movestogo") == 0 || strcmp(word, "depth") == 0 ||
                             strcmp(word, "nodes") == 0;
        if (!keyword) continue;  // searchmoves and its moves, mate, ...
        if (!nextWord(cursor, value, sizeof value, false)) break;
        i64 n = readNumber(value);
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
        } else if (strcmp(word, "depth") == 0) {
            limits.timeMode = DepthMode;
            // Depth 0 would end the search without any move to answer with.
            limits.depthLimit = i32(clampNumber(n, 1, MaxSearchDepth));
        } else {
            limits.timeMode = NodeMode;
            limits.nodeLimit = n < 1 ? 1 : u64(n);
        }
    }
    request.infinite = limits.timeMode == InfiniteMode;
    return request;
}

void UciProtocol::go(const char* args) {
    Engine& e = *engine;
    releaseHeld();  // a GUI that did not send stop still gets its one answer first
    const GoRequest request = readGoLimits(e.game.limits, args);

    state = request.ponder ? UciState::Pondering : request.infinite ? UciState::Analysing : UciState::Thinking;
    e.searcher.pondering = request.ponder && e.game.ponder ? 1 : 0;
    // The answer must never be a move of an earlier search.
    e.searcher.bestMove = NoMove;
    e.searcher.ponderMove = NoMove;
    e.searcher.stopCode = StopNone;
    answerSearch(rootSearch(e));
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
        if (withMoves) playMoveList(e.game, rest + 5);
    } else if (startsWith(args, "fen ")) {
        const char* fenText = args + 4;
        const char* moves = findMovesWord(fenText);
        size_t length = moves ? size_t(moves - fenText) : strlen(fenText);
        if (length > size_t(MaxValueLength)) return;  // no FEN is that long
        char fen[MaxValueLength + 1];
        memcpy(fen, fenText, length);
        fen[length] = '\0';
        if (!readFen(e.game, fen)) return;
        if (moves) playMoveList(e.game, moves + 5);
    }
}

void UciProtocol::setOption(const char* args) {
    Engine& e = *engine;
    Application& a = *app;
    const bool running = e.searcher.searching != 0;
    if (!startsWith(args, "name ")) return;
    const char* name = args + 5;

    // Options with a value: the name, a blank, "value " and the value.
    auto valueOf = [](const char* afterName) -> const char* {
        if (!startsWith(afterName, "value ")) return nullptr;
        const char* v = afterName + 6;
        return *v == '\0' || *v == ' ' ? nullptr : v;
    };
    const char* v = nullptr;

    if (startsWith(name, "Hash ")) {
        if ((v = valueOf(name + 5)) && !running) {
            // Within the advertised range: 20000 would ask the system for 32 GB.
            i32 mb = i32(clampNumber(readNumber(v), MinHashMegabytes, MaxHashMegabytes));
            e.game.hashSizeMb = mb;
            allocateTable(u32(mb));
        }
    } else if (startsWith(name, "Threads ")) {
        if ((v = valueOf(name + 8))) setSearchThreads(e, int(clampNumber(readNumber(v), 1, MaxSearchThreads)));
    } else if (startsWith(name, "Ponder ")) {
        if ((v = valueOf(name + 7))) {
            if (startsWith(v, "true")) {
                e.game.ponder = 1;
            } else {
                e.game.ponder = 0;
                // A ponder search running now watches the clock from here on.
                e.searcher.pondering = 0;
            }
        }
    } else if (startsWith(name, "OwnBook ")) {
        if ((v = valueOf(name + 8)) && !running) {
            if (startsWith(v, "true")) {
                a.useBook = 1;
                if (!loadBook(e.game, a.bookFile)) {
                    printLine("info string book file not found");
                    a.useBook = 0;
                }
            } else {
                a.useBook = 0;
                e.game.bookUsable = 0;
                clearBook();
            }
        }
    } else if (startsWith(name, "Book File ")) {
        if ((v = valueOf(name + 10)) && !running) {
            if (strlen(v) >= sizeof a.bookFile) return;  // longer than any usable file name: refused
            snprintf(a.bookFile, sizeof a.bookFile, "%s", v);
            if (a.useBook == 1 && !loadBook(e.game, a.bookFile)) {
                printLine("info string book file not found");
                a.useBook = 0;
            }
        }
    } else if (startsWith(name, "Clear ")) {
        if (startsWith(name + 6, "Hash") && !running) clearTable();
    } else if (startsWith(name, "MultiPV ")) {
        if ((v = valueOf(name + 8)) && !running) e.game.limits.multiPv = i32(clampNumber(readNumber(v), 1, MaxMultiPv));
    } else if (startsWith(name, "UCI_Elo ")) {
        if ((v = valueOf(name + 8))) {
            // Read as an unsigned number: a negative value lies far above the range.
            i64 elo = readNumber(v);
            requestedElo = elo < 0 || elo > 2600 ? 2600 : elo < 1000 ? 1000 : i32(elo);
            e.game.strength = strengthAt(limitStrength ? requestedElo : MaxStrengthElo);
        }
    } else if (startsWith(name, "UCI_LimitStrength ")) {
        if ((v = valueOf(name + 18))) {
            limitStrength = startsWith(v, "true");
            e.game.strength = strengthAt(limitStrength ? requestedElo : MaxStrengthElo);
        }
#ifndef QUORLE_NO_SYZYGY
    } else if (startsWith(name, "SyzygyPath ") || strcmp(name, "SyzygyPath") == 0) {
        // "value" alone (or nothing) empties the path.
        const char* after = name + 10;
        if (!running && (*after == '\0' || strcmp(after, " value") == 0 || (v = valueOf(after + 1)))) {
            char text[96];
            describeTablebaseFiles(loadTablebases(v ? v : ""), text, sizeof text);
            printLine("info string %s", text);
        }
    } else if (startsWith(name, "SyzygyProbeDepth ")) {
        if ((v = valueOf(name + 17)) && !running)
            tablebaseOptions().probeDepth = int(clampNumber(readNumber(v), MinSyzygyProbeDepth, MaxSyzygyProbeDepth));
    } else if (startsWith(name, "Syzygy50MoveRule ")) {
        if ((v = valueOf(name + 17)) && !running) tablebaseOptions().rule50 = startsWith(v, "true");
    } else if (startsWith(name, "SyzygyProbeLimit ")) {
        if ((v = valueOf(name + 17)) && !running)
            tablebaseOptions().probeLimit = int(clampNumber(readNumber(v), 0, MaxSyzygyProbeLimit));
#endif
    } else if (startsWith(name, "UCI_Chess960 ")) {
        if ((v = valueOf(name + 13)) && !running) e.game.chess960 = startsWith(v, "true") ? 1 : 0;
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
        a.movesLeft = a.movesPerControl = 40;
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
