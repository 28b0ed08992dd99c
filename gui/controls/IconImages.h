#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

// Hands SVG icon documents to a drawable button: normal, over and down images for the off
// state and for the on state; no disabled images.
namespace Tovrik::IconImages
{
struct Set
{
    const char* normal;
    const char* over;
    const char* down;
};

void apply (juce::DrawableButton& button, const Set& off, const Set& on);
} // namespace Tovrik::IconImages
