/*
 * Builds the previous-preset button as an unnamed, image-fitted drawable button, passing
 * IconImages::apply the same normal, hover and pressed arrow icons for both sets.
 */
#include "TovrikButtonPrev.h"

#include "IconImages.h"
#include "SharedConstants.h"

namespace Tovrik::Button
{
Prev::Prev()
    : juce::DrawableButton ({}, juce::DrawableButton::ImageFitted)
{
    IconImages::apply (*this,
                       { iconDocuments::navPrevNormal, iconDocuments::navPrevHover, iconDocuments::navPrevPressed },
                       { iconDocuments::navPrevNormal, iconDocuments::navPrevHover, iconDocuments::navPrevPressed });
}
} // namespace Tovrik::Button
