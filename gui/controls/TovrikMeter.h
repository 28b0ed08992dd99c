#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

namespace Tovrik
{
// A ten-segment level meter drawn from the shared segment outlines: the whole meter as a
// faint shape, the lit segments over it.
class Meter : public juce::Component
{
public:
    Meter();
    ~Meter() override;

    // level runs 0 to 1; it lights int (level x 10) segments.
    void setLevel (const float& level);

    void paint (juce::Graphics&) override;

private:
    int litSegments = 0;
    std::unique_ptr<juce::DrawableComposite> drawable;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Meter)
};
} // namespace Tovrik
