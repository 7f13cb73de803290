// Shared by the fuzz harnesses: turning the fuzzer's bytes into text, a
// failure that every build reports the same way (libFuzzer, or the replay
// program under the sanitizers), and the from-scratch check of a Position.
#pragma once
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "board/bitboard.h"
#include "board/keys.h"
#include "board/position.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size);
extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv);

namespace fuzz {

[[noreturn]] inline void fail(const char* what, const char* detail = "") {
    std::fprintf(stderr, "fuzz check failed: %s %s\n", what, detail);
    std::fflush(stderr);
    std::abort();
}

inline void check(bool ok, const char* what, const char* detail = "") {
    if (!ok) fail(what, detail);
}

// The bytes as a C string: everything up to the first NUL.
inline std::string text(const uint8_t* data, size_t size) {
    const void* nul = std::memchr(data, 0, size);
    const size_t length = nul ? size_t(static_cast<const uint8_t*>(nul) - data) : size;
    return std::string(reinterpret_cast<const char*>(data), length);
}

// Sends the program's standard output (board printouts, protocol replies)
// to /dev/null: the harnesses check state, not text, and writing it would
// cost more than the work under test. QUORLE_FUZZ_SHOW=1 keeps it, to look
// at what a replayed input does.
inline void silenceStdout() {
    if (std::getenv("QUORLE_FUZZ_SHOW")) return;
    if (!std::freopen("/dev/null", "w", stdout)) fail("cannot silence stdout");
}

// Every incremental field of the Position equals its value from scratch;
// returns the first field that does not, or nullptr.
// kingCaptured: a move just took a king (possible only on boards where the
// side not to move stood in check); nothing keeps that colour's kingSquare
// on its remaining king then.
inline const char* inconsistency(const Position& pos, bool kingCaptured = false) {
    Bitboard colour[2] = {0, 0};
    i32 material[2] = {0, 0}, phase[2] = {0, 0};
    u64 signature = 0;
    for (int c = 0; c < 2; ++c) {
        if (pos.pieces[c][Empty] || pos.pieces[c][7]) return "spare piece boards";
        for (int p = Pawn; p <= King; ++p) {
            Bitboard b = pos.pieces[c][p];
            if (colour[c] & b) return "piece boards overlap";
            colour[c] |= b;
            while (b) {
                const int s = popLowest(b);
                if (pos.board[s] != p) return "board array";
                material[c] += MaterialValue[p];
                phase[c] += PhaseWeight[p];
                signature += signatureIncrement(c, p);
            }
        }
        if (colour[c] != pos.colourOccupied[c]) return "colour occupancy";
        if (material[c] != pos.material[c]) return "material";
        if (phase[c] != pos.phase[c]) return "phase";
        if (!kingCaptured && pos.pieces[c][King] && !(pos.pieces[c][King] & bitOf(pos.kingSquare[c])))
            return "king square";
    }
    if (colour[0] & colour[1]) return "colours overlap";
    if (pos.occupied != (colour[0] | colour[1])) return "occupied";
    for (int s = 0; s < 64; ++s)
        if (!(pos.occupied & bitOf(s)) && pos.board[s] != Empty) return "piece on an empty square";
    if (signature != pos.materialSignature) return "material signature";
    if (pos.stage != stageOf(phase[0] + phase[1])) return "stage";
    if (pos.opponent != (pos.sideToMove ^ 1)) return "opponent";
    if (pos.sideToMove != White && pos.sideToMove != Black) return "side to move";
    if (pos.epFile > 8) return "en passant file";
    if (pos.castleRights > 15) return "castling rights";
    if (pos.hashKey != computeHashKey(pos)) return "hash key";
    if (pos.pawnKey != computePawnKey(pos)) return "pawn key";
    if (pos.historyCount < 0 || pos.historyCount > HistoryCapacity) return "history count";
    if (pos.ply < 0 || pos.ply > HistoryCapacity) return "key stack count";
    return nullptr;
}

inline void checkConsistent(const Position& pos, const char* when, bool kingCaptured = false) {
    if (const char* what = inconsistency(pos, kingCaptured)) fail(when, what);
}

// Bit-for-bit equality of everything a make/unmake pair restores: the
// fields before the stacks and the live parts of both stacks.
inline bool samePosition(const Position& a, const Position& b) {
    if (std::memcmp(&a, &b, offsetof(Position, historyCount)) != 0) return false;
    if (a.historyCount != b.historyCount || a.ply != b.ply) return false;
    if (std::memcmp(a.history, b.history, sizeof(HistoryEntry) * size_t(a.historyCount)) != 0) return false;
    return std::memcmp(a.keyStack, b.keyStack, sizeof(u64) * size_t(a.ply)) == 0;
}

// Copies what samePosition compares (the stacks only as far as they are live).
inline void snapshot(Position& to, const Position& from) {
    std::memcpy(&to, &from, offsetof(Position, historyCount));
    to.historyCount = from.historyCount;
    to.ply = from.ply;
    std::memcpy(to.history, from.history, sizeof(HistoryEntry) * size_t(from.historyCount));
    std::memcpy(to.keyStack, from.keyStack, sizeof(u64) * size_t(from.ply));
}

}  // namespace fuzz
