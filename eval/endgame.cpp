// Elementary endings with a known result, and scale factors for material
// balances the stronger side rarely wins.
#include "eval/endgame.h"

#include "board/bitboard.h"
#include "board/position.h"
#include "eval/tables.h"

namespace {

// One colour's half of the material signature, 4-bit counters.
constexpr u32 P = 0x1, N = 0x10, B = 0x100, R = 0x1000, Q = 0x10000;

constexpr EndgameVerdict exactValue(i32 value) { return {true, value, 32}; }
constexpr EndgameVerdict scaled(i32 scale) { return {false, 0, scale}; }

constexpr bool isMinor(u32 side) { return side == N || side == B; }

// A king drives the bare king to the edge: positive for the strong side.
i32 mateNetValue(const Position& pos, int strong, i32 material) {
    const int weak = strong ^ 1;
    const int strongKing = pos.kingSquare[strong] & 63;
    const int weakKing = pos.kingSquare[weak] & 63;
    const i32 value = material + edgeBonus[weakKing] + kingCloseness[evalmask::Distance[strongKing][weakKing]];
    return pos.sideToMove == strong ? value : -value;
}

EndgameVerdict kingPawnKing(const Position& pos, int strong) {
    const int weak = strong ^ 1;
    int pawn = lowestSquare(pos.pieces[strong][Pawn]);
    int attacker = pos.kingSquare[strong] & 63;
    int defender = pos.kingSquare[weak] & 63;
    if (strong == Black) {  // the frame has the pawn moving up
        pawn ^= 56;
        attacker ^= 56;
        defender ^= 56;
    }
    if (fileOf(pawn) >= 4) {  // and on files a-d
        pawn ^= 7;
        attacker ^= 7;
        defender ^= 7;
    }
    // A pawn on its first or last rank (only a hand-made FEN puts it there)
    // lies outside the bitbase: leave it to the general evaluation.
    if (rankOf(pawn) < 1 || rankOf(pawn) > 6) return scaled(32);
    const int pawnSideToMove = pos.sideToMove == strong;
    if (!kpkWon(pawnSideToMove, pawn, attacker, defender)) return exactValue(0);
    const i32 value = 100 + 8 * rankOf(pawn);
    return exactValue(pawnSideToMove ? value : -value);
}

}  // namespace

EndgameVerdict recogniseEndgame(const Position& pos) {
    if (bareKingsOrOneMinor(pos)) return exactValue(0);

    const u32 side[ColourCount] = {u32(pos.materialSignature), u32(pos.materialSignature >> 32)};
    for (int strong = Black; strong <= White; ++strong) {
        const u32 s = side[strong], w = side[strong ^ 1];
        if (w == 0) {
            if (s == Q) return exactValue(mateNetValue(pos, strong, 975));
            if (s == R) return exactValue(mateNetValue(pos, strong, 500));
            if (s == P) return kingPawnKing(pos, strong);
            if (s == 2 * N) return exactValue(0);
        }
        if (isMinor(s) && isMinor(w)) return exactValue(0);
        if ((s == 2 * N || s == N + B) && isMinor(w)) return scaled(2);
        if (s == 2 * N && w == 2 * N) return scaled(2);
        if (s == 2 * B && isMinor(w)) return scaled(4);
        if (s == R && isMinor(w)) return scaled(8);
        if (isMinor(s) && w == P) return scaled(8);
    }
    return scaled(32);
}
