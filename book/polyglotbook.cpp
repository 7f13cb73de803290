#include "book/polyglotbook.h"

#include <cstdlib>

#include "board/legality.h"
#include "board/makemove.h"
#include "board/movegen.h"
#include "book/polyglotkey.h"

namespace {

struct PolyglotEntry {
    u64 key;
    uint16_t move;
    uint16_t weight;
};

// One block from malloc, freed when the book is cleared or replaced.
PolyglotEntry* entries = nullptr;
size_t entryCount = 0;

constexpr u32 MaxPromotionCode = 4;  // queen

u64 bigEndian(const u8* b, int bytes) {
    u64 value = 0;
    for (int i = 0; i < bytes; ++i) value = value << 8 | b[i];
    return value;
}

// Decodes `count` entries into entries[entryCount..]; false on a key below
// the one before it or an unknown promotion code.
bool appendEntries(const u8* bytes, size_t count) {
    for (size_t i = 0; i < count; ++i, bytes += PolyglotEntrySize) {
        PolyglotEntry entry{bigEndian(bytes, 8), uint16_t(bigEndian(bytes + 8, 2)), uint16_t(bigEndian(bytes + 10, 2))};
        if (entryCount > 0 && entry.key < entries[entryCount - 1].key) return false;
        if ((entry.move >> 12 & 7) > MaxPromotionCode || (entry.move >> 15) != 0) return false;
        entries[entryCount++] = entry;
    }
    return true;
}

bool allocate(size_t size) {
    if (size == 0 || size % PolyglotEntrySize != 0 || size > PolyglotMaxBytes) return false;
    const size_t count = size / PolyglotEntrySize;
    entries = static_cast<PolyglotEntry*>(malloc(count * sizeof(PolyglotEntry)));
    return entries != nullptr;
}

// The file's length without reading it; -1 when it cannot be told.
long fileLength(FILE* file) {
    if (fseek(file, 0, SEEK_END) != 0) return -1;
    const long length = ftell(file);
    if (fseek(file, 0, SEEK_SET) != 0) return -1;
    return length;
}

bool isLegalHere(Position& pos, Move m) {
    makeMove(pos, m);
    const bool legal = !moverLeftInCheck(pos);
    unmakeMove(pos, m);
    return legal;
}

// The generated move with the Polyglot move's squares and promotion, or none.
Move matchMove(const MoveEntry* moves, int count, uint16_t code) {
    const int to = makeSquare(code & 7, code >> 3 & 7);
    const int from = makeSquare(code >> 6 & 7, code >> 9 & 7);
    const u32 promotionCode = code >> 12 & 7;
    const int promotion = promotionCode == 0 ? Empty : int(promotionCode) + 1;  // 1 knight .. 4 queen
    if (from == to) return NoMove;  // a1a1: an empty move, to be ignored
    for (int i = 0; i < count; ++i) {
        const Move m = moves[i].move;
        if (moveFrom(m) == from && moveTo(m) == to && movePromotion(m) == promotion) return m;
    }
    return NoMove;
}

void addMove(BookEntry& entry, Move move, u32 weight) {
    for (u32 i = 0; i < entry.moveCount; ++i)
        if (entry.moves[i].move == move) return;  // the first entry of a move counts
    if (entry.moveCount < u32(BookMovesPerEntry)) {
        entry.moves[entry.moveCount++] = BookMove{move, weight, 0, 0};
        return;
    }
    u32 lightest = 0;
    for (u32 i = 1; i < entry.moveCount; ++i)
        if (entry.moves[i].weight < entry.moves[lightest].weight) lightest = i;
    if (weight > entry.moves[lightest].weight) entry.moves[lightest] = BookMove{move, weight, 0, 0};
}

}  // namespace

bool readPolyglotBook(FILE* file) {
    clearPolyglotBook();
    const long length = fileLength(file);
    if (length <= 0 || !allocate(size_t(length))) return false;
    constexpr size_t ChunkEntries = 256;
    u8 chunk[ChunkEntries * PolyglotEntrySize];
    size_t remaining = size_t(length) / PolyglotEntrySize;
    bool ok = true;
    while (ok && remaining > 0) {
        const size_t want = remaining < ChunkEntries ? remaining : ChunkEntries;
        ok = fread(chunk, PolyglotEntrySize, want, file) == want && appendEntries(chunk, want);
        remaining -= want;
    }
    // The file must end where its length said: one that grew meanwhile is not
    // the file that was measured.
    if (ok) ok = fgetc(file) == EOF;
    if (!ok) clearPolyglotBook();
    return ok;
}

bool loadPolyglotBook(const u8* bytes, size_t size) {
    clearPolyglotBook();
    if (!allocate(size)) return false;
    const bool ok = appendEntries(bytes, size / PolyglotEntrySize);
    if (!ok) clearPolyglotBook();
    return ok;
}

void clearPolyglotBook() {
    free(entries);
    entries = nullptr;
    entryCount = 0;
}

bool polyglotBookLoaded() { return entries != nullptr; }

size_t polyglotEntryCount() { return entryCount; }

bool findPolyglotEntry(Position& pos, BookEntry& entry) {
    entry.key = polyglotKey(pos);
    entry.moveCount = 0;
    size_t low = 0, high = entryCount;  // first entry with a key not below entry.key
    while (low < high) {
        const size_t middle = low + (high - low) / 2;
        if (entries[middle].key < entry.key)
            low = middle + 1;
        else
            high = middle;
    }
    if (low == entryCount || entries[low].key != entry.key) return false;

    MoveList list;
    const int count = generateMoves(pos, list.entries, sideToMoveInCheck(pos));
    for (size_t i = low; i < entryCount && entries[i].key == entry.key; ++i) {
        const Move m = matchMove(list.entries, count, entries[i].move);
        if (m != NoMove && isLegalHere(pos, m)) addMove(entry, m, entries[i].weight);
    }
    return entry.moveCount > 0;
}

const BookEntry* findBookEntryFor(Position& pos, BookEntry& scratch) {
    if (polyglotBookLoaded()) return findPolyglotEntry(pos, scratch) ? &scratch : nullptr;
    return findBookEntry(pos.hashKey, scratch) ? &scratch : nullptr;
}
