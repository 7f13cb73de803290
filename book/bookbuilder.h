// Builds a book file from a PGN collection.
#pragma once

struct Engine;

int buildBook(Engine& engine, const char* pgnFile, const char* bookFile, int depth, int count);  // 0 = failure
