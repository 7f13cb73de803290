// Output helpers: one flushed line per call.
#pragma once

// printf-style; the text is cut to 4095 characters; a newline is appended.
void printLine(const char* format, ...) __attribute__((format(printf, 1, 2)));
