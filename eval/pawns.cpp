// Pawn structure (square values, doubled, isolated, backward and passed pawns,
// pawn attack sets), cached by pawn key, and the passed-pawn terms that depend
// on the rest of the board.
#include "eval/pawns.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "board/position.h"
#include "eval/tables.h"

namespace {

// The default allocator hands out zeroed memory (every slot empty); a
// replacement's block is cleared by hand.
void* zeroedPawnBlock(std::size_t bytes) { return std::calloc(1, bytes); }
// One table per thread: each search thread allocates and releases its own.
thread_local void* pawnBlock = nullptr;  // what the allocator returned
void* (*pawnAllocator)(std::size_t) = zeroedPawnBlock;
void (*pawnRelease)(void*) = std::free;
bool pawnBlocksReady = true;             // calloc's blocks are zeroed
thread_local PawnEntry* pawnTable = nullptr;  // first slot, 64-byte aligned inside the block

constexpr i32 DoubledPenalty = 10;
constexpr i32 IsolatedPenalty = 20;
constexpr i32 BackwardPenalty = 10;

void computePawnEntry(const Position& pos, PawnEntry& entry) {
    using namespace evalmask;
    const Bitboard pawns[ColourCount] = {pos.pieces[Black][Pawn], pos.pieces[White][Pawn]};
    entry.attacks[Black] = pawnAttackSpan(Black, pawns[Black]);
    entry.attacks[White] = pawnAttackSpan(White, pawns[White]);
    entry.passed[Black] = entry.passed[White] = 0;

    i32 mg[ColourCount] = {0, 0}, eg[ColourCount] = {0, 0};
    for (int c = Black; c <= White; ++c) {
        const int enemy = c ^ 1;
        const Bitboard own = pawns[c];
        for (Bitboard b = own; b;) {
            const int s = popLowest(b);
            mg[c] += pieceSquareMg[c][Pawn][s];
            eg[c] += pieceSquareEg[c][Pawn][s];

            // Only the rear pawns of a file count as doubled.
            const bool doubled = (own & ForwardFile[c][s]) != 0;
            if (doubled) {
                mg[c] -= DoubledPenalty;
                eg[c] -= DoubledPenalty;
            }
            const bool isolated = (own & AdjacentFiles[fileOf(s)]) == 0;
            if (isolated) {
                mg[c] -= IsolatedPenalty;
                eg[c] -= IsolatedPenalty;
            }
            if (!doubled && (pawns[enemy] & PassedSpan[c][s]) == 0) {
                entry.passed[c] |= bitOf(s);
                continue;
            }
            // Isolated and passed pawns are never backward.
            if (!isolated && (own & SupportSpan[c][s]) == 0 && (stopSquare(c, s) & entry.attacks[enemy])) {
                mg[c] -= BackwardPenalty;
                eg[c] -= BackwardPenalty;
            }
        }
    }
    entry.scoreMg = int16_t(mg[White] - mg[Black]);
    entry.scoreEg = int16_t(eg[White] - eg[Black]);
    entry.key = pos.pawnKey;
}

}  // namespace

bool allocatePawnTable() {
    releasePawnTable();
    const size_t bytes = size_t(PawnTableSlots) * sizeof(PawnEntry) + 63;
    pawnBlock = pawnAllocator(bytes);
    if (pawnBlock == nullptr) {
        std::fputs("Pawn Hash table : out of memory\n", stderr);
        return false;
    }
    if (!pawnBlocksReady) std::memset(pawnBlock, 0, bytes);
    pawnTable = reinterpret_cast<PawnEntry*>((reinterpret_cast<uintptr_t>(pawnBlock) + 63) & ~uintptr_t(63));
    return true;
}

void setPawnTableAllocator(void* (*allocator)(std::size_t), void (*release)(void*), bool readyBlocks) {
    pawnAllocator = allocator != nullptr ? allocator : zeroedPawnBlock;
    pawnRelease = release != nullptr ? release : std::free;
    pawnBlocksReady = allocator == nullptr || readyBlocks;
}

void releasePawnTable() {
    if (pawnBlock != nullptr) pawnRelease(pawnBlock);
    pawnBlock = nullptr;
    pawnTable = nullptr;
}

bool pawnTableAllocated() { return pawnTable != nullptr; }

const PawnEntry& evaluatePawns(const Position& pos, PawnEntry& scratch) {
    if (pawnTable == nullptr) {
        computePawnEntry(pos, scratch);
        return scratch;
    }
    PawnEntry& slot = pawnTable[pos.pawnKey % PawnTableSlots];
    if (slot.key != pos.pawnKey) computePawnEntry(pos, slot);
    return slot;
}

EvalPair evaluatePassedPawns(const Position& pos, const PawnEntry& entry) {
    i32 mg[ColourCount] = {0, 0}, eg[ColourCount] = {0, 0};
    for (int c = Black; c <= White; ++c) {
        const int enemy = c ^ 1;
        const int ownKing = pos.kingSquare[c] & 63;
        const int enemyKing = pos.kingSquare[enemy] & 63;
        for (Bitboard b = entry.passed[c]; b;) {
            const int s = popLowest(b);
            const int i = relativeRank(c, s);
            const i32 bm = passedBonusMg[i], be = passedBonusEg[i];
            mg[c] += bm;
            eg[c] += be;
            if (stopSquare(c, s) & pos.colourOccupied[enemy]) {
                mg[c] -= bm >> 1;
                eg[c] -= be >> 1;
            }
            if (entry.attacks[c] & bitOf(s)) {
                mg[c] += bm >> 1;
                eg[c] += be >> 1;
            }
            eg[c] += evalmask::Distance[s][enemyKing] + 1 - evalmask::Distance[s][ownKing];
        }
    }
    return {mg[White] - mg[Black], eg[White] - eg[Black]};
}
