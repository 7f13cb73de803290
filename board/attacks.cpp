#include "board/attacks.h"

#include "board/bitboard.h"

Bitboard squareMask[64];
Bitboard clearMask[64];
Bitboard pawnAttacks[2][64];
Bitboard knightAttacks[64];
Bitboard kingAttacks[64];
Bitboard diagonalLine[64];
Bitboard antiDiagonalLine[64];
Bitboard bothDiagonals[64];
Bitboard fileAndRank[64];
u8 lineDirection[64][64];
Bitboard between[64][64];
Bitboard rookMask[64];
Bitboard bishopMask[64];
Bitboard rookTable[102400];
Bitboard bishopTable[5248];
u32 rookBlock[64];
u32 bishopBlock[64];

// Index bits per square are fixed: 12 in the rook's corners, 11 on the rest of
// the edge, 10 inside; the bishop's 6/5/7/9 by ring.
const i32 rookShift[64] = {
    52, 53, 53, 53, 53, 53, 53, 52,
    53, 54, 54, 54, 54, 54, 54, 53,
    53, 54, 54, 54, 54, 54, 54, 53,
    53, 54, 54, 54, 54, 54, 54, 53,
    53, 54, 54, 54, 54, 54, 54, 53,
    53, 54, 54, 54, 54, 54, 54, 53,
    53, 54, 54, 54, 54, 54, 54, 53,
    52, 53, 53, 53, 53, 53, 53, 52,
};
const i32 bishopShift[64] = {
    58, 59, 59, 59, 59, 59, 59, 58,
    59, 59, 59, 59, 59, 59, 59, 59,
    59, 59, 57, 57, 57, 57, 59, 59,
    59, 59, 57, 55, 55, 57, 59, 59,
    59, 59, 57, 55, 55, 57, 59, 59,
    59, 59, 57, 57, 57, 57, 59, 59,
    59, 59, 59, 59, 59, 59, 59, 59,
    58, 59, 59, 59, 59, 59, 59, 58,
};

namespace {

constexpr int RookSteps[4][2] = {{0, 1}, {0, -1}, {1, 0}, {-1, 0}};
constexpr int BishopSteps[4][2] = {{1, 1}, {1, -1}, {-1, 1}, {-1, -1}};

bool onBoard(int file, int rank) { return file >= 0 && file < 8 && rank >= 0 && rank < 8; }

Bitboard stepTargets(int sq, const int (*steps)[2], int count) {
    Bitboard b = 0;
    for (int i = 0; i < count; ++i) {
        int f = fileOf(sq) + steps[i][0], r = rankOf(sq) + steps[i][1];
        if (onBoard(f, r)) b |= bitOf(makeSquare(f, r));
    }
    return b;
}

}  // namespace

Bitboard slidingAttacks(int sq, Bitboard occ, bool rook) {
    const int (*steps)[2] = rook ? RookSteps : BishopSteps;
    Bitboard b = 0;
    for (int d = 0; d < 4; ++d) {
        int f = fileOf(sq) + steps[d][0], r = rankOf(sq) + steps[d][1];
        while (onBoard(f, r)) {
            Bitboard s = bitOf(makeSquare(f, r));
            b |= s;
            if (occ & s) break;
            f += steps[d][0];
            r += steps[d][1];
        }
    }
    return b;
}

Bitboard slidingMask(int sq, bool rook) {
    const int (*steps)[2] = rook ? RookSteps : BishopSteps;
    Bitboard b = 0;
    for (int d = 0; d < 4; ++d) {
        int f = fileOf(sq) + steps[d][0], r = rankOf(sq) + steps[d][1];
        // A square counts while the ray goes on beyond it: the last square of
        // each ray never changes the attack set.
        while (onBoard(f + steps[d][0], r + steps[d][1])) {
            b |= bitOf(makeSquare(f, r));
            f += steps[d][0];
            r += steps[d][1];
        }
    }
    return b;
}

namespace {

void fillSliderTable(Bitboard* table, u32* block, Bitboard* masks, const i32* shifts, const u64* magics, bool rook) {
    u32 total = 0;
    for (int sq = 0; sq < 64; ++sq) {
        masks[sq] = slidingMask(sq, rook);
        block[sq] = total;
        Bitboard mask = masks[sq], subset = 0;
        do {
            table[total + ((subset * magics[sq]) >> shifts[sq])] = slidingAttacks(sq, subset, rook);
            subset = (subset - mask) & mask;
        } while (subset);
        total += u32(1) << (64 - shifts[sq]);
    }
}

}  // namespace

void initAttackTables() {
    // The tables never change once built; every protocol start-up calls this.
    static bool built = false;
    if (built) return;
    built = true;
    for (int sq = 0; sq < 64; ++sq) {
        squareMask[sq] = bitOf(sq);
        clearMask[sq] = ~bitOf(sq);
    }

    static constexpr int KnightSteps[8][2] = {{1, 2}, {2, 1}, {2, -1}, {1, -2}, {-1, -2}, {-2, -1}, {-2, 1}, {-1, 2}};
    static constexpr int KingSteps[8][2] = {{1, 0}, {1, 1}, {0, 1}, {-1, 1}, {-1, 0}, {-1, -1}, {0, -1}, {1, -1}};
    static constexpr int WhitePawnSteps[2][2] = {{-1, 1}, {1, 1}};
    static constexpr int BlackPawnSteps[2][2] = {{-1, -1}, {1, -1}};
    for (int sq = 0; sq < 64; ++sq) {
        pawnAttacks[White][sq] = stepTargets(sq, WhitePawnSteps, 2);
        pawnAttacks[Black][sq] = stepTargets(sq, BlackPawnSteps, 2);
        knightAttacks[sq] = stepTargets(sq, KnightSteps, 8);
        kingAttacks[sq] = stepTargets(sq, KingSteps, 8);
    }

    for (int sq = 0; sq < 64; ++sq) {
        diagonalLine[sq] = antiDiagonalLine[sq] = 0;
        for (int t = 0; t < 64; ++t) {
            if (fileOf(t) - rankOf(t) == fileOf(sq) - rankOf(sq)) diagonalLine[sq] |= bitOf(t);
            if (fileOf(t) + rankOf(t) == fileOf(sq) + rankOf(sq)) antiDiagonalLine[sq] |= bitOf(t);
        }
        bothDiagonals[sq] = diagonalLine[sq] | antiDiagonalLine[sq];
        fileAndRank[sq] = (FileA << fileOf(sq)) | (Rank1 << (sq & 56));
    }

    for (int a = 0; a < 64; ++a) {
        for (int b = 0; b < 64; ++b) {
            u8 dir = 0;
            if (a != b) {
                if (fileOf(a) == fileOf(b)) dir = 1;
                else if (rankOf(a) == rankOf(b)) dir = 2;
                else if (fileOf(a) - rankOf(a) == fileOf(b) - rankOf(b)) dir = 3;
                else if (fileOf(a) + rankOf(a) == fileOf(b) + rankOf(b)) dir = 4;
            }
            lineDirection[a][b] = dir;
        }
    }
    for (int a = 0; a < 64; ++a) {
        for (int b = 0; b < 64; ++b) {
            Bitboard squares = 0;
            if (lineDirection[a][b]) {
                int df = (fileOf(b) > fileOf(a)) - (fileOf(b) < fileOf(a));
                int dr = (rankOf(b) > rankOf(a)) - (rankOf(b) < rankOf(a));
                for (int s = a + df + 8 * dr; s != b; s += df + 8 * dr) squares |= bitOf(s);
            }
            between[a][b] = squares;
        }
    }

    for (Bitboard& b : bishopTable) b = 0;
    for (Bitboard& b : rookTable) b = 0;
    fillSliderTable(bishopTable, bishopBlock, bishopMask, bishopShift, bishopMagic, false);
    fillSliderTable(rookTable, rookBlock, rookMask, rookShift, rookMagic, true);
}
