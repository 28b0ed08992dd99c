/*
 * Scrolls the lines upward and wraps them back to the bottom edge.
 */
#include "TovrikAnimationScrollingString.h"

namespace Tovrik::Animation
{
ScrollingString::ScrollingString (const juce::StringArray* linesToShow)
    : lines (linesToShow)
{
    startTimerHz (12);
}

ScrollingString::~ScrollingString()
{
    stopTimer();
}

void ScrollingString::setFont (juce::Font newFont)
{
    font = std::move (newFont);
}

void ScrollingString::setTextScale (float scale)
{
    textScale = scale;
    font.setHeight (16.0f * textScale);
    // Counted from the current lines; call again if their number changes. Before the first call
    // this is 0 and nothing is drawn.
    totalHeight = juce::roundToInt ((float) lines->size() * font.getHeight());
}

void ScrollingString::paint (juce::Graphics& g)
{
    g.setFont (font);
    g.setColour (juce::Colours::white.darker (0.1f));

    int y = scrollOffset;
    int remaining = totalHeight;

    for (const auto& line : *lines)
    {
        const int rowHeight = juce::jmin (remaining, (int) font.getHeight());
        g.drawText (line, 0, y, getWidth(), rowHeight, juce::Justification::centred, true);
        y += rowHeight;
        remaining -= rowHeight;
    }
}

void ScrollingString::timerCallback()
{
    // With 3 lines at scale 1, totalHeight is 48: the wrap comes when the offset reaches -48.
    if (scrollOffset > -totalHeight)
        --scrollOffset;
    else
        scrollOffset = getHeight();

    repaint();
}
} // namespace Tovrik::Animation
