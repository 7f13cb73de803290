// Evaluation tables: square values, mobility, outposts, king safety, passed
// pawns and the masks the pawn-structure code uses.
#pragma once
#include <array>

#include "board/bitboard.h"

// Square values by colour, piece type and square. Black's half is written in
// the source, except the bishop's endgame values, which are the knight's;
// White's half is Black's mirrored vertically (White[s] = Black[s ^ 56]). Both
// are completed by initEvaluationTables().
extern i32 pieceSquareMg[ColourCount][PieceTypeCount][SquareCount];
extern i32 pieceSquareEg[ColourCount][PieceTypeCount][SquareCount];

// Mobility by the number of counted squares; one table serves both sums.
extern const i32 knightMobility[16];
extern const i32 bishopMobility[16];
extern const i32 rookMobility[16];
extern const i32 queenMobility[32];

// Knight outpost bonus by colour and square (White half mirrored at start-up).
extern i32 outpostBonus[ColourCount][SquareCount];

// King shelter penalty by (relative rank - 1) of the nearest own pawn on a
// file next to the king; index 0 also stands for a file without own pawn.
extern const i32 kingShelterPenalty[8];
// By the weighted count of enemy attacks on the king's neighbourhood (0..31).
extern const i32 kingAttackPenalty[32];

// Passed-pawn bonus by relative rank - 1.
extern const i32 passedBonusMg[8];
extern const i32 passedBonusEg[8];

// Mating-net terms of the elementary endings: bonus by the defending king's
// square, and by the distance between the kings.
extern const i32 edgeBonus[SquareCount];
extern const i32 kingCloseness[8];

namespace evalmask {

// Chebyshev distance between two squares.
inline constexpr std::array<std::array<u8, 64>, 64> Distance = [] {
    std::array<std::array<u8, 64>, 64> d{};
    for (int a = 0; a < 64; ++a)
        for (int b = 0; b < 64; ++b) {
            int df = fileOf(a) - fileOf(b), dr = rankOf(a) - rankOf(b);
            if (df < 0) df = -df;
            if (dr < 0) dr = -dr;
            d[a][b] = u8(df > dr ? df : dr);
        }
    return d;
}();

// Squares of the files next to a file.
inline constexpr std::array<Bitboard, 8> AdjacentFiles = [] {
    std::array<Bitboard, 8> m{};
    for (int f = 0; f < 8; ++f)
        m[f] = (f > 0 ? FileA << (f - 1) : 0) | (f < 7 ? FileA << (f + 1) : 0);
    return m;
}();

// Ranks strictly ahead of a square's rank, in the colour's forward direction.
inline constexpr Bitboard ranksAhead(int colour, int sq) {
    int r = rankOf(sq);
    if (colour == White) return r == 7 ? 0 : ~Bitboard(0) << (8 * (r + 1));
    return r == 0 ? 0 : ~Bitboard(0) >> (8 * (8 - r));
}

// By colour and square: the squares in front of it on its own file.
inline constexpr std::array<std::array<Bitboard, 64>, 2> ForwardFile = [] {
    std::array<std::array<Bitboard, 64>, 2> m{};
    for (int c = 0; c < 2; ++c)
        for (int s = 0; s < 64; ++s) m[c][s] = ranksAhead(c, s) & (FileA << fileOf(s));
    return m;
}();

// By colour and square: the squares in front of it on its own and the adjacent
// files; no enemy pawn there (and no own pawn ahead) makes a pawn passed.
inline constexpr std::array<std::array<Bitboard, 64>, 2> PassedSpan = [] {
    std::array<std::array<Bitboard, 64>, 2> m{};
    for (int c = 0; c < 2; ++c)
        for (int s = 0; s < 64; ++s)
            m[c][s] = ranksAhead(c, s) & ((FileA << fileOf(s)) | AdjacentFiles[fileOf(s)]);
    return m;
}();

// By colour and square: the adjacent-file squares on its rank or behind it,
// where an own pawn keeps it from being backward.
inline constexpr std::array<std::array<Bitboard, 64>, 2> SupportSpan = [] {
    std::array<std::array<Bitboard, 64>, 2> m{};
    for (int c = 0; c < 2; ++c)
        for (int s = 0; s < 64; ++s) m[c][s] = ~ranksAhead(c, s) & AdjacentFiles[fileOf(s)];
    return m;
}();

}  // namespace evalmask

// Relative rank 0..7 (0 = the colour's own back rank).
inline constexpr int relativeRank(int colour, int sq) { return colour == White ? rankOf(sq) : 7 - rankOf(sq); }

// The square in front of a pawn as a set; empty when the pawn stands on the
// last rank (possible only in a hand-made FEN).
inline constexpr Bitboard stopSquare(int colour, int sq) {
    return colour == White ? bitOf(sq) << 8 : bitOf(sq) >> 8;
}

// Every square a colour's pawns attack.
inline constexpr Bitboard pawnAttackSpan(int colour, Bitboard pawns) {
    return colour == White ? ((pawns & ~FileA) << 7) | ((pawns & ~FileH) << 9)
                           : ((pawns & ~FileA) >> 9) | ((pawns & ~FileH) >> 7);
}
