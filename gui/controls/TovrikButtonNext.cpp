/*
 * Builds the next-preset button as an unnamed, image-fitted drawable button, passing
 * IconImages::apply the same normal, hover and pressed arrow icons for both sets.
 */
#include "TovrikButtonNext.h"

#include "IconImages.h"
#include "SharedConstants.h"

namespace Tovrik::Button
{
Next::Next()
    : juce::DrawableButton ({}, juce::DrawableButton::ImageFitted)
{
    IconImages::apply (*this,
                       { iconDocuments::navNextNormal, iconDocuments::navNextHover, iconDocuments::navNextPressed },
                       { iconDocuments::navNextNormal, iconDocuments::navNextHover, iconDocuments::navNextPressed });
}
} // namespace Tovrik::Button
