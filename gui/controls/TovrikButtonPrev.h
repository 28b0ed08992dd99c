#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace Tovrik::Button
{
// Steps to the previous preset.
class Prev : public juce::DrawableButton
{
public:
    Prev();

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Prev)
};
} // namespace Tovrik::Button
