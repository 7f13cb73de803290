// Matching the words of command lines.
#pragma once
#include <cstring>

inline bool startsWith(const char* text, const char* prefix) { return strncmp(text, prefix, strlen(prefix)) == 0; }

// Copies the next word of *cursor, cut to `capacity` - 1 characters (the rest
// of a longer word is skipped), and advances past it. Words are separated by
// blanks, and also by tabs when `tabs` is set. False when no word is left.
inline bool nextWord(const char*& cursor, char* word, int capacity, bool tabs) {
    auto separator = [tabs](char c) { return c == ' ' || (tabs && c == '\t'); };
    while (separator(*cursor)) ++cursor;
    if (*cursor == '\0') return false;
    int n = 0;
    while (*cursor != '\0' && !separator(*cursor)) {
        if (n < capacity - 1) word[n++] = *cursor;
        ++cursor;
    }
    word[n] = '\0';
    return true;
}

// A command line as the interpreters read it, rewritten in place: blanks,
// tabs and carriage returns before the first word and after the last are
// dropped, and every run of them between words becomes one blank. What
// follows "value" in a setoption (a path, a text) is kept as it came, only
// its ends trimmed.
void normaliseCommandLine(char* line);
