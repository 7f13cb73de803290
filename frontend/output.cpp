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
    std::lock_guard<std::mutex> lock(outputMutex);
    fwrite(buffer, 1, len + 1, stdout);
    fflush(stdout);
}

void formatElapsed(double micros, char* out) {
    unsigned ms = static_cast<unsigned>(micros * 0.001);
    unsigned hours = ms / 3600000;
    ms -= hours * 3600000;
    unsigned minutes = ms / 60000;
    ms -= minutes * 60000;
    unsigned seconds = ms / 1000;
    ms -= seconds * 1000;
    sprintf(out, "%02u:%02u:%02u.%03u", hours, minutes, seconds, ms);
}

void printElapsedLine(const char* label, double micros) {
    char text[32];
    formatElapsed(micros, text);
    printLine("%s%s", label, text);
}
