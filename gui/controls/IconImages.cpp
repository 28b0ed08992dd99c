/*
 * Parses six SVG strings into drawables and sets them as a button's off and on images.
 */
#include "IconImages.h"

namespace Tovrik::IconImages
{
namespace
{
std::unique_ptr<juce::Drawable> drawableOf (const char* document)
{
    // A string that fails to parse as XML yields null, which setImages takes as no image for that
    // state.
    if (auto svg = juce::XmlDocument::parse (juce::String::fromUTF8 (document)))
        return juce::Drawable::createFromSVG (*svg);

    return {};
}
} // namespace

void apply (juce::DrawableButton& button, const Set& off, const Set& on)
{
    const auto normal = drawableOf (off.normal);
    const auto over = drawableOf (off.over);
    const auto down = drawableOf (off.down);
    const auto normalOn = drawableOf (on.normal);
    const auto overOn = drawableOf (on.over);
    const auto downOn = drawableOf (on.down);

    button.setImages (normal.get(), over.get(), down.get(), nullptr, normalOn.get(), overOn.get(), downOn.get(), nullptr);
}
} // namespace Tovrik::IconImages
