#include "book/book.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <new>
#include <numeric>
#include <string>
#include <vector>

#include "book/bookfile.h"
#include "book/polyglotbook.h"

namespace {

// The book in memory: one fixed-size record per key and one per move, each
// key's moves side by side. 16 bytes a key and 12 a move, against 12 and 10
// in the file: a loaded book costs about its file size, whatever the number
// of moves per position.
struct KeyRecord {
    u64 key;
    u32 first;  // index of its first move in `moves`
    u32 count;  // 0..16
};

std::vector<KeyRecord> keys;
std::vector<BookMove> moves;
// Keys in strictly ascending order, each once. Adding keys out of order
// clears it; merge() puts it back before any lookup.
bool ordered = true;
// The key count at which merge() runs while keys are still being added out
// of order (the builder's case), so that repeated keys do not pile up.
size_t mergeAt = 4096;

// Adds a move to the last key record; its moves are the last ones stored.
void appendToLast(const BookMove& move) {
    KeyRecord& last = keys.back();
    for (u32 i = last.first; i < last.first + last.count; ++i)
        if (moves[i].move == move.move) return;
    if (last.count >= BookMovesPerEntry) return;
    moves.push_back(move);
    ++last.count;
}

// Sorts the keys, merging the records of a key in the order they were added
// (a move already stored for the key, or a 17th, is dropped): the book that
// adding every move to a single entry per key would have given. May throw
// std::bad_alloc; the book is then as it was.
void merge() {
    if (ordered) return;
    std::vector<u32> order(keys.size());
    std::iota(order.begin(), order.end(), 0u);
    std::stable_sort(order.begin(), order.end(), [](u32 a, u32 b) { return keys[a].key < keys[b].key; });
    std::vector<KeyRecord> mergedKeys;
    std::vector<BookMove> mergedMoves;
    mergedKeys.reserve(keys.size());
    mergedMoves.reserve(moves.size());
    for (size_t i = 0; i < order.size();) {
        KeyRecord merged{keys[order[i]].key, u32(mergedMoves.size()), 0};
        for (; i < order.size() && keys[order[i]].key == merged.key; ++i) {
            const KeyRecord& part = keys[order[i]];
            for (u32 m = part.first; m < part.first + part.count && merged.count < BookMovesPerEntry; ++m) {
                bool stored = false;
                for (u32 k = merged.first; k < merged.first + merged.count; ++k)
                    stored = stored || mergedMoves[k].move == moves[m].move;
                if (stored) continue;
                mergedMoves.push_back(moves[m]);
                ++merged.count;
            }
        }
        mergedKeys.push_back(merged);
    }
    keys.swap(mergedKeys);
    moves.swap(mergedMoves);
    ordered = true;
    mergeAt = std::max<size_t>(4096, keys.size() * 2);
}

void fillEntry(const KeyRecord& record, BookEntry& out) {
    out.key = record.key;
    out.moveCount = record.count;
    for (u32 i = 0; i < record.count; ++i) out.moves[i] = moves[record.first + i];
}

const KeyRecord* findRecord(u64 key) {
    merge();
    size_t low = 0, high = keys.size();  // search [low, high)
    while (low < high) {
        const size_t middle = low + (high - low) / 2;
        if (keys[middle].key < key)
            low = middle + 1;
        else if (keys[middle].key > key)
            high = middle;
        else
            return &keys[middle];
    }
    return nullptr;
}

// Book bytes come from a file or from memory; the records are read the same
// way from both, in two passes: one that checks the layout against the size
// and counts (so that the arrays are allocated once, at their final size),
// one that stores.
class ByteSource {
public:
    virtual ~ByteSource() = default;
    virtual bool read(u8* out, size_t count) = 0;
    virtual bool skip(u64 count) = 0;
    virtual bool rewind() = 0;  // back to the first byte after the magic
};

class FileByteSource final : public ByteSource {
public:
    explicit FileByteSource(FILE* file) : file_(file) {}
    bool read(u8* out, size_t count) override { return fread(out, 1, count, file_) == count; }
    bool skip(u64 count) override { return count <= u64(LONG_MAX) && fseek(file_, long(count), SEEK_CUR) == 0; }
    bool rewind() override { return fseek(file_, 4, SEEK_SET) == 0; }

private:
    FILE* file_;
};

class MemoryByteSource final : public ByteSource {
public:
    MemoryByteSource(const u8* data, size_t size) : start_(data), cursor_(data), left_(size), size_(size) {}
    bool read(u8* out, size_t count) override {
        if (count > left_) return false;
        memcpy(out, cursor_, count);
        cursor_ += count;
        left_ -= count;
        return true;
    }
    bool skip(u64 count) override {
        if (count > left_) return false;
        cursor_ += count;
        left_ -= size_t(count);
        return true;
    }
    bool rewind() override {
        cursor_ = start_;
        left_ = size_;
        return true;
    }

private:
    const u8* start_;
    const u8* cursor_;
    size_t left_;
    size_t size_;
};

bool readU32(ByteSource& source, u32& value) {
    u8 b[4];
    if (!source.read(b, 4)) return false;
    value = u32(b[0]) | u32(b[1]) << 8 | u32(b[2]) << 16 | u32(b[3]) << 24;
    return true;
}

bool readU64(ByteSource& source, u64& value) {
    u32 low, high;
    if (!readU32(source, low) || !readU32(source, high)) return false;
    value = u64(low) | u64(high) << 32;
    return true;
}

constexpr u64 HeaderBytes = 12;     // magic, format word, record count
constexpr u64 RecordHeadBytes = 12;  // key, move count
constexpr u64 MoveRecordBytes = 10;

// First pass: the records must fill the `size` bytes after the magic
// exactly. Counts the keys and the moves that will be kept.
bool measureRecords(ByteSource& source, u64 size, u64& keyCount, u64& moveCount) {
    u32 formatWord, recordCount;
    if (!readU32(source, formatWord) || !readU32(source, recordCount)) return false;
    u64 offset = HeaderBytes - 4;
    keyCount = recordCount;
    moveCount = 0;
    for (u32 r = 0; r < recordCount; ++r) {
        u64 key;
        u32 count;
        if (offset + RecordHeadBytes > size || !readU64(source, key) || !readU32(source, count)) return false;
        offset += RecordHeadBytes;
        const u64 bytes = u64(count) * MoveRecordBytes;
        if (bytes > size - offset || !source.skip(bytes)) return false;
        offset += bytes;
        moveCount += std::min<u32>(count, BookMovesPerEntry);
    }
    return offset == size;
}

// Second pass: stores every record.
bool storeRecords(ByteSource& source) {
    u32 formatWord, recordCount;
    if (!readU32(source, formatWord) || !readU32(source, recordCount)) return false;
    for (u32 r = 0; r < recordCount; ++r) {
        u64 key;
        u32 count;
        if (!readU64(source, key) || !readU32(source, count)) return false;
        for (u32 m = 0; m < count; ++m) {
            u32 move, weight;
            u8 rates[2];
            if (!readU32(source, move) || !readU32(source, weight) || !source.read(rates, 2)) return false;
            addBookMove(key, move, weight, rates[0], rates[1]);
        }
    }
    return true;
}

// The records after the magic (`size` bytes); an incomplete book, or one
// that does not fit in memory, is emptied; keys out of order are sorted.
bool readOwnBook(ByteSource& source, u64 size) {
    try {
        u64 keyCount, moveCount;
        bool ok = measureRecords(source, size, keyCount, moveCount) && source.rewind();
        if (ok) {
            if (keyCount > keys.max_size() || moveCount > moves.max_size()) throw std::bad_alloc();
            keys.reserve(size_t(keyCount));
            moves.reserve(size_t(moveCount));
            ok = storeRecords(source);
        }
        if (ok) merge();
        if (!ok) clearBook();
        return ok;
    } catch (const std::bad_alloc&) {
        clearBook();
        return false;
    }
}

bool isOwnMagic(const u8* magic) { return magic[0] == 'B' && magic[1] == 'O' && magic[2] == 'O' && magic[3] == 'K'; }

// Writing through stdio with every call checked; the first error's errno is
// kept.
class BookWriter {
public:
    explicit BookWriter(FILE* file) : file_(file) {}
    void bytes(const void* data, size_t count) {
        if (error_ == 0 && fwrite(data, 1, count, file_) != count) error_ = errno ? errno : EIO;
    }
    void u32v(u32 value) {
        const u8 b[4] = {u8(value), u8(value >> 8), u8(value >> 16), u8(value >> 24)};
        bytes(b, 4);
    }
    void u64v(u64 value) {
        u32v(u32(value));
        u32v(u32(value >> 32));
    }
    void u8v(u8 value) { bytes(&value, 1); }
    // Flushes the buffer and the file to the disk.
    void finish() {
        if (error_ == 0 && fflush(file_) != 0) error_ = errno ? errno : EIO;
        if (error_ == 0 && fsync(fileno(file_)) != 0) error_ = errno ? errno : EIO;
    }
    int error() const { return error_; }

private:
    FILE* file_;
    int error_ = 0;
};

// The directory part of a path, with its final slash ("" for a bare name).
std::string directoryOf(const char* path) {
    const char* slash = strrchr(path, '/');
    return slash ? std::string(path, size_t(slash - path) + 1) : std::string();
}

}  // namespace

bool readBookFile(const char* fileName) {
    srand(static_cast<unsigned>(time(nullptr)));
    clearBook();

    FILE* file = openBookFile(fileName);
    if (file == nullptr) return false;
    u8 magic[4];
    if (fread(magic, 1, 4, file) != 4 || !isOwnMagic(magic)) {
        // Not the own format: a Polyglot book, or nothing usable.
        const bool polyglot = readPolyglotBook(file);
        fclose(file);
        return polyglot;
    }
    struct stat info;
    bool loaded = false;
    if (fstat(fileno(file), &info) == 0 && info.st_size >= 4) {
        FileByteSource source(file);
        loaded = readOwnBook(source, u64(info.st_size) - 4);
    }
    fclose(file);
    return loaded;
}

bool readBookBytes(const u8* data, size_t size) {
    srand(static_cast<unsigned>(time(nullptr)));
    clearBook();

    if (size < 4 || !isOwnMagic(data)) return loadPolyglotBook(data, size);
    MemoryByteSource source(data + 4, size - 4);
    return readOwnBook(source, size - 4);
}

void clearBook() {
    clearPolyglotBook();
    std::vector<KeyRecord>().swap(keys);
    std::vector<BookMove>().swap(moves);
    ordered = true;
    mergeAt = 4096;
}

void addBookMove(u64 key, u32 move, u32 weight, u8 whiteWinRate, u8 blackWinRate) {
    const BookMove record{move, weight, whiteWinRate, blackWinRate};
    // Keys added out of order (the builder's) are merged now and then, so
    // that a key added many times does not keep a record per addition.
    if (!ordered && keys.size() >= mergeAt) merge();
    if (!keys.empty() && keys.back().key == key) {
        appendToLast(record);
        return;
    }
    // A key below the last one, or seen before, gets a record of its own;
    // merge() joins it to the first one in the order the moves came.
    if (!keys.empty() && key < keys.back().key) ordered = false;
    keys.push_back(KeyRecord{key, u32(moves.size()), 0});
    appendToLast(record);
}

bool findBookEntry(u64 key, BookEntry& out) {
    const KeyRecord* record = findRecord(key);
    if (record == nullptr) return false;
    fillEntry(*record, out);
    return true;
}

const BookEntry* findBookEntry(u64 key) {
    thread_local BookEntry scratch;
    return findBookEntry(key, scratch) ? &scratch : nullptr;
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

u32 bookEntryCount() {
    merge();
    return static_cast<u32>(keys.size());
}

BookEntry bookEntryAt(u32 index) {
    merge();
    BookEntry entry{};
    if (index < keys.size()) fillEntry(keys[index], entry);
    return entry;
}

size_t bookMemoryBytes() { return keys.capacity() * sizeof(KeyRecord) + moves.capacity() * sizeof(BookMove); }

void sortBook() {
    merge();
    for (const KeyRecord& record : keys) {
        BookMove* list = moves.data() + record.first;
        for (u32 i = 0; i + 1 < record.count; ++i)
            for (u32 j = i + 1; j < record.count; ++j)
                if (list[j].weight > list[i].weight) std::swap(list[i], list[j]);
    }
}

namespace {

int writeBookFileOrError(const char* fileName) {
    // Written beside the old book and renamed over it only once every byte is
    // on the disk: any failure leaves the old book as it was.
    std::string temporary = directoryOf(fileName) + ".quorlebook-XXXXXX";
    const int fd = mkstemp(temporary.data());
    if (fd < 0) return errno ? errno : EIO;
    FILE* file = fdopen(fd, "wb");
    if (file == nullptr) {
        const int error = errno ? errno : EIO;
        close(fd);
        unlink(temporary.c_str());
        return error;
    }
    BookWriter out(file);
    out.bytes("BOOK", 4);
    out.u32v(BookFormatWord);
    out.u32v(static_cast<u32>(keys.size()));
    for (size_t k = 0; k < keys.size() && out.error() == 0; ++k) {
        const KeyRecord& record = keys[k];
        out.u64v(record.key);
        out.u32v(record.count);
        for (u32 m = record.first; m < record.first + record.count; ++m) {
            out.u32v(moves[m].move);
            out.u32v(moves[m].weight);
            out.u8v(moves[m].whiteWinRate);
            out.u8v(moves[m].blackWinRate);
        }
    }
    out.finish();
    int error = out.error();
    if (fclose(file) != 0 && error == 0) error = errno ? errno : EIO;
    // mkstemp makes the file readable by its owner only; a book is as
    // readable as any file the user creates.
    if (error == 0) {
        const mode_t mask = umask(0);
        umask(mask);
        if (chmod(temporary.c_str(), 0666 & ~mask) != 0) error = errno ? errno : EIO;
    }
    if (error == 0 && rename(temporary.c_str(), fileName) != 0) error = errno ? errno : EIO;
    if (error != 0) unlink(temporary.c_str());
    return error;
}

}  // namespace

bool writeBookFile(const char* fileName, int* error) {
    merge();
    const int failure = writeBookFileOrError(fileName);
    if (error != nullptr) *error = failure;
    return failure == 0;
}
