#include "frontend/config.h"

#include <cstdint>
#include <cstdio>
#include <cstring>

#include "board/inputfile.h"
#include "book/textsource.h"
#include "frontend/application.h"
#include "frontend/options.h"
#include "frontend/textnumber.h"
#include "search/syzygy.h"

namespace {

// A line ends at its first byte below 32 or from 128 up: this drops the line
// end and a carriage return, and cuts a value at a non-ASCII character.
inline bool endsLine(int c) { return c < 32 || c >= 128; }

}  // namespace

i32 parseDecimal(const char* text) {
    while (*text == ' ' || *text == '\t') ++text;
    return i32(clampNumber(readNumber(text), INT32_MIN, INT32_MAX));
}

namespace {

// The first line with the key in the [Engine] section decides (see config.h).
int readIniStringWith(TextSource& source, const char* key, char* out, size_t outSize) {
    const size_t keyLength = strlen(key);
    bool inEngine = false;
    char line[IniLineLength + 1];
    while (source.readPiece(line, sizeof line)) {
        size_t length = 0;
        bool cut = false;
        while (line[length] != '\0') {
            if (endsLine(static_cast<unsigned char>(line[length]))) {
                cut = true;
                break;
            }
            ++length;
        }
        line[length] = '\0';
        if (length == 0) continue;

        if (line[0] == '[') {
            // A lone "[" has no name at all and is skipped; otherwise the name is
            // the text between the first and the last character.
            if (length >= 2 && length - 2 == 6 && memcmp(line + 1, "Engine", 6) == 0) inEngine = true;
            continue;
        }
        if (!inEngine) continue;

        const char* equals = strchr(line, '=');
        if (equals == nullptr) continue;
        if (static_cast<size_t>(equals - line) != keyLength || memcmp(line, key, keyLength) != 0) continue;

        const char* value = equals + 1;
        const size_t valueLength = length - static_cast<size_t>(value - line);
        // When the piece ended without a line end, the line (and the value) goes
        // on beyond the 1023 characters read: refuse rather than take a cut value.
        bool complete = cut;
        if (!complete) {
            const int next = source.readChar();
            complete = next == EOF || endsLine(next);
        }
        if (complete && valueLength < outSize) {
            memcpy(out, value, valueLength);
            out[valueLength] = '\0';
            return 1;
        }
        return 0;
    }
    return 0;
}

int readIniIntWith(TextSource& source, const char* key, i32& out) {
    char buffer[IniLineLength + 1];
    if (!readIniStringWith(source, key, buffer, sizeof buffer)) return 0;
    out = parseDecimal(buffer);
    return 1;
}

// The settings of the [Engine] section, each key looked up from the start of
// a fresh source.
template <typename OpenSource>
void readSettings(Application& app, OpenSource open) {
    // Every option with a key; the book file's value may be up to 1023
    // characters long, longer than any number.
    int count = 0;
    const OptionDef* table = optionTable(count);
    for (int i = 0; i < count; ++i) {
        const OptionDef& def = table[i];
        if (def.iniKey == nullptr) continue;
        char value[BookFileNameSize];
        int found = 0;
        open([&](TextSource& source) { found = readIniStringWith(source, def.iniKey, value, sizeof value); });
        if (found) presetFromIni(app, def, value);
    }
}

}  // namespace

int readIniStringFrom(const char* fileName, const char* key, char* out, size_t outSize) {
    FILE* file = openInputFile(fileName, "r");
    if (file == nullptr) return 0;
    FileTextSource source(file);
    const int found = readIniStringWith(source, key, out, outSize);
    fclose(file);
    return found;
}

int readIniIntFrom(const char* fileName, const char* key, i32& out) {
    char buffer[IniLineLength + 1];
    if (!readIniStringFrom(fileName, key, buffer, sizeof buffer)) return 0;
    out = parseDecimal(buffer);
    return 1;
}

int readIniStringFromText(const char* text, size_t size, const char* key, char* out, size_t outSize) {
    MemoryTextSource source(text, size);
    return readIniStringWith(source, key, out, outSize);
}

int readIniIntFromText(const char* text, size_t size, const char* key, i32& out) {
    MemoryTextSource source(text, size);
    return readIniIntWith(source, key, out);
}

int readIniString(const char* key, char* out, size_t outSize) {
    return readIniStringFrom(IniFileName, key, out, outSize);
}

int readIniInt(const char* key, i32& out) { return readIniIntFrom(IniFileName, key, out); }

bool storeBookFileName(Application& app, const char* name) {
    const size_t length = strnlen(name, sizeof app.bookFile);
    if (length >= sizeof app.bookFile) return false;
    memcpy(app.bookFile, name, length + 1);
    return true;
}

void readConfiguration(Application& app) {
    // A FIFO, a device or a directory named quorle.ini counts as no file:
    // start-up must never wait on it.
    FILE* probe = openInputFile(IniFileName, "r");
    if (probe == nullptr) return;
    fclose(probe);
    readSettings(app, [](auto use) {
        FILE* file = openInputFile(IniFileName, "r");
        if (file == nullptr) return;
        FileTextSource source(file);
        use(source);
        fclose(file);
    });
}

void applyTablebaseSettings(Application& app) {
#ifndef QUORLE_NO_SYZYGY
    // The values are within the options' ranges already (presetFromIni).
    TablebaseOptions& options = tablebaseOptions();
    if (app.syzygyProbeDepth >= 0) options.probeDepth = app.syzygyProbeDepth;
    if (app.syzygy50MoveRule >= 0) options.rule50 = app.syzygy50MoveRule != 0;
    if (app.syzygyProbeLimit >= 0) options.probeLimit = app.syzygyProbeLimit;
    if (app.syzygyPath[0] != '\0') loadTablebases(app.syzygyPath);
#else
    (void)app;
#endif
}

void readConfigurationText(Application& app, const char* text, size_t size) {
    readSettings(app, [text, size](auto use) {
        MemoryTextSource source(text, size);
        use(source);
    });
}
