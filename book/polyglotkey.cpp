#include "book/polyglotkey.h"

#include "board/bitboard.h"

namespace {

// Polyglot's piece kinds run black pawn 0, white pawn 1, black knight 2, ...
// white king 11: with Black 0, White 1 and Pawn 1 .. King 6 that is
// 2 * (type - 1) + colour.
inline int pieceKind(int colour, int piece) { return 2 * (piece - 1) + colour; }

}  // namespace

u64 polyglotKey(const Position& pos) {
    u64 key = 0;
    for (int colour = Black; colour <= White; ++colour) {
        for (int piece = Pawn; piece <= King; ++piece) {
            Bitboard b = pos.pieces[colour][piece];
            while (b) key ^= PolyglotRandom64[64 * pieceKind(colour, piece) + popLowest(b)];
        }
    }

    // The four rights bits are in Polyglot's order already: White short,
    // White long, Black short, Black long.
    for (int right = 0; right < 4; ++right)
        if (pos.castleRights & (1 << right)) key ^= PolyglotRandom64[PolyglotCastleOffset + right];

    if (pos.epFile != 0) {
        const int file = pos.epFile - 1;
        // The pushed pawn stands on the fourth rank of its side: rank index 4
        // when White is to move (Black pushed), 3 when Black is to move.
        const int rank = pos.sideToMove == White ? 4 : 3;
        Bitboard beside = 0;
        if (file > 0) beside |= bitOf(makeSquare(file - 1, rank));
        if (file < 7) beside |= bitOf(makeSquare(file + 1, rank));
        if (pos.pieces[pos.sideToMove][Pawn] & beside) key ^= PolyglotRandom64[PolyglotEnPassantOffset + file];
    }

    if (pos.sideToMove == White) key ^= PolyglotRandom64[PolyglotTurnOffset];
    return key;
}
