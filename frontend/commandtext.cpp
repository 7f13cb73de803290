#include "frontend/commandtext.h"

namespace {

inline bool isSpace(char c) { return c == ' ' || c == '\t' || c == '\r'; }

}  // namespace

void normaliseCommandLine(char* line) {
    const char* from = line;
    char* to = line;
    while (isSpace(*from)) ++from;
    const bool setoption = startsWith(from, "setoption") && (from[9] == '\0' || isSpace(from[9]));
    while (*from != '\0') {
        if (isSpace(*from)) {
            while (isSpace(*from)) ++from;
            if (*from == '\0') break;
            *to++ = ' ';
            // The value of a setoption starts after the word "value".
            if (setoption && to - line >= 7 && strncmp(to - 7, " value ", 7) == 0) {
                while (*from != '\0') *to++ = *from++;
                while (to > line && isSpace(to[-1])) --to;
                break;
            }
            continue;
        }
        *to++ = *from++;
    }
    *to = '\0';
}
