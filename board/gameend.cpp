#include "board/gameend.h"

#include "board/keys.h"
#include "board/legality.h"

namespace {

// a1 is a dark square.
constexpr Bitboard DarkSquares = 0xAA55AA55AA55AA55ULL;

// The key of a position the side to move stands in, with the en passant file
// taken out when no pawn of the side to move stands beside the pawn that
// advanced two squares: that right is no right, and the position equals the
// same one without it. Every position since the last pawn move has the pawns
// of the current one, so the current pawns decide for all of them.
u64 repetitionKey(const Position& pos, u64 key, int epFile) {
    if (epFile == 0) return key;
    const int us = pos.sideToMove;
    const int rank = us == White ? 4 : 3;  // where the enemy pawn landed
    const int pushed = makeSquare(epFile - 1, rank);
    Bitboard beside = 0;
    if (epFile > 1) beside |= bitOf(pushed - 1);
    if (epFile < 8) beside |= bitOf(pushed + 1);
    if (pos.pieces[us][Pawn] & beside) return key;
    return key ^ epKey[epFile - 1];
}

}  // namespace

bool insufficientMaterial(const Position& pos) {
    for (int colour = 0; colour < ColourCount; ++colour) {
        const Bitboard* p = pos.pieces[colour];
        if (p[Pawn] | p[Rook] | p[Queen]) return false;
    }
    const Bitboard knights = pos.pieces[White][Knight] | pos.pieces[Black][Knight];
    const Bitboard bishops = pos.pieces[White][Bishop] | pos.pieces[Black][Bishop];
    const int minors = popCount(knights | bishops);
    if (minors <= 1) return true;  // KK, KNK, KBK
    // KBKB with both bishops on squares of one colour.
    return knights == 0 && minors == 2 && popCount(pos.pieces[White][Bishop]) == 1 &&
           ((bishops & DarkSquares) == 0 || (bishops & ~DarkSquares) == 0);
}

int repetitionCount(const Position& pos) {
    const u64 key = repetitionKey(pos, pos.hashKey, pos.epFile);
    const int window = pos.fiftyCount < pos.historyCount ? pos.fiftyCount : pos.historyCount;
    int count = 1;
    // Only positions with the same side to move: every second one back.
    for (int back = 2; back <= window; back += 2) {
        const HistoryEntry& saved = pos.history[pos.historyCount - back];
        if (repetitionKey(pos, saved.hashKey, saved.epFile) == key) ++count;
    }
    return count;
}

GameEnd gameEndOf(Position& pos) {
    if (countLegalMoves(pos) == 0) {
        if (!sideToMoveInCheck(pos)) return GameEnd::Stalemate;
        return pos.sideToMove == Black ? GameEnd::WhiteMates : GameEnd::BlackMates;
    }
    if (insufficientMaterial(pos)) return GameEnd::InsufficientMaterial;
    if (pos.fiftyCount >= 100) return GameEnd::FiftyMoves;
    if (repetitionCount(pos) >= 3) return GameEnd::Repetition;
    return GameEnd::None;
}
