/*
 * Builds the logo button as an unnamed, image-fitted drawable button, passing IconImages::apply
 * the same normal, over and down logo icons for both sets.
 */
#include "TovrikButtonLogo.h"

#include "IconImages.h"
#include "SharedConstants.h"

namespace Tovrik::Button
{
Logo::Logo()
    : juce::DrawableButton ({}, juce::DrawableButton::ImageFitted)
{
    IconImages::apply (*this,
                       { iconDocuments::logoNormal, iconDocuments::logoOver, iconDocuments::logoDown },
                       { iconDocuments::logoNormal, iconDocuments::logoOver, iconDocuments::logoDown });
}
} // namespace Tovrik::Button
