#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace Tovrik::Button
{
// Opens the preset menu.
class Hamburger : public juce::DrawableButton
{
public:
    Hamburger();

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Hamburger)
};
} // namespace Tovrik::Button
