#include "tools/suites.h"

#include "tools/rate.h"

#include <cerrno>
#include <climits>
#include <cstring>

#include "board/inputfile.h"

FILE* openSuiteFile(const char* fileName, Report& out) {
    FILE* file = openInputFile(fileName, "r");
    if (file == nullptr) {
        const int error = errno;
        out.line("Cannot read %s : %s", fileName, error == EINVAL ? "not a regular file" : strerror(error));
    }
    return file;
}

void copyRange(const char* begin, const char* end, char* out) {
    size_t n = size_t(end - begin);
    if (n > size_t(SuiteLineSize - 1)) n = SuiteLineSize - 1;
    memcpy(out, begin, n);
    out[n] = '\0';
}

void blankControlCharacters(char* line) {
    for (unsigned char* p = reinterpret_cast<unsigned char*>(line); *p; ++p)
        if (*p < 32 || *p >= 128) *p = ' ';
}

int ratePerSecond(unsigned long long count, double elapsedMicros) {
    return scaledRate(count, 1000000, elapsedMicros <= 0 ? 1 : elapsedMicros);
}
