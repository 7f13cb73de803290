// King and pawn against king: a bitbase built by retrograde analysis at
// start-up. Frame: the pawn moves up the board and stands on files a-d; the
// pawn's side is the attacker.
#include <array>
#include <vector>

#include "eval/endgame.h"
#include "eval/tables.h"

namespace {

u8 kpkBitbase[KpkBytes];
bool kpkBuilt = false;

enum : u8 { Unknown = 0, Won = 1, Illegal = 2 };

// The up to eight neighbours of each square.
constexpr std::array<Bitboard, 64> Neighbours = [] {
    std::array<Bitboard, 64> n{};
    for (int a = 0; a < 64; ++a)
        for (int b = 0; b < 64; ++b)
            if (evalmask::Distance[a][b] == 1) n[a] |= bitOf(b);
    return n;
}();

bool adjacent(int a, int b) { return evalmask::Distance[a][b] <= 1; }

// The squares a pawn on `pawn` attacks, as a set.
Bitboard pawnCaptures(int pawn) { return pawnAttackSpan(White, bitOf(pawn)); }

struct Solver {
    // [pawnSideToMove][pawn square][attacking king][defending king]
    std::vector<u8> state = std::vector<u8>(2 * 64 * 64 * 64, Illegal);

    static int at(int stm, int pawn, int a, int d) { return ((stm * 64 + pawn) * 64 + a) * 64 + d; }
    bool won(int stm, int pawn, int a, int d) const { return state[at(stm, pawn, a, d)] == Won; }

    void markLegal() {
        for (int pawn = 8; pawn < 56; ++pawn) {
            if ((pawn & 7) > 3) continue;
            for (int a = 0; a < 64; ++a)
                for (int d = 0; d < 64; ++d) {
                    if (a == pawn || d == pawn || a == d || adjacent(a, d)) continue;
                    state[at(0, pawn, a, d)] = Unknown;
                    // With the attacker to move the defending king cannot stand in check.
                    if (!(pawnCaptures(pawn) & bitOf(d))) state[at(1, pawn, a, d)] = Unknown;
                }
        }
    }

    bool attackerWins(int pawn, int a, int d) const {
        for (Bitboard b = Neighbours[a] & ~bitOf(pawn) & ~Neighbours[d]; b;)
            if (won(0, pawn, popLowest(b), d)) return true;
        const int push = pawn + 8;
        if (push == a || push == d) return false;
        if (push >= 56) return !adjacent(push, d) || adjacent(push, a);  // promotes
        if (won(0, push, a, d)) return true;
        const int jump = pawn + 16;
        return pawn < 16 && jump != a && jump != d && won(0, jump, a, d);
    }

    bool defenderLoses(int pawn, int a, int d) const {
        bool anyMove = false;
        for (Bitboard b = Neighbours[d] & ~Neighbours[a] & ~pawnCaptures(pawn); b;) {
            const int t = popLowest(b);
            if (t == pawn) return false;  // takes the undefended pawn: a draw
            anyMove = true;
            if (!won(1, pawn, a, t)) return false;
        }
        // No move: mate when the pawn gives check, stalemate otherwise.
        return anyMove || (pawnCaptures(pawn) & bitOf(d));
    }

    void solve() {
        for (bool changed = true; changed;) {
            changed = false;
            for (int stm = 1; stm >= 0; --stm)
                for (int pawn = 8; pawn < 56; ++pawn)
                    for (int a = 0; a < 64; ++a)
                        for (int d = 0; d < 64; ++d) {
                            u8& s = state[at(stm, pawn, a, d)];
                            if (s != Unknown) continue;
                            if (stm ? attackerWins(pawn, a, d) : defenderLoses(pawn, a, d)) {
                                s = Won;
                                changed = true;
                            }
                        }
        }
    }
};

}  // namespace

void initKpkBitbase() {
    if (kpkBuilt) return;
    Solver solver;
    solver.markLegal();
    solver.solve();
    for (int stm = 0; stm < 2; ++stm)
        for (int pawn = 8; pawn < 56; ++pawn) {
            if ((pawn & 7) > 3) continue;
            for (int a = 0; a < 64; ++a)
                for (int d = 0; d < 64; ++d)
                    if (solver.won(stm, pawn, a, d)) {
                        const int bit = kpkIndex(stm, pawn, a, d);
                        kpkBitbase[bit >> 3] |= u8(1 << (bit & 7));
                    }
        }
    kpkBuilt = true;
}

bool kpkWon(int pawnSideToMove, int pawnSq, int attackerKing, int defenderKing) {
    const int bit = kpkIndex(pawnSideToMove, pawnSq, attackerKing, defenderKing);
    return (kpkBitbase[bit >> 3] >> (bit & 7)) & 1;
}
