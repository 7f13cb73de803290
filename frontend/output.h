// Output helpers: one flushed line per call; lines printed from several
// threads never interleave.
#pragma once
#include <cstddef>

// printf-style; the text is cut to 4095 characters; a newline is appended.
void printLine(const char* format, ...) __attribute__((format(printf, 1, 2)));
// `length` bytes of text as they are, written whole and flushed.
void writeOutput(const char* text, size_t length);
