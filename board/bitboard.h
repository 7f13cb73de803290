// Bit helpers. The popcnt build compiles with -mpopcnt and QUORLE_POPCNT, and
// then __builtin_popcountll is one instruction; the other builds count in
// software with the same results.
#pragma once
#include "board/types.h"

#ifdef QUORLE_POPCNT
constexpr bool HasPopcnt = true;
#else
constexpr bool HasPopcnt = false;
#endif

inline int popCount(Bitboard b) {
    if constexpr (HasPopcnt) {
        return __builtin_popcountll(b);
    } else {
        b = b - ((b >> 1) & 0x5555555555555555ULL);
        b = (b & 0x3333333333333333ULL) + ((b >> 2) & 0x3333333333333333ULL);
        b = (b + (b >> 4)) & 0x0f0f0f0f0f0f0f0fULL;
        return static_cast<int>((b * 0x0101010101010101ULL) >> 56);
    }
}

// Lowest set square; b must not be empty.
inline int lowestSquare(Bitboard b) { return __builtin_ctzll(b); }

// Removes and returns the lowest set square; b must not be empty.
inline int popLowest(Bitboard& b) {
    int s = __builtin_ctzll(b);
    b &= b - 1;
    return s;
}

inline constexpr Bitboard bitOf(int sq) { return Bitboard(1) << sq; }

constexpr Bitboard FileA = 0x0101010101010101ULL;
constexpr Bitboard FileH = FileA << 7;
constexpr Bitboard Rank1 = 0xffULL;
constexpr Bitboard Rank2 = Rank1 << 8;
constexpr Bitboard Rank7 = Rank1 << 48;
constexpr Bitboard Rank8 = Rank1 << 56;
