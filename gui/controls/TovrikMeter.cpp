/*
 * Paints a segment meter by rebuilding a drawable of outlines on every paint, from index 0 up to
 * the lit count, and fitting it into the component inset 4 px at the sides and 7 px top and
 * bottom.
 */
#include "TovrikMeter.h"

#include "SharedConstants.h"

namespace Tovrik
{
Meter::Meter() = default;

Meter::~Meter() = default;

void Meter::setLevel (const float& level)
{
    // Truncates, so 0.35 lights 3 segments.
    litSegments = (int) (level * 10.0f);
    repaint();
}

void Meter::paint (juce::Graphics& g)
{
    drawable = std::make_unique<juce::DrawableComposite>();

    // Index 0 is drawn on every paint at 8% alpha; with 3 lit segments, outlines 0 to 3 are drawn.
    for (int i = 0; i <= litSegments; ++i)
    {
        // The composite owns its children and deletes them with itself.
        auto* segment = new juce::DrawablePath();
        segment->setPath (meterOutlines[i]);
        segment->setFill (meterColours[i].withAlpha (i == 0 ? 0.08f : 1.0f));
        drawable->addAndMakeVisible (segment);
    }

    const auto area = getLocalBounds().toFloat();
    const juce::Rectangle<float> target (area.getX() + 4.0f, area.getY() + 7.0f,
                                         juce::jmax (0.0f, area.getWidth() - 8.0f),
                                         juce::jmax (0.0f, area.getHeight() - 14.0f));
    drawable->drawWithin (g, target, juce::RectanglePlacement::centred, 1.0f);
}
} // namespace Tovrik
