// The perft suite: for each EPD line with perft counts (";D5 4865609"), set up
// the position, count the leaves to the requested depth and compare with the
// line's count for that depth. Prints only the final score.
#include <cstdio>
#include <cstring>

#include "board/fen.h"
#include "tools/report.h"
#include "search/reset.h"
#include "search/tt.h"
#include "tools/liststack.h"
#include "tools/perft.h"
#include "tools/suites.h"
#include "tools/toolengine.h"

namespace {

constexpr int LineBufferSize = 256;   // reads of at most 255 characters
constexpr int TokenCapacity = 16;
constexpr int TokenTextSize = 256;    // 255 characters and the NUL

struct TokenStore {
    int count = 0;
    char text[TokenCapacity][TokenTextSize];
};

// Collects the perft tokens of a line: after a ';' (blanks allowed between),
// a 'D' or 'd' starts a token that takes the letter, the depth digits, one
// blank and the count, ending at the next blank or ';' or the end of the line.
// Tokens beyond the 16th and characters beyond the 255th are dropped.
void scanTokens(const char* line, TokenStore& store) {
    store.count = 0;
    const size_t length = strlen(line);
    size_t i = 0;
    while (i < length) {
        if (line[i] != ';') {
            ++i;
            continue;
        }
        ++i;
        while (i < length && line[i] == ' ') ++i;
        if (i >= length || (line[i] != 'D' && line[i] != 'd')) continue;

        char token[TokenTextSize];
        size_t n = 0;
        auto take = [&](char c) {
            if (n < TokenTextSize - 1) token[n++] = c;
        };
        take(line[i++]);
        while (i < length && line[i] >= '0' && line[i] <= '9') take(line[i++]);
        if (i < length && line[i] == ' ') take(line[i++]);
        while (i < length && line[i] != ' ' && line[i] != ';') take(line[i++]);
        token[n] = '\0';
        if (store.count < TokenCapacity) memcpy(store.text[store.count++], token, n + 1);
    }
}

// The count text of the first token for `depth`, or null when the line has
// none. A token is a letter, one or more depth digits, one blank and the rest.
const char* expectedCount(const TokenStore& store, int depth) {
    for (int t = 0; t < store.count; ++t) {
        const char* p = store.text[t] + 1;
        if (*p < '0' || *p > '9') continue;
        long value = 0;
        while (*p >= '0' && *p <= '9') {
            if (value <= 100000) value = value * 10 + (*p - '0');
            ++p;
        }
        if (*p != ' ' || value != depth) continue;
        return p + 1;
    }
    return nullptr;
}

}  // namespace

int runPerftSuite(ToolEngine& engine, int hashMb, const char* fileName, int depth, Report& out) {
    if (depth < 0) depth = 5;
    // The move-list stack holds 128 lists indexed by remaining depth.
    if (depth > PerftMaxDepth) return 0;
    engine.start(hashMb);

    FILE* file = fileName ? openSuiteFile(fileName, out) : nullptr;
    if (file == nullptr) {
        engine.release();
        return 0;
    }
    {
        TokenStore store;
        char line[LineBufferSize];
        int matched = 0;
        int counted = 0;
        while (fgets(line, sizeof line, file) != nullptr) {
            size_t length = strlen(line);
            // A line longer than one read is cut: the rest of it is skipped
            // rather than read as a line of its own.
            if (length == LineBufferSize - 1 && line[length - 1] != '\n') {
                int c;
                while ((c = fgetc(file)) != EOF && c != '\n') {
                }
            }
            if (length <= 1) continue;
            for (size_t i = 0; i < length; ++i) {
                const unsigned char c = static_cast<unsigned char>(line[i]);
                if (c < 32 || c >= 128) line[i] = ' ';
            }
            scanTokens(line, store);

            ++counted;
            clearTable();
            // A rejected position is a failed line; counting the previous
            // position again could report it as matched.
            if (!engine.setPosition(line)) continue;
            const u64 leafNodes = perft(engine.position(), depth);

            char countText[24];
            snprintf(countText, sizeof countText, "%llu", (unsigned long long)leafNodes);
            const char* expected = expectedCount(store, depth);
            if (expected != nullptr && strcmp(expected, countText) == 0) ++matched;
        }
        out.line("score = %d / %d", matched, counted);
        fclose(file);
    }
    engine.release();
    return 1;
}
