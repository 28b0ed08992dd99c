#pragma once

#include "Tovrik4StateButton.h"

// A footswitch: off and on, each at rest and held down.
class Tovrik4StateButton3PDT : public Tovrik4StateButton
{
public:
    using Tovrik4StateButton::Tovrik4StateButton;

protected:
    void paintButton (juce::Graphics&, bool shouldDrawButtonAsHighlighted, bool shouldDrawButtonAsDown) override;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Tovrik4StateButton3PDT)
};
