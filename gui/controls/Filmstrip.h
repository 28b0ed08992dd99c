#pragma once

#include <juce_graphics/juce_graphics.h>

// A vertical strip of equal frames, frame 0 at the top: the image behind the filmstrip
// controls. Without a valid image it has no frames and draws nothing.
class Filmstrip
{
public:
    // frameCount must be at least 1 when the image is valid.
    void set (const juce::Image& image, int frameCount);

    bool isValid() const noexcept { return frames > 0; }
    int frameCount() const noexcept { return frames; }
    int frameWidth() const noexcept { return width; }
    int frameHeight() const noexcept { return height; }

    // Draws one frame over (0, 0, w, h) of the context, at its current opacity.
    void drawFrame (juce::Graphics& g, int frame, int w, int h) const;

private:
    juce::Image image;
    int frames = 0;
    int width = 0;
    int height = 0;
};
