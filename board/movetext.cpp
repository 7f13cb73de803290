// Moves as text. Outgoing: coordinate notation for the protocols and the long
// algebraic form for divide and the test suite. Incoming: coordinate texts
// (and O-O, O-O-O) from the GUI, checked against the generated moves before
// they touch the board, then played and recorded in the game record.
#include "board/movetext.h"

#include <cstring>

#include "board/legality.h"
#include "board/makemove.h"
#include "board/movegen.h"
#include "search/engine.h"
#include "search/pvline.h"

namespace {

constexpr const char* PromotionLetters = "  nbrq";  // by piece type, lower case
constexpr const char* LongPieceLetters = "  NBRQK";  // by piece type; pawns get none

char* writeSquare(char* out, int sq) {
    *out++ = char('a' + fileOf(sq));
    *out++ = char('1' + rankOf(sq));
    return out;
}

}  // namespace

void moveToLongText(Move m, char* out) {
    if (m == NoMove) {
        out[0] = '\0';
        return;
    }
    const int from = moveFrom(m);
    const int to = moveTo(m);
    if (isCastle(m)) {
        strcpy(out, fileOf(to) > fileOf(from) ? "O-O" : "O-O-O");
        return;
    }
    const int piece = movePiece(m);
    if (piece >= Knight && piece <= King) *out++ = LongPieceLetters[piece];
    out = writeSquare(out, from);
    *out++ = moveCaptured(m) != 0 ? 'x' : '-';
    out = writeSquare(out, to);
    if (isEnPassant(m)) {
        memcpy(out, "e.p", 3);
        out += 3;
    }
    const int promotion = movePromotion(m);
    if (promotion >= Knight && promotion <= Queen) {
        *out++ = '=';
        *out++ = LongPieceLetters[promotion];
    }
    *out = '\0';
}
