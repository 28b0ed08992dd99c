/*
 * Builds the A/B copy arrow as an unnamed, image-fitted drawable button, handing IconImages::apply
 * its next-arrow icon trio and then its previous-arrow trio.
 */
#include "TovrikButtonCopy.h"

#include "IconImages.h"
#include "SharedConstants.h"

namespace Tovrik::Button
{
Copy::Copy()
    : juce::DrawableButton ({}, juce::DrawableButton::ImageFitted)
{
    IconImages::apply (*this,
                       { iconDocuments::copyNextNormal, iconDocuments::copyNextHover, iconDocuments::copyNextPressed },
                       { iconDocuments::copyPrevNormal, iconDocuments::copyPrevHover, iconDocuments::copyPrevPressed });
}
} // namespace Tovrik::Button
