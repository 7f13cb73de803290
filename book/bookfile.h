// Where the book file is looked for.
#pragma once
#include <cstdio>

constexpr const char* DefaultBookFileName = "quorlebook-11.bin";

// Opens the book file for binary reading. A name other than the default is
// opened as given (relative to the current directory). The default name,
// when it is not in the current directory, is looked for beside the running
// program and then in ../share/quorle relative to it, where `make install`
// puts it. nullptr when none opens.
FILE* openBookFile(const char* name);
