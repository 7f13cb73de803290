// Tapered static evaluation: every term is summed from White's view into a
// middle-game and an end-game sum, blended by the phase, scaled for drawish
// material, and returned from the side to move's view.
#include "eval/evaluate.h"

#include <atomic>
#include <cstdint>

#include "board/attacks.h"
#include "board/position.h"
#include "eval/endgame.h"
#include "eval/pawns.h"
#include "eval/tables.h"
#include "eval/strength.h"

namespace {

constexpr i32 Tempo = 5;
constexpr i32 BishopPairBonus = 50;
constexpr i32 NoPawnsPenalty = 50;
constexpr i32 FullArmy = 4075;  // material of a complete army

constexpr i32 BlockedCentrePawn = 20;
constexpr i32 TrappedMinor = 100;
constexpr i32 RookShutIn = 50;
constexpr i32 RookOpenFile = 20;
constexpr i32 RookHalfOpenFile = 10;
constexpr i32 RookOnSeventh = 20;
constexpr i32 QueenOnSeventh = 10;
constexpr i32 QueenEarlyMove = 20;
constexpr i32 KingInCentreOrUp = 20;

constexpr Bitboard sq(int s) { return bitOf(s); }

bool has(Bitboard set, Bitboard squares) { return (set & squares) == squares; }

// Middle-game-only patterns (blocked centre pawns, trapped minor pieces, rooks
// shut in by their own king), White's view.
i32 patternTerms(const Position& pos) {
    const Bitboard* w = pos.pieces[White];
    const Bitboard* b = pos.pieces[Black];
    const Bitboard occ = pos.occupied;
    i32 v = 0;

    if (has(w[Pawn], sq(D2)) && (occ & sq(D3))) v -= BlockedCentrePawn;
    if (has(w[Pawn], sq(E2)) && (occ & sq(E3))) v -= BlockedCentrePawn;
    if (has(b[Pawn], sq(D7)) && (occ & sq(D6))) v += BlockedCentrePawn;
    if (has(b[Pawn], sq(E7)) && (occ & sq(E6))) v += BlockedCentrePawn;

    if (has(w[Knight], sq(A7)) && has(b[Pawn], sq(A6) | sq(B7))) v -= TrappedMinor;
    if (has(w[Knight], sq(H7)) && has(b[Pawn], sq(H6) | sq(G7))) v -= TrappedMinor;
    if (has(b[Knight], sq(A2)) && has(w[Pawn], sq(A3) | sq(B2))) v += TrappedMinor;
    if (has(b[Knight], sq(H2)) && has(w[Pawn], sq(H3) | sq(G2))) v += TrappedMinor;

    if (has(w[Bishop], sq(A7)) && has(b[Pawn], sq(B6))) v -= TrappedMinor;
    if (has(w[Bishop], sq(H7)) && has(b[Pawn], sq(G6))) v -= TrappedMinor;
    if (has(b[Bishop], sq(A2)) && has(w[Pawn], sq(B3))) v += TrappedMinor;
    if (has(b[Bishop], sq(H2)) && has(w[Pawn], sq(G3))) v += TrappedMinor;

    if ((w[King] & (sq(F1) | sq(G1) | sq(H1))) && (w[Rook] & (sq(G1) | sq(H1)))) v -= RookShutIn;
    if ((w[King] & (sq(A1) | sq(B1) | sq(C1))) && (w[Rook] & (sq(A1) | sq(B1)))) v -= RookShutIn;
    if ((b[King] & (sq(F8) | sq(G8) | sq(H8))) && (b[Rook] & (sq(G8) | sq(H8)))) v += RookShutIn;
    if ((b[King] & (sq(A8) | sq(B8) | sq(C8))) && (b[Rook] & (sq(A8) | sq(B8)))) v += RookShutIn;
    return v;
}

// Squares one colour's pieces attack, by piece type, for the enemy's king safety.
struct PieceAttacks {
    Bitboard knight = 0, bishop = 0, rook = 0, queen = 0;
};

// Square values, mobility, outposts, open files and the seventh rank of one
// colour's knights, bishops, rooks and queens, from that colour's view. The
// colour is a template argument so that its masks and tables fold to constants.
template <int C>
inline void pieceTerms(const Position& pos, const Bitboard pawnAttacks[ColourCount], PieceAttacks& attacks, i32& mgOut,
                       i32& egOut) {
    constexpr int enemy = C ^ 1;
    const Bitboard* own = pos.pieces[C];
    const Bitboard* their = pos.pieces[enemy];
    const Bitboard countable = ~pos.colourOccupied[C] & ~pawnAttacks[enemy];
    constexpr Bitboard seventh = C == White ? Rank7 : Rank2;
    constexpr Bitboard enemyBackRank = C == White ? Rank8 : Rank1;
    const Bitboard occ = pos.occupied;
    // Rooks and queens on the seventh count while the enemy king is held
    // on its back rank or enemy pawns are still on that rank.
    const bool seventhPays = (their[King] & enemyBackRank) || (their[Pawn] & seventh);
    i32 m = 0, e = 0;

    for (Bitboard b = own[Knight]; b;) {
        const int s = popLowest(b);
        const Bitboard a = knightAttacks[s];
        attacks.knight |= a;
        const i32 mob = knightMobility[popCount(a & countable)];
        m += pieceSquareMg[C][Knight][s] + mob;
        e += pieceSquareEg[C][Knight][s] + mob;
        const i32 outpost = outpostBonus[C][s];
        if (outpost && !(pawnAttacks[enemy] & bitOf(s)) && (pawnAttacks[C] & bitOf(s))) {
            m += outpost;
            e += outpost;
        }
    }
    for (Bitboard b = own[Bishop]; b;) {
        const int s = popLowest(b);
        const Bitboard a = bishopAttacks(s, occ);
        attacks.bishop |= a;
        const i32 mob = bishopMobility[popCount(a & countable)];
        m += pieceSquareMg[C][Bishop][s] + mob;
        e += pieceSquareEg[C][Bishop][s] + mob;
    }
    for (Bitboard b = own[Rook]; b;) {
        const int s = popLowest(b);
        const Bitboard a = rookAttacks(s, occ);
        attacks.rook |= a;
        i32 bonus = rookMobility[popCount(a & countable)];
        const Bitboard file = FileA << fileOf(s);
        if (!(own[Pawn] & file)) bonus += (their[Pawn] & file) ? RookHalfOpenFile : RookOpenFile;
        if ((bitOf(s) & seventh) && seventhPays) bonus += RookOnSeventh;
        m += pieceSquareMg[C][Rook][s] + bonus;
        e += pieceSquareEg[C][Rook][s] + bonus;
    }
    for (Bitboard b = own[Queen]; b;) {
        const int s = popLowest(b);
        const Bitboard a = queenAttacks(s, occ);
        attacks.queen |= a;
        i32 bonus = queenMobility[popCount(a & countable)];
        if ((bitOf(s) & seventh) && seventhPays) bonus += QueenOnSeventh;
        if (pos.stage == 0 && s != (C == White ? D1 : D8)) bonus -= QueenEarlyMove;
        m += pieceSquareMg[C][Queen][s] + bonus;
        e += pieceSquareEg[C][Queen][s] + bonus;
    }
    mgOut = m;
    egOut = e;
}

// Pawn shelter and attacks on the king zone, scaled by the enemy's adjusted
// material, plus the king's square values; colour C's view.
template <int C>
inline void kingTerms(const Position& pos, const PieceAttacks& enemyAttacks, i32 enemyAdjusted, i32& mgOut,
                      i32& egOut) {
    const int k = pos.kingSquare[C] & 63;
    const int kingRank = relativeRank(C, k);
    const int kingFile = fileOf(k);

    i32 shelter = 0;
    if (kingRank <= 1) {
        const Bitboard ownPawns = pos.pieces[C][Pawn];
        const int first = kingFile > 0 ? kingFile - 1 : 0;
        const int last = kingFile < 7 ? kingFile + 1 : 7;
        for (int f = first; f <= last; ++f) {
            const Bitboard onFile = ownPawns & (FileA << f);
            int index = 0;
            if (onFile) {
                // The pawn nearest the own back rank.
                index = C == White ? rankOf(lowestSquare(onFile)) : 7 - rankOf(63 - __builtin_clzll(onFile));
            }
            shelter -= kingShelterPenalty[index];
        }
    }

    const Bitboard zone = kingAttacks[k];
    int count = 2 * popCount(zone & enemyAttacks.knight) + 2 * popCount(zone & enemyAttacks.bishop) +
                3 * popCount(zone & enemyAttacks.rook) + 5 * popCount(zone & enemyAttacks.queen);
    if (count > 31) count = 31;

    // Scaled by the enemy's material: the threat fades as pieces come off.
    i32 safety = enemyAdjusted * (shelter - kingAttackPenalty[count]) / FullArmy;
    const bool centralFile = kingFile == 3 || kingFile == 4;
    if (kingRank != 0 || centralFile) safety -= KingInCentreOrUp;

    mgOut = safety + pieceSquareMg[C][King][k];
    egOut = pieceSquareEg[C][King][k];
}

// Recent evaluations by position key: the blended, scaled score (White's
// view, before the strength blend) of positions that are not known endings.
// A slot (2 MiB in all) is indexed by the key's low 18 bits and keeps the
// key's bits 16-63 above the score as a 16-bit value, so a hit has matched the
// whole key. 0 is an empty slot. The score depends on the position alone, so
// the cache never needs clearing. Shared by the search threads: each slot is
// one word, read and written whole, and checks itself.
constexpr u32 EvalCacheSlots = 1u << 18;
constexpr u64 EvalCacheValueMask = 0xffff;
std::atomic<u64> evalCache[EvalCacheSlots];

// 9. Strength limitation works on White's view. 10. Side to move's view.
inline int finalValue(const Position& pos, const Strength& strength, i32 score) {
    if (strength.limited) score = strengthBlend(strength, score, pos.hashKey);
    return pos.sideToMove == White ? score : -score;
}

// Cached: read and fill the evaluation cache (never while tracing).
template <bool Traced, bool Cached = !Traced>
int evaluateImpl(const Position& pos, const Strength& strength, EvalTrace* trace) {
    std::atomic<u64>* cacheSlot = nullptr;
    if constexpr (Cached) {
        cacheSlot = &evalCache[pos.hashKey & (EvalCacheSlots - 1)];
        const u64 entry = cacheSlot->load(std::memory_order_relaxed);
        if (entry != 0 && ((entry ^ pos.hashKey) & ~EvalCacheValueMask) == 0)
            return finalValue(pos, strength, i32(int16_t(uint16_t(entry & EvalCacheValueMask))));
    }

    // 1. Known endings.
    i32 scale = 32;
    if (pos.stage >= 2) {
        const EndgameVerdict verdict = recogniseEndgame(pos);
        if (verdict.exact) {
            if constexpr (Traced) {
                trace->exact = true;
                trace->value = verdict.value;
            }
            return verdict.value;
        }
        scale = verdict.scale;
    }

    // 2. Material and tempo.
    i32 adjusted[ColourCount];
    for (int c = Black; c <= White; ++c) {
        const u32 side = u32(pos.materialSignature >> (c == White ? 32 : 0));
        adjusted[c] = pos.material[c];
        if (((side >> 8) & 15) >= 2) adjusted[c] += BishopPairBonus;
        if ((side & 15) == 0) adjusted[c] -= NoPawnsPenalty;
    }
    const i32 base = adjusted[White] - adjusted[Black] + (pos.sideToMove == White ? Tempo : -Tempo);
    i32 mg = base, eg = base;

    // 3. Middle-game patterns.
    const i32 patterns = patternTerms(pos);
    mg += patterns;

    // 4. Pawn structure and passed pawns.
    Bitboard pawnAttacks[ColourCount] = {0, 0};
    EvalPair structure = {0, 0}, passed = {0, 0};
    if (pos.pawnKey != 0) {
        PawnEntry scratch;
        const PawnEntry& entry = evaluatePawns(pos, scratch);
        structure = {entry.scoreMg, entry.scoreEg};
        pawnAttacks[Black] = entry.attacks[Black];
        pawnAttacks[White] = entry.attacks[White];
        passed = evaluatePassedPawns(pos, entry);
    }
    mg += structure.mg + passed.mg;
    eg += structure.eg + passed.eg;

    // 5. Pieces, each colour from its own view.
    PieceAttacks attacks[ColourCount];
    i32 pieceMg[ColourCount], pieceEg[ColourCount];
    pieceTerms<Black>(pos, pawnAttacks, attacks[Black], pieceMg[Black], pieceEg[Black]);
    pieceTerms<White>(pos, pawnAttacks, attacks[White], pieceMg[White], pieceEg[White]);
    mg += pieceMg[White] - pieceMg[Black];
    eg += pieceEg[White] - pieceEg[Black];

    // 6. King safety and king square values, each colour from its own view.
    i32 kingMg[ColourCount], kingEg[ColourCount];
    kingTerms<Black>(pos, attacks[White], adjusted[White], kingMg[Black], kingEg[Black]);
    kingTerms<White>(pos, attacks[Black], adjusted[Black], kingMg[White], kingEg[White]);
    mg += kingMg[White] - kingMg[Black];
    eg += kingEg[White] - kingEg[Black];

    // 7. Blend by phase. Past 24 (extra queens) the end-game weight turns negative.
    const i32 phase = pos.phase[Black] + pos.phase[White];
    i32 score = (mg * phase + eg * (24 - phase)) / 24;

    // 8. Drawish material.
    if (scale != 32) score = score * scale / 32;

    if constexpr (Traced) {
        *trace = EvalTrace{};
        trace->scale = scale;
        trace->base = base;
        trace->patternMg = patterns;
        trace->pawnMg = structure.mg;
        trace->pawnEg = structure.eg;
        trace->passedMg = passed.mg;
        trace->passedEg = passed.eg;
        for (int c = Black; c <= White; ++c) {
            trace->pieceMg[c] = pieceMg[c];
            trace->pieceEg[c] = pieceEg[c];
            trace->kingMg[c] = kingMg[c];
            trace->kingEg[c] = kingEg[c];
        }
        trace->mg = mg;
        trace->eg = eg;
        trace->blended = score;
    }

    if constexpr (Cached) {
        if (score >= INT16_MIN && score <= INT16_MAX)
            cacheSlot->store((pos.hashKey & ~EvalCacheValueMask) | u64(uint16_t(int16_t(score))),
                             std::memory_order_relaxed);
    }

    const int value = finalValue(pos, strength, score);
    if constexpr (Traced) trace->value = value;
    return value;
}

}  // namespace

int evaluate(const Position& pos) { return evaluateImpl<false>(pos, Strength{}, nullptr); }

int evaluate(const Position& pos, const Strength& strength) { return evaluateImpl<false>(pos, strength, nullptr); }

int evaluateUncached(const Position& pos) { return evaluateImpl<false, false>(pos, Strength{}, nullptr); }

int evaluate(const Position& pos, EvalTrace& trace) {
    trace = EvalTrace{};
    trace.scale = 32;
    return evaluateImpl<true>(pos, Strength{}, &trace);
}
