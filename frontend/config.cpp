#include "frontend/config.h"

#include <cstdio>
#include <cstring>

#include "frontend/application.h"
#include "search/tt.h"

namespace {

// A line ends at its first byte below 32 or from 128 up: this drops the line
// end and a carriage return, and cuts a value at a non-ASCII character.
inline bool endsLine(int c) { return c < 32 || c >= 128; }

}  // namespace

i32 parseDecimal(const char* text) {
    const char* p = text;
    while (*p == ' ' || *p == '\t') ++p;
    bool negative = false;
    if (*p == '-' || *p == '+') {
        negative = *p == '-';
        ++p;
    }
    i64 value = 0;
    while (*p >= '0' && *p <= '9') {
        value = value * 10 + (*p - '0');
        if (value > 0x80000000LL) value = 0x80000000LL;  // saturate; keeps the sum from overflowing
        ++p;
    }
    if (negative) value = -value;
    if (value > 0x7fffffffLL) value = 0x7fffffffLL;
    return static_cast<i32>(value);
}

int readIniStringFrom(const char* fileName, const char* key, char* out, size_t outSize) {
    FILE* file = fopen(fileName, "r");
    if (file == nullptr) return 0;

    const size_t keyLength = strlen(key);
    bool inEngine = false;
    int found = 0;
    char line[IniLineLength + 1];
    while (fgets(line, sizeof line, file) != nullptr) {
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
            const int next = fgetc(file);
            complete = next == EOF || endsLine(next);
        }
        if (complete && valueLength < outSize) {
            memcpy(out, value, valueLength);
            out[valueLength] = '\0';
            found = 1;
        }
        break;  // the first line with the key decides
    }
    fclose(file);
    return found;
}

int readIniIntFrom(const char* fileName, const char* key, i32& out) {
    char buffer[IniLineLength + 1];
    if (!readIniStringFrom(fileName, key, buffer, sizeof buffer)) return 0;
    out = parseDecimal(buffer);
    return 1;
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
    FILE* probe = fopen(IniFileName, "r");
    if (probe == nullptr) return;
    fclose(probe);

    if (readIniInt("Hash", app.hashSizeMb)) {
        // Within the range the UCI option advertises (quorle.ini is read
        // before any protocol, by the tools and the xboard interpreter).
        if (app.hashSizeMb < MinHashMegabytes) app.hashSizeMb = MinHashMegabytes;
        if (app.hashSizeMb > MaxHashMegabytes) app.hashSizeMb = MaxHashMegabytes;
    }
    readIniInt("Book", app.useBook);
    char bookFile[BookFileNameSize];
    if (readIniString("BookFile", bookFile, sizeof bookFile)) storeBookFileName(app, bookFile);
    readIniInt("UseStrength", app.useStrength);
    readIniInt("StrengthELO", app.strengthElo);
    readIniInt("LogLevel", app.logLevel);
    readIniInt("LogFormat", app.logFormat);
}
