/*
 * Draws a toggle button from a four-frame filmstrip, picking the frame from toggle, hover and
 * press state and dimming it while disabled.
 */
#include "Tovrik4StateButton.h"

Tovrik4StateButton::Tovrik4StateButton (const juce::String& componentName)
    : juce::Button (componentName)
{
    setClickingTogglesState (true);
}

void Tovrik4StateButton::setFilmstrip (const juce::Image& image)
{
    filmstrip.set (image, 4);
    repaint();
}

// Height of one frame, a quarter of the image.
int Tovrik4StateButton::getFrameHeight() const
{
    return filmstrip.frameHeight();
}

int Tovrik4StateButton::getFrameWidth() const
{
    return filmstrip.frameWidth();
}

void Tovrik4StateButton::paintButton (juce::Graphics& g, bool shouldDrawButtonAsHighlighted, bool shouldDrawButtonAsDown)
{
    if (! filmstrip.isValid())
        return;

    int frame = 0;

    // Toggling: off shows 0, or 1 under the mouse; on shows 3, or 2 under the mouse. Otherwise
    // down shows 2 and hover 1.
    if (getClickingTogglesState())
        frame = getToggleState() ? (shouldDrawButtonAsHighlighted ? 2 : 3) : (shouldDrawButtonAsHighlighted ? 1 : 0);
    else
        frame = shouldDrawButtonAsDown ? 2 : (shouldDrawButtonAsHighlighted ? 1 : 0);

    drawFrame (g, frame);
}

void Tovrik4StateButton::drawFrame (juce::Graphics& g, int frame)
{
    g.setOpacity (isEnabled() ? 1.0f : 0.4f);
    filmstrip.drawFrame (g, frame, getWidth(), getHeight());
}
