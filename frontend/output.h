// Output helpers: one flushed line per call; lines printed from several
// threads never interleave.
#pragma once

// printf-style; the text is cut to 4095 characters; a newline is appended.
void printLine(const char* format, ...) __attribute__((format(printf, 1, 2)));
// Microseconds to "hh:mm:ss.mmm".
void formatElapsed(double micros, char* out);
// One line: `label` followed by the formatted elapsed time.
void printElapsedLine(const char* label, double micros);
