#include "tools/report.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "search/elapsed.h"

void Report::line(const char* format, ...) {
    char buffer[4096];
    va_list args;
    va_start(args, format);
    vsnprintf(buffer, sizeof buffer - 1, format, args);
    va_end(args);
    const size_t length = strnlen(buffer, sizeof buffer - 1);
    buffer[length] = '\n';
    sink(buffer, length + 1);
}

void Report::text(const char* text) { sink(text, strlen(text)); }

void Report::elapsedLine(const char* label, double micros) {
    char time[32];
    formatElapsed(micros, time);
    line("%s%s", label, time);
}

Report& standardReport() {
    static Report report([](const char* text, size_t length) {
        fwrite(text, 1, length, stdout);
        fflush(stdout);
    });
    return report;
}
