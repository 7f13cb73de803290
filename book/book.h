// The opening book in memory: entries sorted by key.
#pragma once
#include "board/types.h"

struct Engine;

constexpr int BookMovesPerEntry = 16;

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

bool loadBook(Engine& engine, const char* fileName);
void clearBook();
void addBookMove(u64 key, u32 move, u32 weight, u8 whiteWinRate, u8 blackWinRate);
const BookEntry* findBookEntry(u64 key);
