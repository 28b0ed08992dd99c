/*
 * Builds the gear button as an unnamed, image-fitted drawable button, passing IconImages::apply
 * the same normal, over and down gear icons for both sets.
 */
#include "TovrikButtonGear.h"

#include "IconImages.h"
#include "SharedConstants.h"

namespace Tovrik::Button
{
Gear::Gear()
    : juce::DrawableButton ({}, juce::DrawableButton::ImageFitted)
{
    IconImages::apply (*this,
                       { iconDocuments::gearNormal, iconDocuments::gearOver, iconDocuments::gearDown },
                       { iconDocuments::gearNormal, iconDocuments::gearOver, iconDocuments::gearDown });
}
} // namespace Tovrik::Button
