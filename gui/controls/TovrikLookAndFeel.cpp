/*
 * Implements the base dark look-and-feel. The constructor fills the colour table once, and the
 * overrides draw flat text buttons, plain menus and combo boxes, a grid-of-cells corner grip and a
 * shadowed call-out box. Two helpers build the 14 px semi-bold and 17 px bold fonts that all the
 * font getters share. Most drawing methods read their colours back with findColour, so changing an
 * entry in applyDarkColours restyles whatever uses that id.
 */
#include "TovrikLookAndFeel.h"

#include "SharedConstants.h"

namespace Tovrik
{
namespace
{
// Semi-bold at height 14 with slight extra kerning, returned for menus, combo boxes, labels,
// slider popups and the small font.
juce::Font semiBold14()
{
    juce::Font font (Fonts::openSansSemiBold);
    font.setHeight (14.0f);
    font.setExtraKerningFactor (0.05f);
    return font;
}

// Bold at height 17, returned for text buttons and the bold font.
juce::Font bold17()
{
    juce::Font font (Fonts::openSansBold);
    font.setHeight (17.0f);
    return font;
}
} // namespace

LookAndFeel::LookAndFeel()
{
    applyDarkColours();
}

void LookAndFeel::applyDarkColours()
{
    const auto grey = Palette::grey;
    const auto black = juce::Colours::black;
    const auto white = juce::Colours::white;
    const auto transparent = juce::Colours::transparentBlack;

    // Only the ids set here change; every other colour keeps its LookAndFeel_V4 default.
    setColour (juce::ComboBox::backgroundColourId, black.brighter (0.2f));
    setColour (juce::ComboBox::textColourId, grey.brighter (1.0f));
    setColour (juce::PopupMenu::backgroundColourId, Palette::blackBrighter);
    setColour (juce::PopupMenu::textColourId, grey);
    setColour (juce::PopupMenu::highlightedTextColourId, white);
    setColour (juce::PopupMenu::highlightedBackgroundColourId, Palette::greyHighlight);
    setColour (juce::TextButton::textColourOffId, grey);
    // Transparent, so a toggled-on drawable button shows no fill behind its icon.
    setColour (juce::DrawableButton::backgroundOnColourId, transparent);
    setColour (juce::Label::textColourId, grey);
    setColour (juce::Label::backgroundWhenEditingColourId, Palette::greyHighlight);
    setColour (juce::TextEditor::highlightedTextColourId, white);
    setColour (juce::TextEditor::focusedOutlineColourId, transparent);
    setColour (juce::TextEditor::highlightColourId, grey.withAlpha (0.5f));
    setColour (juce::Slider::textBoxBackgroundColourId, transparent);
    setColour (juce::Slider::textBoxHighlightColourId, grey.withAlpha (0.5f));
    setColour (juce::Slider::textBoxOutlineColourId, transparent);
    setColour (juce::Slider::textBoxTextColourId, grey);
    setColour (juce::Slider::thumbColourId, grey);
    setColour (juce::Slider::backgroundColourId, grey.withAlpha (0.15f));
    setColour (juce::Slider::trackColourId, grey.withAlpha (0.5f));
    setColour (juce::BubbleComponent::backgroundColourId, Palette::black);
    setColour (juce::BubbleComponent::outlineColourId, Palette::shadowBlack);
    setColour (juce::TooltipWindow::textColourId, grey.brighter (0.5f));
    setColour (juce::CaretComponent::caretColourId, white);
    setColour (juce::ListBox::backgroundColourId, black.brighter (0.15f).withAlpha (0.666f));
    setColour (juce::ListBox::outlineColourId, black);
}

// Returning no shadower leaves components that ask this look-and-feel for one without a drop
// shadow.
std::unique_ptr<juce::DropShadower> LookAndFeel::createDropShadowerForComponent (juce::Component&)
{
    return {};
}

// Left empty so text buttons are flat and only their text is drawn.
void LookAndFeel::drawButtonBackground (juce::Graphics&, juce::Button&, const juce::Colour&, bool, bool)
{
}

juce::Font LookAndFeel::getTextButtonFont (juce::TextButton&, int)
{
    return bold17();
}

void LookAndFeel::drawButtonText (juce::Graphics& g, juce::TextButton& button, bool, bool)
{
    const auto font = getTextButtonFont (button, button.getHeight());
    g.setFont (font);

    // Hovered text is white; otherwise the on or off text colour is used, at half alpha when the
    // button is disabled.
    if (button.isMouseOver (false))
        g.setColour (juce::Colours::white);
    else
        g.setColour (button.findColour (button.getToggleState() ? juce::TextButton::textColourOnId
                                                                : juce::TextButton::textColourOffId)
                         .withMultipliedAlpha (button.isEnabled() ? 1.0f : 0.5f));

    // For a 100 x 30 button with the 17 px bold font: yIndent = min(4, 9) = 4, cornerSize = 15,
    // fontHeight = 10, each side indent = min(10, 2 + 7) = 9, so the text gets 82 x 22 px, up to
    // two lines.
    const int yIndent = juce::jmin (4, button.proportionOfHeight (0.3f));
    const int cornerSize = juce::jmin (button.getHeight(), button.getWidth()) / 2;
    const int fontHeight = juce::roundToInt (font.getHeight() * 0.6f);
    // An edge joined to a neighbour uses a quarter of the corner size instead of half, letting
    // text sit closer to it.
    const int leftIndent = juce::jmin (fontHeight, 2 + cornerSize / (button.isConnectedOnLeft() ? 4 : 2));
    const int rightIndent = juce::jmin (fontHeight, 2 + cornerSize / (button.isConnectedOnRight() ? 4 : 2));
    const int textWidth = button.getWidth() - leftIndent - rightIndent;

    // Nothing is drawn once the indents use up the width.
    if (textWidth > 0)
        g.drawFittedText (button.getButtonText(), leftIndent, yIndent, textWidth, button.getHeight() - yIndent * 2,
                          juce::Justification::centred, 2);
}

// A flat fill in the menu background colour with a 1 px black outline at 20% alpha.
void LookAndFeel::drawPopupMenuBackground (juce::Graphics& g, int width, int height)
{
    g.setColour (findColour (juce::PopupMenu::backgroundColourId));
    g.fillRect (0, 0, width, height);
    g.setColour (juce::Colours::black.withAlpha (0.2f));
    g.drawRect (0, 0, width, height, 1);
}

void LookAndFeel::drawPopupMenuItem (juce::Graphics& g, const juce::Rectangle<int>& area,
                                     bool isSeparator, bool isActive, bool isHighlighted, bool isTicked, bool hasSubMenu,
                                     const juce::String& text, const juce::String& shortcutKeyText,
                                     const juce::Drawable* icon, const juce::Colour* textColourToUse)
{
    // A separator is a 1 px line at 30% of the text colour, at the vertical middle of the area
    // inset 5 px each side; in a 21 px item it lands on row 10.
    if (isSeparator)
    {
        auto r = area.reduced (5, 0);
        r.removeFromTop (juce::roundToInt ((float) r.getHeight() * 0.5f - 0.5f));
        g.setColour (findColour (juce::PopupMenu::textColourId).withAlpha (0.3f));
        g.fillRect (r.removeFromTop (1));
        return;
    }

    // A colour passed by the caller wins over the table's menu text colour; a highlighted item
    // still uses the highlighted text colour.
    const auto textColour = textColourToUse != nullptr ? *textColourToUse : findColour (juce::PopupMenu::textColourId);
    auto r = area.reduced (1);

    // The colour chosen here also paints the tick triangle and the sub-menu arrow.
    if (! isActive)
    {
        g.setColour (textColour.withMultipliedAlpha (0.5f));
    }
    else if (isHighlighted)
    {
        g.setColour (findColour (juce::PopupMenu::highlightedBackgroundColourId));
        g.fillRect (r);
        g.setColour (findColour (juce::PopupMenu::highlightedTextColourId));
    }
    else
    {
        g.setColour (textColour.withAlpha (1.0f));
    }

    // Side padding is 5 px, or a twentieth of the width on items narrower than 100 px.
    r.reduce (juce::jmin (5, area.getWidth() / 20), 0);

    auto font = getPopupMenuFont();
    g.setFont (font);

    // A slot as wide as the font height is reserved on the left even with no icon or tick, so all
    // item texts line up.
    const auto iconArea = r.removeFromLeft (juce::roundToInt (font.getHeight())).toFloat();

    if (icon != nullptr)
    {
        icon->drawWithin (g, iconArea, juce::RectanglePlacement::centred | juce::RectanglePlacement::onlyReduceInSize, 1.0f);
        // An icon gets an extra half font height of gap before the text.
        r.removeFromLeft (juce::roundToInt (font.getHeight() * 0.5f));
    }
    else if (isTicked)
    {
        // A ticked item without an icon shows a small filled triangle sized from the item height.
        juce::Path triangle;
        triangle.addPolygon ({ 0.75f * iconArea.getWidth(), 0.55f * (float) r.getHeight() }, 3,
                             0.2f * (float) r.getHeight(), -0.5f);
        g.fillPath (triangle);
    }

    if (hasSubMenu)
    {
        // The chevron is 0.6 of the font ascent tall, stroked 2 px wide in the space trimmed from
        // the right.
        const auto arrowH = 0.6f * getPopupMenuFont().getAscent();
        const auto x = (float) r.removeFromRight ((int) arrowH).getX();
        const auto midY = (float) (r.getY() + r.getHeight() / 2);

        juce::Path arrow;
        arrow.startNewSubPath (x, midY - arrowH * 0.5f);
        arrow.lineTo (x + arrowH * 0.6f, midY);
        arrow.lineTo (x, midY + arrowH * 0.5f);
        g.strokePath (arrow, juce::PathStrokeType (2.0f));
    }

    // Keeps 3 px clear on the right; the label is one left-aligned line.
    r.removeFromRight (3);
    g.drawFittedText (text, r, juce::Justification::centredLeft, 1);

    // The shortcut shares the label's rectangle, right-aligned, in a font 75% as tall and slightly
    // narrowed.
    if (shortcutKeyText.isNotEmpty())
    {
        auto shortcutFont = font;
        shortcutFont.setHeight (font.getHeight() * 0.75f);
        shortcutFont.setHorizontalScale (0.95f);
        g.setFont (shortcutFont);
        g.drawText (shortcutKeyText, r, juce::Justification::centredRight, true);
    }
}

juce::Font LookAndFeel::getPopupMenuFont()
{
    return semiBold14();
}

// Only the flat background is filled: no outline and no arrow.
void LookAndFeel::drawComboBox (juce::Graphics& g, int width, int height, bool, int, int, int, int, juce::ComboBox& box)
{
    g.setColour (box.findColour (juce::ComboBox::backgroundColourId));
    g.fillRect (0, 0, width, height);
}

juce::Font LookAndFeel::getComboBoxFont (juce::ComboBox&)
{
    return semiBold14();
}

juce::Font LookAndFeel::getLabelFont (juce::Label&)
{
    return semiBold14();
}

juce::Font LookAndFeel::getSliderPopupFont (juce::Slider&)
{
    return semiBold14();
}

int LookAndFeel::getSliderPopupPlacement (juce::Slider&)
{
    // Both flags let the value bubble appear above or below the slider.
    return juce::BubbleComponent::above | juce::BubbleComponent::below;
}

void LookAndFeel::drawCornerResizer (juce::Graphics& g, int w, int h, bool isMouseOver, bool isMouseDragging)
{
    const float gap = 1.618034f;
    // Cells are (h - 2 x gap) / 3 wide, about 4.25 px for h = 16: three down the right edge, two
    // more along the bottom and one in the middle, so a square area shows a triangle of six cells.
    const float cell = ((float) h - 2.0f * gap) / 3.0f;
    const float cornerSize = 1.0f;

    juce::Rectangle<float> area (0.0f, 0.0f, (float) w, (float) h);
    auto column = area.removeFromRight (cell);
    auto row = area.removeFromBottom (cell);
    juce::Path grip;

    grip.addRoundedRectangle (column.removeFromTop (cell), cornerSize);
    column.removeFromTop (gap);
    grip.addRoundedRectangle (column.removeFromTop (cell), cornerSize);
    column.removeFromTop (gap);
    grip.addRoundedRectangle (column.removeFromTop (cell), cornerSize);

    grip.addRoundedRectangle (row.removeFromLeft (cell), cornerSize);
    row.removeFromLeft (gap);
    grip.addRoundedRectangle (row.removeFromLeft (cell), cornerSize);

    area.removeFromRight (gap);
    area.removeFromBottom (gap);
    grip.addRoundedRectangle (area.removeFromRight (cell).removeFromBottom (cell), cornerSize);

    // Scaling about the origin shrinks the grip towards the top-left, leaving a margin along the
    // right and bottom.
    grip.applyTransform (juce::AffineTransform::scale (0.8f));

    // Dragging overrides the grey or black base with orange; an idle grip is drawn at 30% alpha.
    const auto base = greyResizerGrip ? Palette::grey : juce::Colours::black;

    if (isMouseDragging)
        g.setColour (Palette::accentOrange);
    else
        g.setColour (isMouseOver ? base : base.withAlpha (0.3f));

    g.fillPath (grip);
}

void LookAndFeel::drawCallOutBoxBackground (juce::CallOutBox& box, juce::Graphics& g, const juce::Path& path, juce::Image& cachedImage)
{
    // The 8 px shadow, offset 2 px down, is rendered once into the box's cached image and reused
    // until that image is null again.
    if (cachedImage.isNull())
    {
        cachedImage = juce::Image (juce::Image::ARGB, box.getWidth(), box.getHeight(), true);
        juce::Graphics shadowGraphics (cachedImage);
        juce::DropShadow (Palette::shadowBlack, 8, { 0, 2 }).drawForPath (shadowGraphics, path);
    }

    // Opaque black makes the cached image draw at full opacity, since images take the current
    // colour's alpha.
    g.setColour (juce::Colours::black);
    g.drawImageAt (cachedImage, 0, 0);

    // The body is then filled with the menu background and outlined 1 px in the shadow colour.
    g.setColour (box.findColour (juce::PopupMenu::backgroundColourId));
    g.fillPath (path);

    g.setColour (Palette::shadowBlack);
    g.strokePath (path, juce::PathStrokeType (1.0f));
}

// Static, so callable without an instance; they return the same fonts as the instance getters.
juce::Font LookAndFeel::getSmallFont()
{
    return semiBold14();
}

juce::Font LookAndFeel::getBoldFont()
{
    return bold17();
}
} // namespace Tovrik
