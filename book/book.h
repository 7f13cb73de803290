// The opening book in memory: one process-wide array of fixed-size key
// records sorted by key, probed by binary search, and one of move records
// (about the file's own size in memory). A lookup copies a key's moves into
// a BookEntry.
//
// File layout (little-endian, no padding; read and written field by field so
// that the i386 build's struct padding never matters):
//   "BOOK", u32 format word 0x00010001, u32 N, then N position records:
//   u64 key, u32 M, then M move records of u32 move, u32 weight,
//   u8 White win rate, u8 Black win rate.
#pragma once
#include <cstddef>

#include "board/types.h"

constexpr int BookMovesPerEntry = 16;
constexpr u32 BookFormatWord = 0x00010001;
constexpr int BookMaxPlyAfterLoad = 20;  // the root consults the book while bookPly is below this

struct BookMove {
    u32 move;
    u32 weight;
    u8 whiteWinRate;
    u8 blackWinRate;
};

// One position's moves, as a lookup gives them.
struct BookEntry {
    u64 key;
    u32 moveCount;  // 0..16
    BookMove moves[BookMovesPerEntry];
};

// Replaces the book by a file's contents: the own format when the file starts
// with "BOOK", otherwise a Polyglot book (book/polyglotbook.h). The default
// file name is also looked for beside the program (book/bookfile.h). Reseeds
// rand() whatever the outcome. A missing file, an own-format file whose
// counts do not agree with its length (truncated or with bytes left over), a
// book too large for the memory left, or a file that is no Polyglot book
// either gives false and an empty book. Keys out of order are sorted. A FIFO,
// a device or a directory is refused at once, like a missing file.
bool readBookFile(const char* fileName);
// The same from book bytes held in memory (own format or Polyglot alike).
bool readBookBytes(const u8* data, size_t size);
void clearBook();  // both formats
// Adds one move; a move already stored for the key, or a 17th move, is ignored.
// Keys may come in any order (they are sorted before the next lookup). May
// throw std::bad_alloc, the book then holding the moves added before.
void addBookMove(u64 key, u32 move, u32 weight, u8 whiteWinRate, u8 blackWinRate);
// Binary search: false when no entry has the key, else its moves in `out`.
bool findBookEntry(u64 key, BookEntry& out);
// The same into a per-thread entry, valid until the thread's next call;
// nullptr when no entry has the key.
const BookEntry* findBookEntry(u64 key);

// Weighted random choice among the entry's moves with rand(): each move is
// picked with probability weight / total. No move (0) when the weights add up
// to 0; a zero running total is never divided by.
u32 chooseBookMove(const BookEntry& entry);

// Whole-book access for the builder and tests: entries in ascending key order.
u32 bookEntryCount();
BookEntry bookEntryAt(u32 index);  // an empty entry past the end
// Bytes the own-format book holds in memory.
size_t bookMemoryBytes();
// Orders every entry's moves by descending weight with an exchange sort (which
// fixes the order of equal weights), then the entries by ascending key.
void sortBook();
// Writes the book in file order to a new file in the same directory, flushed
// to the disk, then renamed over `fileName`. False on any failure (creating,
// writing, flushing, renaming), with its errno in *error when given: the old
// file at `fileName` is then untouched and no temporary file is left.
bool writeBookFile(const char* fileName, int* error = nullptr);
