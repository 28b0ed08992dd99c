#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace Tovrik::Button
{
// Steps to the next preset.
class Next : public juce::DrawableButton
{
public:
    Next();

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Next)
};
} // namespace Tovrik::Button
