#include "book/book.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <unordered_map>
#include <vector>

#include "book/bookfile.h"
#include "book/polyglotbook.h"

namespace {

// The book keeps the order in which keys were first added; keyIndex finds an
// entry by key in constant time so that loading and building stay linear
// (a scan per added move would make them quadratic in the number of keys).
std::vector<BookEntry> entries;
std::unordered_map<u64, u32> keyIndex;

void rebuildIndex() {
    keyIndex.clear();
    keyIndex.reserve(entries.size());
    for (u32 i = 0; i < entries.size(); ++i) keyIndex.emplace(entries[i].key, i);
}

bool readBytes(FILE* file, u8* out, size_t count) { return fread(out, 1, count, file) == count; }

bool readU32(FILE* file, u32& value) {
    u8 b[4];
    if (!readBytes(file, b, 4)) return false;
    value = u32(b[0]) | u32(b[1]) << 8 | u32(b[2]) << 16 | u32(b[3]) << 24;
    return true;
}

bool readU64(FILE* file, u64& value) {
    u32 low, high;
    if (!readU32(file, low) || !readU32(file, high)) return false;
    value = u64(low) | u64(high) << 32;
    return true;
}

bool writeU32(FILE* file, u32 value) {
    const u8 b[4] = {u8(value), u8(value >> 8), u8(value >> 16), u8(value >> 24)};
    return fwrite(b, 1, 4, file) == 4;
}

bool writeU64(FILE* file, u64 value) { return writeU32(file, u32(value)) && writeU32(file, u32(value >> 32)); }

bool writeU8(FILE* file, u8 value) { return fputc(value, file) != EOF; }

// Reads every record after the magic; false when the file ends early or has
// bytes after the last record.
bool readRecords(FILE* file) {
    u32 formatWord, recordCount;
    if (!readU32(file, formatWord) || !readU32(file, recordCount)) return false;
    for (u32 r = 0; r < recordCount; ++r) {
        u64 key;
        u32 moveCount;
        if (!readU64(file, key) || !readU32(file, moveCount)) return false;
        for (u32 m = 0; m < moveCount; ++m) {
            u32 move, weight;
            u8 rates[2];
            if (!readU32(file, move) || !readU32(file, weight) || !readBytes(file, rates, 2)) return false;
            addBookMove(key, move, weight, rates[0], rates[1]);
        }
    }
    return fgetc(file) == EOF;
}

}  // namespace

bool readBookFile(const char* fileName) {
    srand(static_cast<unsigned>(time(nullptr)));
    clearBook();

    FILE* file = openBookFile(fileName);
    if (file == nullptr) return false;
    u8 magic[4];
    if (!readBytes(file, magic, 4) || magic[0] != 'B' || magic[1] != 'O' || magic[2] != 'O' || magic[3] != 'K') {
        // Not the own format: a Polyglot book, or nothing usable.
        const bool polyglot = readPolyglotBook(file);
        fclose(file);
        return polyglot;
    }
    const bool complete = readRecords(file);
    fclose(file);
    if (!complete) {
        clearBook();
        return false;
    }
    const bool sorted = std::is_sorted(entries.begin(), entries.end(),
                                       [](const BookEntry& a, const BookEntry& b) { return a.key < b.key; });
    if (!sorted) {
        std::sort(entries.begin(), entries.end(), [](const BookEntry& a, const BookEntry& b) { return a.key < b.key; });
        rebuildIndex();
    }
    return true;
}

void clearBook() {
    clearPolyglotBook();
    std::vector<BookEntry>().swap(entries);
    std::unordered_map<u64, u32>().swap(keyIndex);
}

void addBookMove(u64 key, u32 move, u32 weight, u8 whiteWinRate, u8 blackWinRate) {
    auto found = keyIndex.find(key);
    BookEntry* entry;
    if (found == keyIndex.end()) {
        keyIndex.emplace(key, static_cast<u32>(entries.size()));
        entries.push_back(BookEntry{});
        entry = &entries.back();
        entry->key = key;
    } else {
        entry = &entries[found->second];
    }
    for (u32 i = 0; i < entry->moveCount; ++i)
        if (entry->moves[i].move == move) return;
    if (entry->moveCount >= BookMovesPerEntry) return;
    entry->moves[entry->moveCount++] = BookMove{move, weight, whiteWinRate, blackWinRate};
}

const BookEntry* findBookEntry(u64 key) {
    size_t low = 0, high = entries.size();  // search [low, high)
    while (low < high) {
        const size_t middle = low + (high - low) / 2;
        if (entries[middle].key < key)
            low = middle + 1;
        else if (entries[middle].key > key)
            high = middle;
        else
            return &entries[middle];
    }
    return nullptr;
}

u32 chooseBookMove(const BookEntry& entry) {
    u32 choice = 0;
    u64 sum = 0;
    const u32 count = std::min<u32>(entry.moveCount, BookMovesPerEntry);
    for (u32 i = 0; i < count; ++i) {
        sum += entry.moves[i].weight;
        if (sum == 0) continue;  // leading zero weights: nothing to draw from yet
        const u64 r = static_cast<u64>(rand()) % sum;
        if (r < entry.moves[i].weight) choice = entry.moves[i].move;
    }
    return choice;
}

u32 bookEntryCount() { return static_cast<u32>(entries.size()); }

const BookEntry* bookEntries() { return entries.data(); }

void sortBook() {
    for (BookEntry& entry : entries) {
        const u32 count = entry.moveCount;
        for (u32 i = 0; i + 1 < count; ++i)
            for (u32 j = i + 1; j < count; ++j)
                if (entry.moves[j].weight > entry.moves[i].weight) std::swap(entry.moves[i], entry.moves[j]);
    }
    std::sort(entries.begin(), entries.end(), [](const BookEntry& a, const BookEntry& b) { return a.key < b.key; });
    rebuildIndex();
}

bool writeBookFile(const char* fileName) {
    FILE* file = fopen(fileName, "wb");
    if (file == nullptr) return false;
    bool ok = fwrite("BOOK", 1, 4, file) == 4 && writeU32(file, BookFormatWord) &&
              writeU32(file, static_cast<u32>(entries.size()));
    for (size_t e = 0; ok && e < entries.size(); ++e) {
        const BookEntry& entry = entries[e];
        ok = writeU64(file, entry.key) && writeU32(file, entry.moveCount);
        for (u32 m = 0; ok && m < entry.moveCount; ++m) {
            const BookMove& move = entry.moves[m];
            ok = writeU32(file, move.move) && writeU32(file, move.weight) && writeU8(file, move.whiteWinRate) &&
                 writeU8(file, move.blackWinRate);
        }
    }
    if (fclose(file) != 0) ok = false;
    return ok;
}
