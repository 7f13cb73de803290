#include "board/consistency.h"

#include <cstdio>
#include <cstdlib>

#include "board/keys.h"

const char* incrementalStateFault(const Position& pos) {
    Bitboard occupied = 0;
    for (int c = Black; c <= White; ++c) {
        if (pos.pieces[c][Empty] || pos.pieces[c][7]) return "pieces (spare boards)";
        Bitboard colour = 0;
        i32 material = 0, phase = 0;
        for (int p = Pawn; p <= King; ++p) {
            const Bitboard b = pos.pieces[c][p];
            if (b & colour) return "pieces (two types on one square)";
            colour |= b;
            material += MaterialValue[p] * popCount(b);
            phase += PhaseWeight[p] * popCount(b);
        }
        if (colour & occupied) return "pieces (both colours on one square)";
        if (colour != pos.colourOccupied[c]) return "colourOccupied";
        occupied |= colour;
        if (material != pos.material[c]) return "material";
        if (phase != pos.phase[c]) return "phase";
        if (pos.pieces[c][King] && pos.pieces[c][King] != bitOf(pos.kingSquare[c])) return "kingSquare";
    }
    if (occupied != pos.occupied) return "occupied";
    // Every piece stands in the board array, and nothing else does.
    int filled = 0;
    for (int sq = 0; sq < SquareCount; ++sq) filled += pos.board[sq] != Empty;
    if (filled != popCount(occupied)) return "board";
    for (int c = Black; c <= White; ++c)
        for (int p = Pawn; p <= King; ++p)
            for (Bitboard b = pos.pieces[c][p]; b;)
                if (pos.board[popLowest(b)] != p) return "board";
    u64 signature = 0;
    for (int c = Black; c <= White; ++c)
        for (int p = Pawn; p <= Queen; ++p) signature += signatureIncrement(c, p) * u64(popCount(pos.pieces[c][p]));
    if (signature != pos.materialSignature) return "materialSignature";
    if (pos.stage != stageOf(pos.phase[Black] + pos.phase[White])) return "stage";
    if (pos.opponent != (pos.sideToMove ^ 1)) return "opponent";
    if (pos.hashKey != computeHashKey(pos)) return "hashKey";
    if (pos.pawnKey != computePawnKey(pos)) return "pawnKey";
    return nullptr;
}

void abortOnStateFault(const Position& pos, const char* where) {
    const char* fault = incrementalStateFault(pos);
    if (fault == nullptr) return;
    std::fprintf(stderr, "incremental state wrong after %s: %s\n", where, fault);
    std::abort();
}
