/*
 * Slices an image into equal vertical frames and scales one frame at a time into the drawing area.
 */
#include "Filmstrip.h"

void Filmstrip::set (const juce::Image& newImage, int frameCount)
{
    image = newImage;
    frames = image.isValid() ? frameCount : 0;
    width = frames > 0 ? image.getWidth() : 0;
    // A 600-pixel strip of 4 frames gives frames 150 high.
    height = frames > 0 ? image.getHeight() / frames : 0;
}

void Filmstrip::drawFrame (juce::Graphics& g, int frame, int w, int h) const
{
    if (frames > 0)
        g.drawImage (image, 0, 0, w, h, 0, frame * height, width, height);
}
