// Numbers in command text: base 10, read up to the first non-digit.
#pragma once
#include "board/types.h"

// An optional sign, then digits up to the first non-digit ("64MB" is 64, "x"
// is 0). Values beyond +-2^62 saturate instead of overflowing.
inline i64 readNumber(const char* text) {
    bool negative = false;
    if (*text == '-' || *text == '+') negative = *text++ == '-';
    constexpr i64 Limit = i64(1) << 62;
    i64 n = 0;
    while (*text >= '0' && *text <= '9') {
        const int digit = *text - '0';
        // Checked before multiplying: n * 10 + digit must stay within Limit.
        n = n > (Limit - digit) / 10 ? Limit : n * 10 + digit;
        ++text;
    }
    return negative ? -n : n;
}

inline i64 clampNumber(i64 n, i64 low, i64 high) { return n < low ? low : n > high ? high : n; }
