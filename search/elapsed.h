// Elapsed time as the search output and the tools show it.
#pragma once
#include <cstdio>

// Microseconds to "hh:mm:ss.mmm" (whole milliseconds, truncated); `out` holds
// at least 16 characters for any time below 1,000 hours.
inline void formatElapsed(double micros, char* out) {
    unsigned ms = static_cast<unsigned>(micros * 0.001);
    const unsigned hours = ms / 3600000;
    ms -= hours * 3600000;
    const unsigned minutes = ms / 60000;
    ms -= minutes * 60000;
    const unsigned seconds = ms / 1000;
    ms -= seconds * 1000;
    sprintf(out, "%02u:%02u:%02u.%03u", hours, minutes, seconds, ms);
}
