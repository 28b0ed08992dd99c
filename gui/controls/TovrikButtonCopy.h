#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace Tovrik::Button
{
// The A/B copy arrow: points right while off, left while on.
class Copy : public juce::DrawableButton
{
public:
    Copy();

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Copy)
};
} // namespace Tovrik::Button
