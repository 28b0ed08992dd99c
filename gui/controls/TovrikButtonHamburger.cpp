/*
 * Builds the preset-menu button as an unnamed, image-fitted drawable button, passing
 * IconImages::apply the same normal, over and down hamburger icons for both sets.
 */
#include "TovrikButtonHamburger.h"

#include "IconImages.h"
#include "SharedConstants.h"

namespace Tovrik::Button
{
Hamburger::Hamburger()
    : juce::DrawableButton ({}, juce::DrawableButton::ImageFitted)
{
    IconImages::apply (*this,
                       { iconDocuments::hamburgerNormal, iconDocuments::hamburgerOver, iconDocuments::hamburgerDown },
                       { iconDocuments::hamburgerNormal, iconDocuments::hamburgerOver, iconDocuments::hamburgerDown });
}
} // namespace Tovrik::Button
