#include "frontend/output.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <mutex>

namespace {

// The protocol thread and the search thread both print: one line at a time.
std::mutex outputMutex;

}  // namespace

void printLine(const char* format, ...) {
    char buffer[4096];
    va_list args;
    va_start(args, format);
    int n = vsnprintf(buffer, sizeof buffer - 1, format, args);
    va_end(args);
    if (n < 0) n = 0;
    size_t len = strnlen(buffer, sizeof buffer - 1);
    buffer[len] = '\n';
    writeOutput(buffer, len + 1);
}

void writeOutput(const char* text, size_t length) {
    std::lock_guard<std::mutex> lock(outputMutex);
    fwrite(text, 1, length, stdout);
    fflush(stdout);
}
