#include "TovrikImage.h"

TovrikImage::TovrikImage (const juce::String& componentName)
    : juce::Component (componentName)
{
}

void TovrikImage::setFilmstrip (const juce::Image& image, int numFrames)
{
    filmstrip = image;

    if (filmstrip.isValid())
    {
        frameCount = numFrames;
        frameHeight = filmstrip.getHeight() / frameCount;
        frameWidth = filmstrip.getWidth();
    }
    else
    {
        frameCount = 0;
    }

    repaint();
}

void TovrikImage::setFrameFromValue (double value)
{
    const int frame = juce::jmax (0, juce::roundToInt ((double) (frameCount - 1) * value));

    if (frame != currentFrame)
    {
        currentFrame = frame;
        repaint();
    }
}

void TovrikImage::paint (juce::Graphics& g)
{
    if (filmstrip.isNull())
        return;

    g.drawImage (filmstrip, 0, 0, getWidth(), getHeight(), 0, currentFrame * frameHeight, frameWidth, frameHeight);
}
