// quorle.ini reading.
#pragma once
#include <cstddef>

#include "board/types.h"

struct Application;

constexpr const char* IniFileName = "quorle.ini";
// Lines are read in pieces of at most this many characters.
constexpr int IniLineLength = 1023;

// Looks the key up in the [Engine] section of quorle.ini. Returns 1 and writes
// the value (cut at the first control or non-ASCII byte) when the key is found,
// else 0 with `out` unchanged. The first line with the key decides; when that
// line is longer than a 1023-character piece, or the value does not fit
// outSize, the value is refused: 0, `out` unchanged.
int readIniString(const char* key, char* out, size_t outSize);
// The same through a 1024-character buffer and a base-10 conversion that stops
// at the first non-digit (clamped to the 32-bit range).
int readIniInt(const char* key, i32& out);

// The same readers on any file (used by the two above and by tests).
int readIniStringFrom(const char* fileName, const char* key, char* out, size_t outSize);
int readIniIntFrom(const char* fileName, const char* key, i32& out);
// The same readers on ini text held in memory (size bytes).
int readIniStringFromText(const char* text, size_t size, const char* key, char* out, size_t outSize);
int readIniIntFromText(const char* text, size_t size, const char* key, i32& out);

// Base-10 conversion as used for ini values: leading blanks, an optional sign,
// then digits up to the first non-digit; no digits gives 0. Clamped to i32.
i32 parseDecimal(const char* text);

// Stores a book file name in the Application (ini key BookFile, UCI option
// "Book File"). A name longer than 1023 characters is refused: false, and the
// previous name stays.
bool storeBookFileName(Application& app, const char* name);

// Reads the [Engine] section settings of quorle.ini into the Application when
// the file exists in the current directory.
void readConfiguration(Application& app);
// Applies the tablebase settings read (SyzygyPath loads the tables, quietly:
// no protocol is chosen yet).
void applyTablebaseSettings(Application& app);
// The same settings from ini text held in memory.
void readConfigurationText(Application& app, const char* text, size_t size);
