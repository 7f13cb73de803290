#include "tools/suites.h"

void blankControlCharacters(char* line) {
    for (unsigned char* p = reinterpret_cast<unsigned char*>(line); *p; ++p)
        if (*p < 32 || *p >= 128) *p = ' ';
}

int ratePerSecond(unsigned long long count, double elapsedMicros) {
    if (elapsedMicros <= 0) elapsedMicros = 1;
    double rate = double(count * 1000000ULL) / elapsedMicros;
    return int(float(rate));
}
