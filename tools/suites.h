// Test suites and speed runs started from the command line.
#pragma once
#include <cstdio>

#include "board/move.h"
#include "tools/report.h"

class ToolEngine;

// Suite files are read in pieces of at most 255 characters.
constexpr int SuiteLineSize = 256;

// Each reports to `out`. The perft and test suites start the engine with a
// table of hashMb megabytes and release it at the end; the others work on
// the engine as they find it. Each returns 0 (failure) when its file cannot
// be read, after one line naming the file and the reason (openSuiteFile), or
// when its arguments are out of range.
int runPerftSuite(ToolEngine& engine, int hashMb, const char* fileName, int depth,
                  Report& out = standardReport());
int runTestSuite(ToolEngine& engine, int hashMb, const char* version, const char* fileName, float seconds,
                 Report& out = standardReport());
int runEvalSuite(ToolEngine& engine, const char* fileName, Report& out = standardReport());
int runFenCheck(const char* fileName, Report& out = standardReport());
int runSeeSuite(ToolEngine& engine, const char* fileName, Report& out = standardReport());

// Opens a suite file for reading (a regular file only, never waiting on a
// FIFO); when that fails, reports "Cannot read <name> : <reason>" to `out`
// and gives nullptr.
FILE* openSuiteFile(const char* fileName, Report& out);

// Standard algebraic text of m (no check sign), disambiguated against the
// generated moves of the position. out: at least 16 characters.
void moveToSan(Move m, const MoveEntry* generated, int count, char* out);
// One "bm"/"am" operation of an EPD line: the text before it, the expected
// moves (zeros read as O) and the identifier, each cut to a suite line.
struct EpdOperation {
    char position[SuiteLineSize];
    char expected[SuiteLineSize];
    char id[SuiteLineSize];
    bool avoid;  // "am"
};
// Finds the next operation from scan on; returns where scanning goes on
// (after the identifier's closing quote), or null when there is none.
const char* nextEpdOperation(const char* scan, EpdOperation& op);
// The test suite's time per position in microseconds: seconds x 1,000,000
// truncated, 5 s for a negative or NaN time, saturated at the 32-bit field.
u32 suiteMoveMicros(float seconds);
// Whether the move played (its SAN and long text) answers the operation.
bool suiteMoveMatches(const char* expected, const char* san, const char* longText, bool avoid);
// FEN syntax check of the FEN checker.
bool checkFenText(const char* text);

// Copies text[begin, end) into out (SuiteLineSize bytes), cut to fit.
void copyRange(const char* begin, const char* end, char* out);
// Bytes below 32 and from 128 up become blanks.
void blankControlCharacters(char* line);
// Throughput figure of the speed runs: count × 1,000,000 / elapsed µs, kept
// in 64 bits so that long files cannot overflow it.
int ratePerSecond(unsigned long long count, double elapsedMicros);
