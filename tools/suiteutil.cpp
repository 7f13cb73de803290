#include "tools/suites.h"

#include <climits>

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
