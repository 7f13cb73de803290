// The speed figure the tools print: count × scale / elapsed microseconds
// (scale 1,000,000 gives a rate per second, 1,000 per millisecond). The
// product is taken in 64 bits so that long runs cannot overflow it, the
// quotient is rounded through a float, and it saturates at INT_MAX, since
// converting a float beyond the int range is undefined. Each caller decides
// what an elapsed time of 0 stands for.
#pragma once
#include <climits>

#include "board/types.h"

inline int scaledRate(u64 count, u64 scale, double elapsedMicros) {
    const float rounded = float(double(count * scale) / elapsedMicros);
    return !(rounded < 2147483648.0f) ? INT_MAX : int(rounded);  // also catches NaN
}
