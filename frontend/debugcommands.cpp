#include "frontend/debugcommands.h"

#include <climits>
#include <cstring>

#include "board/fen.h"
#include "frontend/commandtext.h"
#include "frontend/output.h"
#include "frontend/textnumber.h"
#include "search/engine.h"
#include "search/search.h"
#include "tools/perft.h"

void runPerftCommand(Engine& engine, const char* line) {
    const char* blank = strchr(line, ' ');
    if (!blank) return;
    // Clamped to the int range only: the tools refuse a depth they cannot
    // run (perft 500 would never finish as depth 127) and print nothing.
    const int depth = int(clampNumber(readNumber(blank + 1), INT_MIN, INT_MAX));
    if (startsWith(line, "perftd")) {
        PerftState stats = {};
        runPerftStats(engine.position, depth, stats);
    }
    else if (startsWith(line, "perft")) runPerft(engine.position, depth);
    else runDivide(engine.position, depth);
}

void printEvaluation(Engine& engine) {
    // Centipawns to pawns.
    printLine("eval = %.2f", lazyEvaluate(engine, -MateScore, MateScore) * 0.01);
}

void printHashKey(const Engine& engine) {
    printLine("%016llx", static_cast<unsigned long long>(engine.position.hashKey));
}

void printFen(const Engine& engine) {
    char fen[FenBufferSize];
    if (writeFen(engine.position, fen)) printLine("%s", fen);
}

void printBoard(const Position& pos) {
    static const char* Separator = "|---|---|---|---|---|---|---|---|";
    printLine("%s", Separator);
    for (int rank = 7; rank >= 0; --rank) {
        char line[40];
        char* p = line;
        *p++ = '|';
        for (int file = 0; file < 8; ++file) {
            int sq = makeSquare(file, rank);
            int piece = pos.board[sq] & 7;
            *p++ = ' ';
            *p++ = (colourOn(pos, sq) == White ? WhitePieceLetters : BlackPieceLetters)[piece];
            *p++ = ' ';
            *p++ = '|';
        }
        *p = '\0';
        printLine("%s", line);
        printLine("%s", Separator);
    }
    printLine("%s", pos.sideToMove == White ? "White to play" : "Black to play");
}
