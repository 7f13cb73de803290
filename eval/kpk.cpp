// King and pawn against king: a bitbase built by retrograde analysis at
// start-up. Frame: the pawn moves up the board and stands on files a-d; the
// pawn's side is the attacker.
//
// The analysis runs on 64 positions at once: for a pawn square, a side to
// move and an attacking king square, one bitboard holds the defending-king
// squares from which the pawn's side wins.
#include <array>
#include <cstring>

#include "eval/endgame.h"
#include "eval/tables.h"

namespace {

u8 kpkBitbase[KpkBytes];
bool kpkBuilt = false;

// The up to eight neighbours of each square.
constexpr std::array<Bitboard, 64> Neighbours = [] {
    std::array<Bitboard, 64> n{};
    for (int a = 0; a < 64; ++a)
        for (int b = 0; b < 64; ++b)
            if (evalmask::Distance[a][b] == 1) n[a] |= bitOf(b);
    return n;
}();

// The squares a pawn on `pawn` attacks, as a set.
Bitboard pawnCaptures(int pawn) { return pawnAttackSpan(White, bitOf(pawn)); }

// King steps as square differences, and the squares a step may start from
// without leaving the board.
constexpr int Steps[8] = {8, -8, 1, -1, 9, 7, -7, -9};
constexpr Bitboard StepFrom[8] = {~Rank8, ~Rank1, ~FileH, ~FileA, ~(FileH | Rank8), ~(FileA | Rank8),
                                  ~(FileH | Rank1), ~(FileA | Rank1)};

// The squares from which a step lands in `targets`.
inline Bitboard stepOrigins(Bitboard targets, int step) {
    const Bitboard back = Steps[step] > 0 ? targets >> Steps[step] : targets << -Steps[step];
    return back & StepFrom[step];
}

// Won sets by [pawnSideToMove][frame pawn index 0..23][attacking king], over
// the defending king's square. A pawn only moves forward, so once every pawn
// square further up is settled, the positions of one pawn square depend only
// on each other: they are solved one pawn square at a time, from the seventh
// rank down, each to its fixed point. (Winning is the least fixed point of a
// monotone rule, so the order of the passes cannot change the result.)
struct Solver {
    Bitboard won[2][24][64] = {};

    static int frame(int pawn) { return 4 * ((pawn >> 3) - 1) + (pawn & 7); }

    // Legal with the defender to move: three different squares, kings apart.
    static Bitboard legalDefenders(int pawn, int a) {
        if (a == pawn) return 0;
        return ~Neighbours[a] & ~bitOf(a) & ~bitOf(pawn);
    }

    // Pawn's side to move: a king step to a won position, or a pawn step
    // (onto an empty square) to a won position or to a promotion the
    // defender cannot take at once.
    Bitboard attackerWins(int pawn, int a) const {
        Bitboard w = 0;
        for (Bitboard b = Neighbours[a] & ~bitOf(pawn); b;) w |= won[0][frame(pawn)][popLowest(b)];
        const int push = pawn + 8;
        const Bitboard pushFree = ~bitOf(push);  // a defending king there blocks the pawn
        if (push == a) {
            // The own king blocks the pawn.
        } else if (push >= 56) {
            w |= (Neighbours[a] & bitOf(push)) ? pushFree : ~Neighbours[push] & pushFree;
        } else {
            w |= won[0][frame(push)][a] & pushFree;
            if (pawn < 16) w |= won[0][frame(pawn + 16)][a] & pushFree;
        }
        // With the pawn's side to move the defending king cannot stand in check.
        return w & legalDefenders(pawn, a) & ~pawnCaptures(pawn);
    }

    // Defender to move: at least one legal king step and all of them to won
    // positions; taking the undefended pawn draws. No step: mate when the
    // pawn gives check, stalemate otherwise.
    Bitboard defenderLoses(int pawn, int a) const {
        const Bitboard allowed = ~Neighbours[a] & ~pawnCaptures(pawn);
        const Bitboard good = won[1][frame(pawn)][a] & ~bitOf(pawn);
        Bitboard anyMove = 0, badMove = 0;
        for (int step = 0; step < 8; ++step) {
            anyMove |= stepOrigins(allowed, step);
            badMove |= stepOrigins(allowed & ~good, step);
        }
        return legalDefenders(pawn, a) & ~badMove & (anyMove | pawnCaptures(pawn));
    }

    void solve(int pawn) {
        const int p = frame(pawn);
        for (bool changed = true; changed;) {
            changed = false;
            for (int a = 0; a < 64; ++a) {
                const Bitboard w = attackerWins(pawn, a);
                changed |= w != won[1][p][a];
                won[1][p][a] = w;
            }
            for (int a = 0; a < 64; ++a) {
                const Bitboard w = defenderLoses(pawn, a);
                changed |= w != won[0][p][a];
                won[0][p][a] = w;
            }
        }
    }

    void solveAll() {
        for (int rank = 6; rank >= 1; --rank)
            for (int file = 0; file < 4; ++file) solve(rank * 8 + file);
    }
};

}  // namespace

void initKpkBitbase() {
    if (kpkBuilt) return;
    static Solver solver;  // 24 KB: kept off the stack
    solver.solveAll();
    // The 64 defending-king squares of one (side, pawn, attacking king) are 64
    // consecutive bits of the bitbase: 8 bytes, lowest square first.
    for (int stm = 0; stm < 2; ++stm)
        for (int p = 0; p < 24; ++p)
            for (int a = 0; a < 64; ++a) {
                const int pawn = 8 * (p / 4 + 1) + p % 4;
                const Bitboard w = solver.won[stm][p][a];
                u8* bytes = kpkBitbase + (kpkIndex(stm, pawn, a, 0) >> 3);
                for (int k = 0; k < 8; ++k) bytes[k] = u8(w >> (8 * k));
            }
    kpkBuilt = true;
}

bool kpkWon(int pawnSideToMove, int pawnSq, int attackerKing, int defenderKing) {
    const int bit = kpkIndex(pawnSideToMove, pawnSq, attackerKing, defenderKing);
    return (kpkBitbase[bit >> 3] >> (bit & 7)) & 1;
}
