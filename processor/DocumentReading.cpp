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
    const auto v = text.getDoubleValue();
    return std::isnan (v) ? 0.0 : v;
}

float clampUnit (double v)
{
    if (std::isnan (v))
        return 0.0f;

    return (float) juce::jlimit (0.0, 1.0, v);
}
} // namespace DocumentReading
