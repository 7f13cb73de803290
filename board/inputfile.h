// Opening a file that came from outside (a name on the command line, in
// quorle.ini or in a protocol option) for reading.
#pragma once
#include <cstdio>

// Opens `name` for reading only when it is a regular file. The open itself
// never blocks: a FIFO without a writer, a device or a directory is refused at
// once, like a missing file. nullptr then, with errno telling why (ENOENT,
// EACCES, ... as from open; EINVAL for a file that is not a regular one).
// `mode` is "r" or "rb".
FILE* openInputFile(const char* name, const char* mode);
