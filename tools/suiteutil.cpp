#include "tools/suites.h"

#include <climits>
#include <cstring>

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
    if (elapsedMicros <= 0) elapsedMicros = 1;
    double rate = double(count * 1000000ULL) / elapsedMicros;
    const float rounded = float(rate);
    // Converting a float beyond the int range is undefined: saturate.
    return rounded >= 2147483648.0f ? INT_MAX : int(rounded);
}
