#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace Tovrik::Button
{
// Shows and hides the settings strip.
class Gear : public juce::DrawableButton
{
public:
    Gear();

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Gear)
};
} // namespace Tovrik::Button
