// PGN text through the reader and the book builder. The reader's lines must
// be well formed (1..depth plies, terminated texts, results within the game
// count); the builder must leave a sorted book in which every line it could
// replay is found, position by position, with the move the line played.
#include <vector>

#include "board/attacks.h"
#include "board/fen.h"
#include "board/legality.h"
#include "board/makemove.h"
#include "board/movegen.h"
#include "book/book.h"
#include "book/bookbuilder.h"
#include "book/pgn.h"
#include "frontend/engine.h"
#include "tests/fuzz/fuzz_support.h"

namespace {

constexpr int Depth = 8;
Engine* engine = nullptr;
Position* replay = nullptr;

void checkLines(const std::vector<BookLine>& lines, int depth) {
    for (const BookLine& line : lines) {
        fuzz::check(line.plyCount >= 1 && line.plyCount <= u32(depth), "line length");
        fuzz::check(line.gameCount >= 1, "line without games");
        fuzz::check(u64(line.whiteWins) + line.blackWins + line.draws <= line.gameCount, "more results than games");
        for (u32 p = 0; p < line.plyCount; ++p)
            fuzz::check(std::memchr(line.moveTexts[p], 0, MoveTextSize) != nullptr, "move text not terminated");
    }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    initAttackTables();
    engine = new Engine();
    replay = new Position();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > 65536) return 0;
    const char* text = reinterpret_cast<const char*>(data);
    std::vector<BookLine> lines;
    fuzz::check(readPgnText(text, size, MaxBookLinePlies, lines), "deepest depth refused");
    checkLines(lines, MaxBookLinePlies);
    fuzz::check(!readPgnText(text, size, MaxBookLinePlies + 1, lines) && lines.empty(), "too deep accepted");
    fuzz::check(readPgnText(text, size, Depth, lines), "depth refused");
    checkLines(lines, Depth);

    buildBookFromLines(engine->game.position, lines, 1);
    fuzz::checkConsistent(engine->game.position, "after building");
    fuzz::check(engine->game.gameMoveCount == 0 && engine->game.position.historyCount == 0, "builder left moves behind");
    const u32 count = bookEntryCount();
    for (u32 i = 1; i < count; ++i) fuzz::check(bookEntryAt(i - 1).key < bookEntryAt(i).key, "book not sorted");

    // Every line replayed: each move it resolves to is in the book at its position.
    Position& pos = *replay;
    MoveEntry moves[MoveListCapacity];
    for (const BookLine& line : lines) {
        setStartPosition(pos);
        for (u32 ply = 0; ply < line.plyCount; ++ply) {
            const int n = generateMoves(pos, moves, sideToMoveInCheck(pos));
            const Move m = resolveMoveText(pos, moves, n, line.moveTexts[ply]);
            if (m == NoMove) break;
            makeMove(pos, m);
            fuzz::check(!moverLeftInCheck(pos), "resolved move is not legal", line.moveTexts[ply]);
            unmakeMove(pos, m);
            const BookEntry* entry = findBookEntry(pos.hashKey);
            fuzz::check(entry != nullptr, "line position missing from the book", line.moveTexts[ply]);
            bool found = false;
            for (u32 k = 0; k < entry->moveCount; ++k) found = found || entry->moves[k].move == m;
            // An entry holds 16 moves; a 17th is dropped by design.
            fuzz::check(found || entry->moveCount == BookMovesPerEntry, "line move missing from the book",
                        line.moveTexts[ply]);
            makeMove(pos, m);
        }
    }
    clearBook();
    return 0;
}
