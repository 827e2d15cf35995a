#include "tools/LeadingNumbers.h"

#include <limits>

namespace LeadingNumbers
{
namespace
{
bool isBlank (juce::juce_wchar c) noexcept
{
    return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\f' || c == '\v';
}

bool isDigit (juce::juce_wchar c) noexcept
{
    return c >= '0' && c <= '9';
}
}

int readInt (const juce::String& text)
{
    auto p = text.getCharPointer();

    while (isBlank (*p))
        ++p;

    bool negative = false;

    if (*p == '+' || *p == '-')
    {
        negative = *p == '-';
        ++p;
    }

    constexpr juce::int64 limit = (juce::int64) std::numeric_limits<int>::max() + 1;
    juce::int64 value = 0;

    for (; isDigit (*p); ++p)
        value = juce::jmin (limit, value * 10 + (juce::int64) (*p - '0'));

    if (negative)
        value = -value;

    return (int) juce::jlimit ((juce::int64) std::numeric_limits<int>::min(),
                               (juce::int64) std::numeric_limits<int>::max(), value);
}

double readDouble (const juce::String& text)
{
    auto p = text.getCharPointer();

    while (isBlank (*p))
        ++p;

    // Collect the longest prefix of the form [sign] digits [. digits] [e [sign] digits]
    // in plain ASCII, then convert only that; words such as "nan" or "inf" never count.
    std::string number;

    if (*p == '+' || *p == '-')
        number += (char) *p++;

    int mantissaDigits = 0;

    for (; isDigit (*p); ++p, ++mantissaDigits)
        number += (char) *p;

    if (*p == '.')
    {
        auto q = p;
        ++q;

        if (isDigit (*q) || mantissaDigits > 0)
        {
            number += '.';
            p = q;

            for (; isDigit (*p); ++p, ++mantissaDigits)
                number += (char) *p;
        }
    }

    if (mantissaDigits == 0)
        return 0.0;

    if (*p == 'e' || *p == 'E')
    {
        auto q = p;
        ++q;
        std::string exponent = "e";

        if (*q == '+' || *q == '-')
            exponent += (char) *q++;

        if (isDigit (*q))
        {
            // The framework adds up the exponent in an int, which a ten-digit one overflows.
            // Beyond the number of mantissa digits plus the range of a double the result is
            // infinite or zero anyway, so the exponent is limited to that.
            const juce::int64 limit = mantissaDigits + 1000;
            juce::int64 value = 0;

            for (; isDigit (*q); ++q)
                value = juce::jmin (limit, value * 10 + (juce::int64) (*q - '0'));

            number += exponent + std::to_string (value);
        }
    }

    return juce::CharacterFunctions::getDoubleValue (juce::CharPointer_ASCII (number.c_str()));
}

double readDoubleAttribute (const juce::XmlElement& xml, const juce::String& name, double valueWhenMissing)
{
    return xml.hasAttribute (name) ? readDouble (xml.getStringAttribute (name)) : valueWhenMissing;
}
}
