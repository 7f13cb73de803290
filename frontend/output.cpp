#include "frontend/output.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>

void printLine(const char* format, ...) {
    char buffer[4096];
    va_list args;
    va_start(args, format);
    int n = vsnprintf(buffer, sizeof buffer - 1, format, args);
    va_end(args);
    if (n < 0) n = 0;
    size_t len = strnlen(buffer, sizeof buffer - 1);
    buffer[len] = '\n';
    fwrite(buffer, 1, len + 1, stdout);
    fflush(stdout);
}
