// Polyglot opening books (the format of the polyglot adapter and most GUIs):
// 16-byte entries, all integers big-endian, sorted by key:
//   u64 key (polyglotKey), u16 move, u16 weight, u32 learn (unused here).
// Move bits from the lowest: 0-2 to file, 3-5 to rank, 6-8 from file,
// 9-11 from rank, 12-14 promotion (0 none, 1 knight, 2 bishop, 3 rook,
// 4 queen). Castling is written as the king taking its own rook (e1h1,
// e1a1, e8h8, e8a8), which is this engine's own castling encoding.
//
// A loaded Polyglot book replaces the own-format book; whichever was loaded
// last answers findBookEntryFor. Standard chess only: a Chess960 position
// simply has no key in a standard book.
#pragma once
#include <cstddef>
#include <cstdio>

#include "board/position.h"
#include "book/book.h"

constexpr size_t PolyglotEntrySize = 16;
// Larger files are refused rather than half loaded: the whole book is kept
// in memory, and the i386 build has little address space.
constexpr size_t PolyglotMaxBytes = sizeof(void*) >= 8 ? size_t(1) << 32 : size_t(1) << 28;

// Replaces the Polyglot book by the whole of an open file (read from its
// start). False, with no Polyglot book left, when the file is empty, is not
// a whole number of entries (truncated), is larger than PolyglotMaxBytes,
// has keys out of ascending order or a promotion code above 4, or cannot be
// read or stored.
bool readPolyglotBook(FILE* file);
// The same from bytes in memory.
bool loadPolyglotBook(const u8* bytes, size_t size);
void clearPolyglotBook();
bool polyglotBookLoaded();
size_t polyglotEntryCount();

// The Polyglot book's legal moves for the position, with their weights (win
// rates 0), in `entry`; false when the book has none. Moves that are not
// legal here (a1a1 filler, key collisions) are left out; of more than 16
// moves the 16 heaviest are kept. The position is unchanged on return.
bool findPolyglotEntry(Position& pos, BookEntry& entry);

// The entry of whichever book is loaded: the Polyglot book's moves (built in
// `scratch`), or the own book's entry for the position's hashKey; nullptr
// when there is none.
const BookEntry* findBookEntryFor(Position& pos, BookEntry& scratch);
