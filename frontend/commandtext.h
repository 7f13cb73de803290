// Matching the words of command lines.
#pragma once
#include <cstring>

inline bool startsWith(const char* text, const char* prefix) { return strncmp(text, prefix, strlen(prefix)) == 0; }
