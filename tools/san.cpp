#include "board/types.h"
#include "tools/suites.h"

namespace {
constexpr const char* SanPieceLetters = "  NBRQK";

char* writeSquare(char* p, int sq) {
    *p++ = char('a' + fileOf(sq));
    *p++ = char('1' + rankOf(sq));
    return p;
}
}  // namespace

void moveToSan(Move m, const MoveEntry* generated, int count, char* out) {
    char* p = out;
    if (m == NoMove) {
        *p = '\0';
        return;
    }
    const int from = moveFrom(m), to = moveTo(m), piece = movePiece(m);
    if (isCastle(m)) {
        const char* text = fileOf(to) >= fileOf(from) ? "O-O" : "O-O-O";
        while (*text) *p++ = *text++;
        *p = '\0';
        return;
    }
    if (piece != Pawn) {
        *p++ = SanPieceLetters[piece];
        bool writeFile = false, writeRank = false;
        for (int i = 0; i < count; ++i) {
            Move other = generated[i].move;
            if (movePiece(other) != piece || moveTo(other) != to || moveFrom(other) == from) continue;
            if (fileOf(moveFrom(other)) == fileOf(from)) writeRank = true;
            if (rankOf(moveFrom(other)) == rankOf(from)) writeFile = true;
            if (!writeFile && !writeRank) writeFile = true;
        }
        if (writeFile) *p++ = char('a' + fileOf(from));
        if (writeRank) *p++ = char('1' + rankOf(from));
    }
    if (moveCaptured(m) != Empty) {
        if (piece == Pawn) *p++ = char('a' + fileOf(from));
        *p++ = 'x';
    }
    p = writeSquare(p, to);
    if (isEnPassant(m)) {
        *p++ = 'e';
        *p++ = '.';
        *p++ = 'p';
    }
    if (movePromotion(m) != Empty) {
        *p++ = '=';
        *p++ = SanPieceLetters[movePromotion(m)];
    }
    *p = '\0';
}
