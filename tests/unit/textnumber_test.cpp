// Numbers read from command text: digits up to the first non-digit, with
// saturation instead of signed overflow for any number of digits.
#include <gtest/gtest.h>

#include "frontend/textnumber.h"

namespace {

constexpr i64 Limit = i64(1) << 62;

TEST(ReadNumber, ReadsDigitsAndSaturates) {
    struct Case {
        const char* text;
        i64 value;
    } cases[] = {
        {"0", 0},
        {"64MB", 64},
        {"x", 0},
        {"", 0},
        {"-", 0},
        {"-12", -12},
        {"+7", 7},
        {"2147483648", 2147483648ll},
        {"4611686018427387903", Limit - 1},
        {"4611686018427387904", Limit},
        {"4611686018427387905", Limit},
        // Values between 2^62 / 10 and 2^62 once overflowed when multiplied by 10.
        {"999999999999999999", 999999999999999999ll},
        {"9999999999999999999", Limit},
        {"9223372036854775807", Limit},
        {"18446744073709551616", Limit},
        {"-9223372036854775808", -Limit},
        {"99999999999999999999999999999999999999999999999999", Limit},
    };
    for (const Case& c : cases) EXPECT_EQ(readNumber(c.text), c.value) << c.text;
}

}  // namespace
