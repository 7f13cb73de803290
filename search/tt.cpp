// The transposition table. One raw block per process; entry 0 sits on the
// first 64-byte boundary of the block so that every bucket of four 16-byte
// entries is exactly one cache line.
#include "search/tt.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "search/syzygy.h"

u32 currentAge = 0;

namespace {

constexpr u32 EntriesPerMegabyte = 65536;  // 1 MiB / 16 bytes
constexpr u32 LargestTableMegabytes = 32768;
constexpr u32 BucketSize = 4;
constexpr u32 AgeShift = 11;
constexpr u32 AgeMask = 31u << AgeShift;
constexpr int MaxStoredDepth = 511;  // quarter plies; a 9-bit field

// The default allocator hands out zeroed memory: a large calloc comes straight
// from the system as untouched zero pages, so start-up does not write 32 MB
// (the pages are zeroed when the search first touches them).
void* zeroedBlock(std::size_t bytes) { return std::calloc(1, bytes); }
void* (*tableAllocator)(std::size_t) = zeroedBlock;
void (*tableRelease)(void*) = std::free;
bool blocksComeZeroed = true;       // calloc's do

unsigned char* rawBlock = nullptr;  // what the allocator returned
std::size_t rawBytes = 0;           // entries x 16 + 63
TableSlot* entries = nullptr;       // the aligned view
u32 entryCount = 0;
u32 indexMask = 0;                  // entryCount - 4: a bucket's first entry
// Whether anything was written since the block was last zero-filled. The
// suites clear the table before every line; a table nobody wrote to (the
// evaluation and move-generation runs, perft) is already all zeros, and
// filling 32 MB again per line would be all their run time.
// Written by every search thread.
std::atomic<bool> tableDirty{false};

inline TableSlot* bucketOf(u64 key) { return entries + (u32(key) & indexMask); }

inline HashEntry readSlot(const TableSlot& slot) {
    const u64 data = slot.data.load(std::memory_order_relaxed);
    const u64 check = slot.check.load(std::memory_order_relaxed);
    return {check ^ data, u32(data), u32(data >> 32)};
}

inline void writeSlot(TableSlot& slot, u64 key, u32 move, u32 info) {
    const u64 data = u64(move) | u64(info) << 32;
    slot.data.store(data, std::memory_order_relaxed);
    slot.check.store(key ^ data, std::memory_order_relaxed);
}

inline void markDirty() {
    if (!tableDirty.load(std::memory_order_relaxed)) tableDirty.store(true, std::memory_order_relaxed);
}

inline u32 packInfo(int depth, int bound, int storedScore) {
    if (depth < 0) depth = 0;
    if (depth > MaxStoredDepth) depth = MaxStoredDepth;
    return u32(depth) << 2 | currentAge << AgeShift | u32(bound & 3) | u32(storedScore) << 16;
}

// The copy's age, and that of the slot that still holds its key.
inline void refreshAge(HashEntry& e) {
    e.info = (e.info & ~AgeMask) | currentAge << AgeShift;
    TableSlot* bucket = bucketOf(e.key);
    for (u32 i = 0; i < BucketSize; ++i) {
        const HashEntry held = readSlot(bucket[i]);
        if (held.key == e.key) {
            writeSlot(bucket[i], e.key, held.move, (held.info & ~AgeMask) | currentAge << AgeShift);
            return;
        }
    }
}

// Storage (node-relative) form of a score: mate and tablebase scores carry
// the distance from this node rather than from the root, so they stay valid when the
// position is reached at another ply. Kept inside the 16-bit field.
inline int scoreToTable(int score, int ply) {
    if (score >= TablebaseWinThreshold) score += ply;
    else if (score <= -TablebaseWinThreshold) score -= ply;
    if (score > 32767) score = 32767;
    if (score < -32768) score = -32768;
    return score;
}

inline int storedScore(const HashEntry& e) { return i32(e.info) >> 16; }

// Placement: the first empty entry or the entry with the same key; failing
// that, the shallowest entry of an earlier search, or the shallowest of all
// when every entry is current. Sets keepMove when the slot already belongs
// to this key (or is empty) so that a move-less store keeps its move.
// `held` receives the chosen slot's entry.
TableSlot* chooseSlot(u64 key, bool& sameOrEmpty, HashEntry& held) {
    TableSlot* bucket = bucketOf(key);
    HashEntry e[BucketSize];
    for (u32 i = 0; i < BucketSize; ++i) {
        e[i] = readSlot(bucket[i]);
        if (e[i].key == 0 || e[i].key == key) {
            sameOrEmpty = true;
            held = e[i];
            return &bucket[i];
        }
    }
    sameOrEmpty = false;
    int oldest = -1;
    int shallowest = 0;
    for (u32 i = 0; i < BucketSize; ++i) {
        if (u32(entryAge(e[i])) != currentAge) {
            if (oldest < 0 || entryDepth(e[i]) < entryDepth(e[oldest])) oldest = int(i);
        }
        if (entryDepth(e[i]) < entryDepth(e[shallowest])) shallowest = int(i);
    }
    const int chosen = oldest >= 0 ? oldest : shallowest;
    held = e[chosen];
    return &bucket[chosen];
}

// Writes an entry for key into the slot chosen for it. A move-less write
// keeps the move already stored for the same key.
inline void writeEntry(u64 key, u32 move, u32 info) {
    bool sameOrEmpty = false;
    HashEntry held;
    TableSlot* slot = chooseSlot(key, sameOrEmpty, held);
    if (sameOrEmpty && move == 0 && held.key == key) move = held.move;
    writeSlot(*slot, key, move, info);
    markDirty();
}

}  // namespace

void setTableAllocator(void* (*allocator)(std::size_t), void (*release)(void*), bool zeroedBlocks) {
    tableAllocator = allocator != nullptr ? allocator : zeroedBlock;
    tableRelease = release != nullptr ? release : std::free;
    blocksComeZeroed = allocator == nullptr || zeroedBlocks;
}

u32 tableMegabytesFor(u32 megabytes) {
    u32 chosen = 1;
    for (u32 p = 1; p <= LargestTableMegabytes / 2 && p < megabytes;) {
        p *= 2;
        if (p >= megabytes) chosen = p;
    }
    return chosen;
}

void releaseTable() {
    if (rawBlock != nullptr) tableRelease(rawBlock);
    rawBlock = nullptr;
    rawBytes = 0;
    entries = nullptr;
    entryCount = 0;
    indexMask = 0;
}

bool allocateTable(u32 megabytes) {
    releaseTable();
    currentAge = 0;
    for (u32 size = tableMegabytesFor(megabytes);; size /= 2) {
        u64 count = u64(size) * EntriesPerMegabyte;
        u64 bytes = count * sizeof(TableSlot) + 63;
        // A 32-bit build cannot even express the larger sizes; treat them as
        // a failed allocation rather than allocating a wrapped byte count.
        void* block = bytes <= u64(SIZE_MAX) ? tableAllocator(std::size_t(bytes)) : nullptr;
        if (block != nullptr) {
            rawBlock = static_cast<unsigned char*>(block);
            rawBytes = std::size_t(bytes);
            if (!blocksComeZeroed) std::memset(rawBlock, 0, rawBytes);
            tableDirty.store(false, std::memory_order_relaxed);
            std::uintptr_t start = (reinterpret_cast<std::uintptr_t>(rawBlock) + 63) & ~std::uintptr_t(63);
            // Zeroed memory is a valid array of empty slots (two zero words each).
            entries = reinterpret_cast<TableSlot*>(start);
            entryCount = u32(count);
            indexMask = entryCount - BucketSize;
            return true;
        }
        std::fputs("Hash table : out of memory\n", stderr);
        if (size <= 1) return false;
    }
}

bool tableWritten() { return tableDirty.load(std::memory_order_relaxed); }

void clearTable() {
    currentAge = 0;
    if (rawBlock != nullptr && tableDirty.load(std::memory_order_relaxed)) std::memset(rawBlock, 0, rawBytes);
    tableDirty.store(false, std::memory_order_relaxed);
}

bool tableAllocated() { return entries != nullptr; }

u32 tableEntryCount() { return entryCount; }

int tableHashfull() {
    if (entries == nullptr) return 0;
    // The first thousand slots stand for the whole table (keys spread evenly).
    const u32 sampled = entryCount < 1000 ? entryCount : 1000;
    u32 used = 0;
    for (u32 i = 0; i < sampled; ++i) {
        const HashEntry e = readSlot(entries[i]);
        if (e.key != 0 && u32(entryAge(e)) == currentAge) ++used;
    }
    return sampled == 0 ? 0 : int(used * 1000 / sampled);
}

void advanceTableAge() { currentAge = (currentAge + 1) & 31; }

HashEntry* probeTable(u64 key, HashEntry& copy) {
    if (entries == nullptr) return nullptr;
    const TableSlot* bucket = bucketOf(key);
    for (u32 i = 0; i < BucketSize; ++i) {
        copy = readSlot(bucket[i]);
        if (copy.key == key) return &copy;
    }
    return nullptr;
}

const TableSlot* findTableSlot(u64 key) {
    if (entries == nullptr) return nullptr;
    const TableSlot* bucket = bucketOf(key);
    for (u32 i = 0; i < BucketSize; ++i)
        if (readSlot(bucket[i]).key == key) return &bucket[i];
    return nullptr;
}

void prefetchTable(u64 key) {
    if (entries != nullptr) __builtin_prefetch(bucketOf(key));
}

int entryScore(const HashEntry& e, int ply) {
    int score = storedScore(e);
    if (score >= TablebaseWinThreshold) return score - ply;
    if (score <= -TablebaseWinThreshold) return score + ply;
    return score;
}

bool tableCutoff(HashEntry& e, int depth, int ply, int alpha, int beta, int& score) {
    if (entryDepth(e) < depth) return false;
    int value = entryScore(e, ply);
    int bound = entryBound(e);
    bool cutoff = bound == ExactBound || (bound == UpperBound && value <= alpha) ||
                  (bound == LowerBound && value >= beta);
    if (!cutoff) return false;
    refreshAge(e);
    score = value;
    return true;
}

void storeEntry(u64 key, u32 move, int score, int depth, int ply, int bound) {
    if (entries == nullptr) return;
    writeEntry(key, move, packInfo(depth, bound, scoreToTable(score, ply)));
}

void storeMoveHint(u64 key, u32 move) {
    if (entries == nullptr) return;
    HashEntry copy;
    if (HashEntry* e = probeTable(key, copy)) {
        int bound = entryBound(*e);
        int score = storedScore(*e);
        if (bound == ExactBound || (bound == UpperBound && score < -MateScore) ||
            (bound == LowerBound && score > MateScore)) {
            refreshAge(*e);
            if (e->move == move) return;
        }
    }
    // No depth, no bound, no score: only the move and the age.
    writeEntry(key, move, currentAge << AgeShift);
}
