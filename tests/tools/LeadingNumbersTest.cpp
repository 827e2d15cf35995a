#include <gtest/gtest.h>

#include "tools/LeadingNumbers.h"

#include <cmath>
#include <limits>
#include <string>

namespace
{
constexpr double inf = std::numeric_limits<double>::infinity();

std::string digits (char digit, int count)
{
    return std::string ((size_t) count, digit);
}
}

// Numbers the framework reads without trouble come out exactly as it reads them.
TEST (LeadingNumbersTest, OrdinaryNumbersReadAsTheFrameworkReadsThem)
{
    const std::string cases[] = {
        "0", "1", "-2.5", "+3", "1.25abc", ".5", "-.5", "1.", "007", "  42x",
        "1e3", "1E-3", "2.5e+2", "1e007", "1e", "1e+", "1e-",
        "1e308", "1.7976931348623157e308", "1e-308", "4.9e-324", "1e309", "1e-400", "0e5",
        "12345678901234567890123", "0.000000000000000000000001e24", "3.14159265358979323846264338",
        "1" + digits ('0', 400) + "e-400", digits ('9', 400),
    };

    for (const auto& text : cases)
    {
        const double expected = juce::String (text).getDoubleValue();
        EXPECT_EQ (LeadingNumbers::readDouble (text), expected) << text;
    }
}

// The framework adds an exponent's digits up in an int; ten digits overflow it (undefined,
// in practice a wrap: 4294967297 would become 1).
TEST (LeadingNumbersTest, ExponentsBeyondAnIntGiveInfinityOrZero)
{
    const std::pair<std::string, double> cases[] = {
        { "1e4294967297", inf },
        { "1e-4294967297", 0.0 },
        { "1e2147483648", inf },
        { "1e-2147483649", 0.0 },
        { "-1e9999999999", -inf },
        { "2.5E+99999999999999999999999999", inf },
        { "0.5e-9999999999x", 0.0 },
        { "1e0000000000000000000000000002", 100.0 },
        { "1" + digits ('0', 1000) + "e-99999999999", 0.0 },
        { digits ('0', 30) + "1e-4294967297", 0.0 },
    };

    for (const auto& [text, expected] : cases)
        EXPECT_EQ (LeadingNumbers::readDouble (text), expected) << text.substr (0, 60);
}
