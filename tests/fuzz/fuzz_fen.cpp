// FEN text in: a refused text leaves the board alone; an accepted one gives
// a consistent Position whose FEN reads back to the same board. Then every
// generated move is made and taken back with the incremental state checked
// against a from-scratch rebuild, and the generators are checked against
// each other: the moves that pass the legality test are the same whether
// they come from the full generator (evasions when in check) or from
// captures plus quiets.
#include <algorithm>
#include <memory>

#include "board/attacks.h"
#include "board/fen.h"
#include "board/legality.h"
#include "board/makemove.h"
#include "board/movegen.h"
#include "tests/fuzz/fuzz_support.h"

namespace {

struct State {
    Position pos;
    Position before;
    Position reread;
};
State* state = nullptr;

// The legal moves of a list, sorted.
int legalMoves(Position& pos, const MoveEntry* list, int count, Move* out) {
    int n = 0;
    for (int i = 0; i < count; ++i) {
        makeMove(pos, list[i].move);
        if (!moverLeftInCheck(pos)) out[n++] = list[i].move;
        unmakeMove(pos, list[i].move);
    }
    std::sort(out, out + n);
    return n;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    initAttackTables();
    state = new State();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > 512) return 0;
    const std::string fen = fuzz::text(data, size);
    Position& pos = state->pos;
    setStartPosition(pos);
    fuzz::snapshot(state->before, pos);
    if (!readFen(pos, fen.c_str())) {
        fuzz::check(fuzz::samePosition(pos, state->before), "a refused FEN changed the board");
        return 0;
    }
    fuzz::checkConsistent(pos, "after readFen");

    // Written and read back: the same board, and the same text again.
    char written[FenBufferSize], rewritten[FenBufferSize];
    writeFen(pos, written);
    fuzz::check(std::strlen(written) < FenBufferSize, "FEN longer than its buffer");
    fuzz::check(readFen(state->reread, written), "written FEN refused", written);
    writeFen(state->reread, rewritten);
    fuzz::check(std::strcmp(written, rewritten) == 0, "FEN round trip", written);
    fuzz::check(std::memcmp(&pos, &state->reread, offsetof(Position, historyCount)) == 0, "FEN round trip board",
                written);

    // Missing and extra kings are accepted boards; on them the generators
    // and make/unmake must stay consistent, but the legality tests (which
    // look at one king square a side) mean nothing.
    const bool oneKingEach = popCount(pos.pieces[White][King]) == 1 && popCount(pos.pieces[Black][King]) == 1;
    fuzz::snapshot(state->before, pos);
    const bool inCheck = sideToMoveInCheck(pos);
    MoveEntry list[MoveListCapacity], split[MoveListCapacity];
    const int count = generateMoves(pos, list, inCheck);
    fuzz::check(count >= 0 && count <= MoveListCapacity, "move count");
    for (int i = 0; i < count; ++i) {
        const Move m = list[i].move;
        // A board whose side not to move stands in check lets the generators
        // capture a king, a move isPseudoLegal refuses by design.
        if (oneKingEach && moveCaptured(m) != King)
            fuzz::check(isPseudoLegal(pos, m), "generated move not pseudo-legal", written);
        makeMove(pos, m);
        fuzz::checkConsistent(pos, "after makeMove", moveCaptured(m) == King);
        char after[FenBufferSize];
        writeFen(pos, after);
        unmakeMove(pos, m);
        // With two kings of a colour, moving the one that kingSquare does not
        // name and taking it back leaves kingSquare on that other king: the
        // board itself is restored, and kingSquare still names a king.
        for (int c = Black; c <= White; ++c)
            if (popCount(pos.pieces[c][King]) > 1 && (pos.pieces[c][King] & bitOf(pos.kingSquare[c])))
                state->before.kingSquare[c] = pos.kingSquare[c];
        fuzz::check(fuzz::samePosition(pos, state->before), "unmakeMove did not restore the board", written);
    }
    makeNullMove(pos);
    fuzz::checkConsistent(pos, "after makeNullMove");
    unmakeNullMove(pos);
    fuzz::check(fuzz::samePosition(pos, state->before), "unmakeNullMove did not restore the board", written);

    // On a board that could arise in a game (one king a side, the side not
    // to move not in check) the legality test is meaningful: the full
    // generator and captures plus quiets must agree on the legal moves.
    if (oneKingEach && !moverLeftInCheck(pos)) {
        int splitCount = generateCaptures(pos, split);
        splitCount += generateQuiets(pos, split + splitCount);
        fuzz::check(splitCount <= MoveListCapacity, "split move count");
        Move legal[MoveListCapacity], legalSplit[MoveListCapacity];
        const int a = legalMoves(pos, list, count, legal);
        const int b = legalMoves(pos, split, splitCount, legalSplit);
        fuzz::check(a == b && std::equal(legal, legal + a, legalSplit), "generators disagree on the legal moves",
                    written);
        fuzz::check(countLegalMoves(pos) == a, "countLegalMoves", written);
        fuzz::check(fuzz::samePosition(pos, state->before), "legality tests changed the board", written);
    }
    return 0;
}
