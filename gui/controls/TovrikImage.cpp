/*
 * Draws one filmstrip frame chosen from a value; only a new strip or a changed frame triggers a
 * repaint.
 */
#include "TovrikImage.h"

TovrikImage::TovrikImage (const juce::String& componentName)
    : juce::Component (componentName)
{
}

void TovrikImage::setFilmstrip (const juce::Image& image, int numFrames)
{
    filmstrip.set (image, numFrames);
    repaint();
}

void TovrikImage::setFrameFromValue (double value)
{
    // With 5 frames, 0.5 gives round(4 x 0.5) = 2; jmax keeps an empty strip at frame 0.
    const int frame = juce::jmax (0, juce::roundToInt ((double) (filmstrip.frameCount() - 1) * value));

    if (frame != currentFrame)
    {
        currentFrame = frame;
        repaint();
    }
}

void TovrikImage::paint (juce::Graphics& g)
{
    filmstrip.drawFrame (g, currentFrame, getWidth(), getHeight());
}
