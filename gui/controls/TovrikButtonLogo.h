#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace Tovrik::Button
{
// The maker's logo; opens the About box.
class Logo : public juce::DrawableButton
{
public:
    Logo();

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Logo)
};
} // namespace Tovrik::Button
