/*
 * Paints the stored image at its own pixel size from the component's top-left corner.
 */
#include "EffectContainer.h"

EffectContainer::EffectContainer (const juce::Image& image)
    : image_ (image)
{
}

void EffectContainer::paint (juce::Graphics& g)
{
    const int w = image_.getWidth();
    const int h = image_.getHeight();
    g.drawImage (image_, 0, 0, w, h, 0, 0, w, h);
}
