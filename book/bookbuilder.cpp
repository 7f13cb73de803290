#include "book/bookbuilder.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <new>
#include <vector>

#include "board/fen.h"
#include "board/legality.h"
#include "board/makemove.h"
#include "board/movegen.h"
#include "book/book.h"
#include "book/pgn.h"

namespace {

inline bool isFileLetter(char c) { return c >= 'a' && c <= 'h'; }
inline bool isRankDigit(char c) { return c >= '1' && c <= '8'; }

int pieceOfLetter(char c) {
    switch (c) {
    case 'N': return Knight;
    case 'B': return Bishop;
    case 'R': return Rook;
    case 'Q': return Queen;
    case 'K': return King;
    default: return Empty;
    }
}

// Tries the move on the board: true when it does not leave the mover's king
// attacked. The generators are pseudo-legal, and SAN leaves out the
// disambiguation of a piece that is pinned, so the first generated match is
// not always the move that was played.
bool isLegalHere(Position& pos, Move m) {
    makeMove(pos, m);
    const bool legal = !moverLeftInCheck(pos);
    unmakeMove(pos, m);
    return legal;
}

// One line on standard output, flushed at once (the builder's failures).
[[gnu::format(printf, 1, 2)]] void report(const char* format, ...) {
    va_list args;
    va_start(args, format);
    vprintf(format, args);
    va_end(args);
    putchar('\n');
    fflush(stdout);
}

void startLine(Position& pos) {
    setStartPosition(pos);
    pos.historyCount = 0;
}

int generateHere(const Position& pos, MoveEntry* list) { return generateMoves(pos, list, sideToMoveInCheck(pos)); }

}  // namespace

Move resolveMoveText(Position& pos, const MoveEntry* moves, int count, const char* text) {
    const bool kingside = strcmp(text, "O-O") == 0;
    if (kingside || strcmp(text, "O-O-O") == 0) {
        // Castling is the king taking its own rook: the king-side rook stands on
        // a higher file than the king.
        for (int i = 0; i < count; ++i) {
            const Move m = moves[i].move;
            if (!isCastle(m) || (moveTo(m) > moveFrom(m)) != kingside) continue;
            if (isLegalHere(pos, m)) return m;
        }
        return NoMove;
    }

    int piece;
    size_t i;
    if (isFileLetter(text[0])) {
        piece = Pawn;
        i = 0;
    } else {
        piece = pieceOfLetter(text[0]);
        if (piece == Empty) return NoMove;
        i = 1;
    }

    int fromFile = -1, fromRank = -1;
    if (isRankDigit(text[i])) {
        fromRank = text[i] - '1';
        ++i;
    } else if (isFileLetter(text[i]) && (isFileLetter(text[i + 1]) || text[i + 1] == 'x')) {
        fromFile = text[i] - 'a';
        ++i;
    } else if (isFileLetter(text[i]) && isRankDigit(text[i + 1]) &&
               (text[i + 2] == 'x' || isFileLetter(text[i + 2]))) {
        // A full from-square ("Qh4e1", "Qh4xe1"), written when neither file nor rank alone tells.
        fromFile = text[i] - 'a';
        fromRank = text[i + 1] - '1';
        i += 2;
    }
    if (text[i] == 'x') ++i;
    if (!isFileLetter(text[i]) || !isRankDigit(text[i + 1])) return NoMove;
    const int to = makeSquare(text[i] - 'a', text[i + 1] - '1');
    i += 2;

    int promotion = Empty;
    if (text[i] == '=') {
        promotion = pieceOfLetter(text[i + 1]);
        if (promotion == Empty || promotion == King) return NoMove;
    }
    // Anything after this (check and mate signs, annotation marks) is ignored.

    for (int k = 0; k < count; ++k) {
        const Move m = moves[k].move;
        if (isCastle(m) || movePiece(m) != piece || moveTo(m) != to) continue;
        if (fromFile >= 0 && fileOf(moveFrom(m)) != fromFile) continue;
        if (fromRank >= 0 && rankOf(moveFrom(m)) != fromRank) continue;
        if (promotion != Empty && movePromotion(m) != promotion) continue;
        if (isLegalHere(pos, m)) return m;
    }
    return NoMove;
}

void buildBookFromLines(Position& pos, const std::vector<BookLine>& lines, int count) {
    clearBook();
    MoveEntry moves[MoveListCapacity];
    for (const BookLine& line : lines) {
        if (static_cast<i64>(line.gameCount) < static_cast<i64>(count)) continue;
        const u8 whiteRate = static_cast<u8>(u64(line.whiteWins) * 100 / line.gameCount);
        const u8 blackRate = static_cast<u8>(u64(line.blackWins) * 100 / line.gameCount);

        startLine(pos);
        int moveCount = generateHere(pos, moves);
        for (u32 ply = 0; ply < line.plyCount; ++ply) {
            const Move m = resolveMoveText(pos, moves, moveCount, line.moveTexts[ply]);
            // A text that names no legal move ends the replay of this line; the
            // positions before it keep their moves.
            if (m == NoMove) break;
            addBookMove(pos.hashKey, m, line.gameCount, whiteRate, blackRate);
            makeMove(pos, m);
            moveCount = generateHere(pos, moves);
        }
    }

    sortBook();
    startLine(pos);
}

int buildBook(Position& pos, const char* pgnFile, const char* bookFile, int depth, int count) {
    if (depth < 1 || depth > MaxBookLinePlies) {
        report("Book depth out of range : %d (1 to %d)", depth, MaxBookLinePlies);
        return 0;
    }
    struct stat input, output;
    if (stat(pgnFile, &input) == 0 && stat(bookFile, &output) == 0) {
        // The book would replace the games it is built from.
        if (input.st_dev == output.st_dev && input.st_ino == output.st_ino) {
            report("Cannot write book %s : it is the PGN file %s", bookFile, pgnFile);
            return 0;
        }
        if (!S_ISREG(output.st_mode)) {
            report("Cannot write book %s : not a regular file", bookFile);
            return 0;
        }
    }
    try {
        std::vector<BookLine> lines;
        if (!readPgnLines(pgnFile, depth, lines)) {
            const int error = errno;
            report("Cannot read %s : %s", pgnFile, error == EINVAL ? "not a regular file" : strerror(error));
            return 0;
        }
        buildBookFromLines(pos, lines, count);
    } catch (const std::bad_alloc&) {
        clearBook();
        startLine(pos);
        report("Cannot build book %s : out of memory", bookFile);
        return 0;
    }
    int error = 0;
    bool written;
    try {
        written = writeBookFile(bookFile, &error);
    } catch (const std::bad_alloc&) {
        written = false;
        error = ENOMEM;
    }
    if (!written) {
        report("Cannot write book %s : %s", bookFile, strerror(error));
        return 0;
    }
    return 1;
}
