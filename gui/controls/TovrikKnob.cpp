/*
 * A continuous 0-to-1 rotary slider with no text box that paints one filmstrip frame picked from
 * its value, and nothing without a valid strip.
 */
#include "TovrikKnob.h"

#include <cmath>

TovrikKnob::TovrikKnob (const juce::String& componentName)
    : juce::Slider (componentName)
{
    setSliderStyle (juce::Slider::RotaryVerticalDrag);
    setTextBoxStyle (juce::Slider::NoTextBox, true, 0, 0);
    setRange (0.0, 1.0, 0.0);
}

void TovrikKnob::setFilmstrip (const juce::Image& image, int numFrames)
{
    filmstrip.set (image, numFrames);
    repaint();
}

void TovrikKnob::paint (juce::Graphics& g)
{
    if (! filmstrip.isValid())
        return;

    // The value's share of its range; with 10 frames, 0.5 maps to ceil(9 x 0.5) = 5.
    const double proportion = (getValue() - getMinimum()) / (getMaximum() - getMinimum());
    // The ceiling, so a value just past a frame's position already shows the next frame.
    const int frame = (int) std::ceil ((double) (filmstrip.frameCount() - 1) * proportion);

    g.setOpacity (1.0f);
    filmstrip.drawFrame (g, frame, getWidth(), getHeight());
}
