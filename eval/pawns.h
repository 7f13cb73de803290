// Pawn structure and the pawn cache.
#pragma once
#include <cstddef>
#include <cstdint>

#include "board/types.h"

struct Position;

// One cache slot: everything that depends on the pawns alone.
struct PawnEntry {
    u64 key;              // pawnKey stored here; 0 in a slot never written
    int16_t scoreMg;      // structure, White minus Black
    int16_t scoreEg;
    u64 passed[ColourCount];
    u64 attacks[ColourCount];  // every square each colour's pawns attack
};

// The table fills 2 MiB; the i386 layout packs an entry into 44 bytes instead of 48.
#ifdef QUORLE_32BIT
constexpr u32 PawnTableSlots = 47662;
#else
constexpr u32 PawnTableSlots = 43690;
#endif
static_assert(PawnTableSlots == (2u << 20) / sizeof(PawnEntry), "pawn table must fill 2 MiB");

struct EvalPair {
    i32 mg;
    i32 eg;
};

// The table belongs to the calling thread: every search thread has its own.
// Frees any previous table and allocates a zeroed one; on failure reports it
// on standard error, returns false, and the evaluation runs without a cache.
bool allocatePawnTable();
void releasePawnTable();
// Replaces malloc and free for the table's block (nullptr restores them); the
// fuzzer reuses one block between sessions. A block is cleared after it is
// allocated unless readyBlocks says the allocator's blocks need no clearing:
// each holds zeroes, or what an earlier pawn table wrote there (an entry
// depends on the pawns alone, so it stays true).
void setPawnTableAllocator(void* (*allocator)(std::size_t), void (*release)(void*), bool readyBlocks = false);
bool pawnTableAllocated();

// The entry for the position's pawnKey (which must not be 0): found in the
// cache, or computed and stored. Without a table it is computed into scratch.
const PawnEntry& evaluatePawns(const Position& pos, PawnEntry& scratch);
// Passed-pawn terms, White minus Black; depend on pieces and kings too.
EvalPair evaluatePassedPawns(const Position& pos, const PawnEntry& entry);
