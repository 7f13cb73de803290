// Placeholder until the opening book lands.
#include "book/book.h"

bool loadBook(Engine&, const char*) { return false; }
void clearBook() {}
void addBookMove(u64, u32, u32, u8, u8) {}
const BookEntry* findBookEntry(u64) { return nullptr; }
