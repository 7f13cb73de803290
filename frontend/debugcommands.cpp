#include "frontend/debugcommands.h"

#include <cstring>

#include "board/fen.h"
#include "frontend/output.h"
#include "frontend/engine.h"
#include "eval/evaluate.h"

void printEvaluation(Engine& engine) {
    // Centipawns to pawns. (Over the full window the search's lazy gate
    // always evaluates in full.)
    printLine("eval = %.2f", evaluate(engine.game.position, engine.game.strength) * 0.01);
}

void printHashKey(const Engine& engine) {
    printLine("%016llx", static_cast<unsigned long long>(engine.game.position.hashKey));
}

void printFen(const Engine& engine) {
    char fen[FenBufferSize];
    if (writeFen(engine.game.position, fen)) printLine("%s", fen);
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
