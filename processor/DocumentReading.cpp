#include "DocumentReading.h"

#include <cmath>
#include <limits>

namespace DocumentReading
{
juce::String attributeAt (const juce::XmlElement& element, int position)
{
    if (position < 0 || position >= element.getNumAttributes())
        return {};

    return element.getAttributeValue (position);
}

int leadingInt (const juce::String& text)
{
    auto p = text.getCharPointer();

    while (p.isWhitespace())
        ++p;

    bool negative = false;

    if (*p == '-' || *p == '+')
    {
        negative = (*p == '-');
        ++p;
    }

    long long result = 0;
    constexpr long long limit = (long long) std::numeric_limits<int>::max() + 1;

    while (p.isDigit())
    {
        result = juce::jmin (limit, result * 10 + (long long) (*p - '0'));
        ++p;
    }

    if (negative)
        return (int) juce::jmax ((long long) std::numeric_limits<int>::min(), -result);

    return (int) juce::jmin ((long long) std::numeric_limits<int>::max(), result);
}

double readNumber (const juce::String& text)
{
    // The framework's reader gathers an exponent's digits in an int without a check, so more
    // than nine of them (after leading zeros) overflow it. Any such exponent lies far beyond
    // where a double ends, and nine nines in its place give the same infinity or zero.
    constexpr int maxExponentDigits = 9;

    // Where the framework's reader finds the exponent: after blanks, a sign, digits and at
    // most one point.
    auto p = text.getCharPointer().findEndOfWhitespace();

    if (*p == '-' || *p == '+')
        ++p;

    while (p.isDigit())
        ++p;

    if (*p == '.')
        for (++p; p.isDigit(); ++p) {}

    auto bounded = text;

    if (*p == 'e' || *p == 'E')
    {
        ++p;

        if (*p == '-' || *p == '+')
            ++p;

        while (*p == '0')
            ++p;

        const auto digits = p;
        int count = 0;

        for (; p.isDigit(); ++p)
            ++count;

        if (count > maxExponentDigits)
            bounded = juce::String (text.getCharPointer(), digits) + juce::String::repeatedString ("9", maxExponentDigits);
    }

    const auto v = bounded.getDoubleValue();
    return std::isnan (v) ? 0.0 : v;
}

float clampUnit (double v)
{
    if (std::isnan (v))
        return 0.0f;

    return (float) juce::jlimit (0.0, 1.0, v);
}
} // namespace DocumentReading
