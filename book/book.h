// The opening book in memory: one process-wide array of entries, sorted by
// key once loaded or built, probed by binary search.
//
// File layout (little-endian, no padding; read and written field by field so
// that the i386 build's struct padding never matters):
//   "BOOK", u32 format word 0x00010001, u32 N, then N position records:
//   u64 key, u32 M, then M move records of u32 move, u32 weight,
//   u8 White win rate, u8 Black win rate.
#pragma once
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

struct BookEntry {
    u64 key;
    u32 moveCount;  // 0..16
    BookMove moves[BookMovesPerEntry];
};

// Replaces the book by a file's contents: the own format when the file starts
// with "BOOK", otherwise a Polyglot book (book/polyglotbook.h). The default
// file name is also looked for beside the program (book/bookfile.h). Reseeds
// rand() whatever the outcome. A missing file, an own-format file whose
// counts do not agree with its length (truncated or with bytes left over), or
// a file that is no Polyglot book either gives false and an empty book. Keys
// out of order are sorted.
bool readBookFile(const char* fileName);
void clearBook();  // both formats
// Adds one move; a move already stored for the key, or a 17th move, is ignored.
void addBookMove(u64 key, u32 move, u32 weight, u8 whiteWinRate, u8 blackWinRate);
// Binary search; nullptr when no entry has the key.
const BookEntry* findBookEntry(u64 key);

// Weighted random choice among the entry's moves with rand(): each move is
// picked with probability weight / total. No move (0) when the weights add up
// to 0; a zero running total is never divided by.
u32 chooseBookMove(const BookEntry& entry);

// Whole-book access for the builder and tests.
u32 bookEntryCount();
const BookEntry* bookEntries();
// Orders every entry's moves by descending weight with an exchange sort (which
// fixes the order of equal weights), then the entries by ascending key.
void sortBook();
// Writes the book in file order; false when the file cannot be created or a
// write fails.
bool writeBookFile(const char* fileName);
