// The transposition table: one per process, shared by every search thread;
// 16-byte slots in buckets of four, each bucket one 64-byte block.
#pragma once
#include <atomic>
#include <cstddef>

#include "board/types.h"

// One entry as the search reads it: a copy taken from the table.
struct HashEntry {
    u64 key;    // full hashKey; 0 marks an empty entry
    u32 move;
    u32 info;   // bound 0..1 | depth (quarter plies) 2..10 | age 11..15 | score 16..31 (signed)
};

// How an entry is kept: two 64-bit words, each read and written whole
// (relaxed atomics, plain moves on x86-64), the key stored XOR the data. A
// reader that meets a half-written slot (the words of two different writes)
// computes a key that is not its own and takes it for a miss.
struct TableSlot {
    std::atomic<u64> check;  // key ^ data; 0 together with data in an empty slot
    std::atomic<u64> data;   // move | info << 32
};
static_assert(sizeof(TableSlot) == 16, "a bucket of four slots must fill one 64-byte block");

// The Hash setting's range in megabytes, as the UCI option advertises it;
// the option and quorle.ini keep their values within it.
constexpr int MinHashMegabytes = 1;
constexpr int MaxHashMegabytes = 8192;
constexpr int DefaultHashMegabytes = 32;

// 0..31, advanced once per root search, by the main search thread before any
// helper starts.
extern u32 currentAge;

// Sizes the table for a request in megabytes (rounded up to a power of two,
// 1..32768; larger requests give 1). On failure prints the out-of-memory line
// and tries half the size, down to 1 MB; false when even that failed, and the
// table is then without storage (probes find nothing, stores do nothing).
bool allocateTable(u32 megabytes);
// Table size in megabytes that a request of `megabytes` asks for.
u32 tableMegabytesFor(u32 megabytes);
void clearTable();
void releaseTable();
bool tableAllocated();
u32 tableEntryCount();
// Advances currentAge by one, modulo 32 (once per root search).
void advanceTableAge();
// A copy of the entry for key in `copy`, and &copy; nullptr when there is
// none (or only a half-written one).
HashEntry* probeTable(u64 key, HashEntry& copy);
// The slot that holds key, nullptr when none does (tests and diagnostics:
// where an entry was placed).
const TableSlot* findTableSlot(u64 key);
// Starts loading the bucket of key into the cache, so that a probe soon
// after does not wait for memory. No effect on the table's contents.
void prefetchTable(u64 key);
// Node-relative score of a probed entry (mate scores re-based to this ply).
int entryScore(const HashEntry& e, int ply);
inline int entryDepth(const HashEntry& e) { return int((e.info >> 2) & 511); }
inline int entryBound(const HashEntry& e) { return int(e.info & 3); }
inline int entryAge(const HashEntry& e) { return int((e.info >> 11) & 31); }
// True and the score when the entry settles the node (its age is refreshed,
// in the copy and in the table).
bool tableCutoff(HashEntry& e, int depth, int ply, int alpha, int beta, int& score);
void storeEntry(u64 key, u32 move, int score, int depth, int ply, int bound);
void storeMoveHint(u64 key, u32 move);
// Replaces the allocator the table uses and the function that gives its block
// back (nullptr restores calloc and free); lets tests exercise the
// out-of-memory fallback, and the fuzzer reuse blocks between sessions. A
// block is zero-filled after it is allocated unless zeroedBlocks says the
// allocator hands out zeroed memory.
void setTableAllocator(void* (*allocator)(std::size_t), void (*release)(void*) = nullptr, bool zeroedBlocks = false);
// Whether an entry was written since the table's block was last zero-filled
// (also while its release function runs: one that keeps the block for later
// knows whether it is still all zeros).
bool tableWritten();
