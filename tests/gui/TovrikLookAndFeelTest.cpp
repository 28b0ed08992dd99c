/*
 * Tests Tovrik::LookAndFeel in two ways: by reading its colour table and fonts directly, and by
 * painting components or single draw calls into images and measuring the pixels. The fixture gives
 * each test its own look-and-feel in lf, and GuiTest::EditorFixture supplies the processor that an
 * editor is built on. Two helpers reduce results to comparable values: strongest picks the most
 * opaque pixel of an image, and expectFont checks a font against an embedded typeface, a height
 * and a kerning factor. The tests that attach lf to a component detach it again at their end,
 * while lf still exists.
 */
#include "EditorParts.h"
#include "SharedConstants.h"
#include "TovrikLookAndFeel.h"

namespace
{
// gtest builds a new fixture for each test, so a test that changes greyResizerGrip does not pass
// that change on to the next test.
class LookAndFeelTest : public GuiTest::EditorFixture
{
protected:
    Tovrik::LookAndFeel lf;
};

// Scans rows from top to bottom and returns the pixel with the highest alpha; on ties the first
// one found is kept. Because the start value is transparent black, an image with nothing drawn
// returns transparent black. Anti-aliased edges are less opaque than fully covered pixels, so the
// result is the colour a shape was actually filled with.
juce::Colour strongest (const juce::Image& image)
{
    juce::Colour best (0x00000000);

    for (int y = 0; y < image.getHeight(); ++y)
        for (int x = 0; x < image.getWidth(); ++x)
            if (image.getPixelAt (x, y).getAlpha() > best.getAlpha())
                best = image.getPixelAt (x, y);

    return best;
}

// Compares the typeface by name and style rather than by pointer, so a font made from the same
// embedded typeface still matches.
void expectFont (const juce::Font& font, const juce::Typeface::Ptr& face, float height, float kerning)
{
    EXPECT_EQ (font.getTypefaceName(), face->getName());
    EXPECT_EQ (font.getTypefaceStyle(), face->getStyle());
    EXPECT_FLOAT_EQ (font.getHeight(), height);
    EXPECT_FLOAT_EQ (font.getExtraKerningFactor(), kerning);
}
} // namespace

TEST_F (LookAndFeelTest, DarkColourTable)
{
    // Most expected values come from this one grey, for example grey.withAlpha (0.5f) for text
    // highlights. They are built with the same colour arithmetic, so equality can be exact.
    const auto grey = juce::Colour (0xffa5a4a4);
    const auto black = juce::Colours::black;
    const auto none = juce::Colour (0x00000000);
    const std::pair<int, juce::Colour> table[] {
        { juce::ComboBox::backgroundColourId, black.brighter (0.2f) },
        { juce::ComboBox::textColourId, grey.brighter (1.0f) },
        { juce::PopupMenu::backgroundColourId, black.brighter (0.1f) },
        { juce::PopupMenu::textColourId, grey },
        { juce::PopupMenu::highlightedTextColourId, juce::Colours::white },
        { juce::PopupMenu::highlightedBackgroundColourId, grey.withAlpha (0.1f) },
        { juce::TextButton::textColourOffId, grey },
        { juce::DrawableButton::backgroundOnColourId, none },
        { juce::Label::textColourId, grey },
        { juce::Label::backgroundWhenEditingColourId, grey.withAlpha (0.1f) },
        { juce::TextEditor::highlightedTextColourId, juce::Colours::white },
        { juce::TextEditor::focusedOutlineColourId, none },
        { juce::TextEditor::highlightColourId, grey.withAlpha (0.5f) },
        { juce::Slider::textBoxBackgroundColourId, none },
        { juce::Slider::textBoxHighlightColourId, grey.withAlpha (0.5f) },
        { juce::Slider::textBoxOutlineColourId, none },
        { juce::Slider::textBoxTextColourId, grey },
        { juce::Slider::thumbColourId, grey },
        { juce::Slider::backgroundColourId, grey.withAlpha (0.15f) },
        { juce::Slider::trackColourId, grey.withAlpha (0.5f) },
        { juce::BubbleComponent::backgroundColourId, black },
        { juce::BubbleComponent::outlineColourId, black },
        { juce::TooltipWindow::textColourId, grey.brighter (0.5f) },
        { juce::CaretComponent::caretColourId, juce::Colours::white },
        { juce::ListBox::backgroundColourId, black.brighter (0.15f).withAlpha (0.666f) },
        { juce::ListBox::outlineColourId, black },
    };

    // The id is streamed in hex, so a failure names the table entry that differs.
    for (const auto& [id, colour] : table)
        EXPECT_EQ (lf.findColour (id), colour) << std::hex << id;

    // Ids outside the table keep the base's dark scheme.
    EXPECT_EQ (lf.findColour (juce::AlertWindow::backgroundColourId), juce::LookAndFeel_V4().findColour (juce::AlertWindow::backgroundColourId));
    // A fresh look-and-feel starts with the grey grip switched on; ResizerGripColours covers both
    // settings.
    EXPECT_TRUE (lf.greyResizerGrip);
}

TEST_F (LookAndFeelTest, FontsIgnoreTheComponentsOwnFonts)
{
    juce::Label label;
    // The label is given a 40-pixel italic font only to show that getLabelFont ignores it.
    label.setFont (juce::Font (40.0f, juce::Font::italic));
    juce::TextButton button;
    button.setSize (100, 80);
    juce::ComboBox combo;
    juce::Slider slider;

    expectFont (lf.getLabelFont (label), Fonts::openSansSemiBold, 14.0f, 0.05f);
    expectFont (lf.getComboBoxFont (combo), Fonts::openSansSemiBold, 14.0f, 0.05f);
    expectFont (lf.getSliderPopupFont (slider), Fonts::openSansSemiBold, 14.0f, 0.05f);
    expectFont (lf.getPopupMenuFont(), Fonts::openSansSemiBold, 14.0f, 0.05f);
    expectFont (Tovrik::LookAndFeel::getSmallFont(), Fonts::openSansSemiBold, 14.0f, 0.05f);
    // The button font stays at 17 even though a button height of 80 is passed in.
    expectFont (lf.getTextButtonFont (button, 80), Fonts::openSansBold, 17.0f, 0.0f);
    expectFont (Tovrik::LookAndFeel::getBoldFont(), Fonts::openSansBold, 17.0f, 0.0f);

    // Value popups may open above or below the slider, and no component gets a drop shadow.
    EXPECT_EQ (lf.getSliderPopupPlacement (slider), juce::BubbleComponent::above | juce::BubbleComponent::below);
    EXPECT_EQ (lf.createDropShadowerForComponent (label), nullptr);
}

TEST_F (LookAndFeelTest, TextButtonTextColourAndIndents)
{
    juce::TextButton button ("OK");
    button.setButtonText ("OK");
    button.setLookAndFeel (&lf);
    button.setBounds (0, 0, 60, 30);

    // Enabled and off: opaque grey text, no background.
    auto image = GuiTest::render (button);
    // Pixel (1, 1) is inside the button but away from the text, so zero alpha there means no
    // background is filled.
    EXPECT_EQ (GuiTest::pixel (image, 1, 1).getAlpha(), 0);
    EXPECT_TRUE (GuiTest::near (strongest (image), juce::Colour (0xffa5a4a4), 2));

    // Disabled and off: grey at half alpha.
    button.setEnabled (false);
    image = GuiTest::render (button);
    // Half alpha is 128 of 255, allowing for rounding.
    EXPECT_NEAR (strongest (image).getAlpha(), 128, 2);

    // Hovered: white at full opacity, even while disabled.
    {
        // The button has to be on the desktop for isMouseOver to see the mouse; the desktop object
        // lives only inside this block.
        GuiTest::OnDesktop desktop (button);
        desktop.moveMouseTo ({ 30.0f, 15.0f });
        ASSERT_TRUE (button.isMouseOver (false));
        image = GuiTest::render (button);
        EXPECT_TRUE (GuiTest::near (strongest (image), juce::Colours::white, 2));
        desktop.moveMouseAway();
    }

    // Too narrow for the indents: no text at all.
    button.setEnabled (true);
    // At 6 pixels wide the text indents leave no room, so nothing at all is drawn.
    button.setBounds (0, 0, 6, 30);
    EXPECT_EQ (GuiTest::countPixels (GuiTest::render (button), GuiTest::isVisible), 0);
    button.setLookAndFeel (nullptr);
}

TEST_F (LookAndFeelTest, ResizerGripColours)
{
    // Sets the grip option on lf, where it stays for later calls, then paints a 30 x 30 corner
    // resizer in the given hover and drag state.
    const auto drawn = [this] (bool grey, bool over, bool dragging)
    {
        lf.greyResizerGrip = grey;
        return GuiTest::paintInto (30, 30, [&] (juce::Graphics& g) { lf.drawCornerResizer (g, 30, 30, over, dragging); });
    };

    // Each case is grey, over, dragging and the expected colour. At rest the grip is drawn at 0.3
    // alpha and under the mouse it is opaque. Dragging gives the same third colour whether the
    // grip is grey or black.
    const std::tuple<bool, bool, bool, juce::Colour> cases[] {
        { false, false, false, juce::Colours::black.withAlpha (0.3f) },
        { false, true, false, juce::Colours::black },
        { false, true, true, juce::Colour (0xffed562b) },
        { true, false, false, juce::Colour (0xffa5a4a4).withAlpha (0.3f) },
        { true, true, false, juce::Colour (0xffa5a4a4) },
        { true, false, true, juce::Colour (0xffed562b) },
    };

    for (const auto& [grey, over, dragging, colour] : cases)
        EXPECT_TRUE (GuiTest::near (strongest (drawn (grey, over, dragging)), colour, 2)) << grey << over << dragging;

    // Six squares in the lower-right half of a 3 x 3 grid, scaled by 0.8 about the origin.
    const auto image = drawn (true, true, false);
    const auto bounds = GuiTest::boundsOfPixels (image, GuiTest::isVisible);
    // The 0.8 scale keeps the whole grip within 30 * 0.8 = 24 pixels.
    EXPECT_LE (bounds.getRight(), 24);
    EXPECT_LE (bounds.getBottom(), 24);
    // Cell size is the 30-pixel side minus two 1.618034 gaps, split in three and scaled: (30 -
    // 3.236) / 3 * 0.8 is about 7.14. The pitch adds one scaled gap, giving about 8.43.
    const float cell = (30.0f - 2.0f * 1.618034f) / 3.0f * 0.8f;
    const float pitch = cell + 1.618034f * 0.8f;
    // Samples the centre of a cell. For example, column 2, row 0 samples pixel (20, 3).
    const auto at = [&] (int column, int row)
    { return GuiTest::pixel (image, (int) (column * pitch + cell / 2), (int) (row * pitch + cell / 2)).getAlpha() > 0; };

    // The lit cells form a triangle against the lower-right corner: the right column, the bottom
    // row and the diagonal cell (1, 1).
    EXPECT_TRUE (at (2, 0));
    EXPECT_TRUE (at (2, 1));
    EXPECT_TRUE (at (2, 2));
    EXPECT_TRUE (at (1, 1));
    EXPECT_TRUE (at (0, 2));
    EXPECT_TRUE (at (1, 2));
    EXPECT_FALSE (at (0, 0));
    EXPECT_FALSE (at (1, 0));
    EXPECT_FALSE (at (0, 1));
}

// The editor's corner grip shows the black colours at rest and under the mouse, not the grey that
// a fresh look-and-feel starts with.
TEST_F (LookAndFeelTest, EditorsCornerResizerIsBlackAtRest)
{
    GuiTest::TickedEditor editor (processor);
    // Searches the editor's descendants for the resizer; the test stops if the resizer is missing
    // or hidden.
    auto* corner = GuiTest::findChild<juce::ResizableCornerComponent> (editor);
    ASSERT_NE (corner, nullptr);
    ASSERT_TRUE (corner->isVisible());

    auto shown = strongest (GuiTest::render (*corner));
    EXPECT_TRUE (GuiTest::near (shown, juce::Colours::black.withAlpha (0.3f), 2)) << shown.toDisplayString (true);

    // Under the mouse the grip turns opaque black.
    GuiTest::OnDesktop desktop (editor);
    desktop.moveMouseTo (GuiTest::centreIn (editor, *corner));
    shown = strongest (GuiTest::render (*corner));
    EXPECT_TRUE (GuiTest::near (shown, juce::Colours::black, 2)) << shown.toDisplayString (true);
    // Moves the mouse off so the hover state does not carry over once the desktop object is gone.
    desktop.moveMouseAway();
}

TEST_F (LookAndFeelTest, PopupItems)
{
    // Paints one active popup item with empty text into a w x h image, with the given separator,
    // highlight, tick and icon flags.
    const auto item = [this] (int w, int h, bool separator, bool highlighted, bool ticked, const juce::Drawable* icon)
    {
        return GuiTest::paintInto (w, h, [&] (juce::Graphics& g)
        { lf.drawPopupMenuItem (g, { 0, 0, w, h }, separator, true, highlighted, ticked, false, "", "", icon, nullptr); });
    };

    // A separator in an item without height draws nothing; otherwise one faint row in the middle.
    const auto empty = GuiTest::paintInto (100, 5, [this] (juce::Graphics& g)
    { lf.drawPopupMenuItem (g, { 0, 2, 100, 0 }, true, true, false, false, false, "", "", nullptr, nullptr); });
    // The item rectangle at y = 2 has zero height, so nothing is drawn.
    EXPECT_EQ (GuiTest::countPixels (empty, GuiTest::isVisible), 0);
    const auto separator = item (100, 9, true, false, false, nullptr);
    // In a 9-pixel item the separator is a single row at y = 4, inset 5 pixels on each side of
    // 100, so it spans x from 5 to 94.
    EXPECT_EQ (GuiTest::boundsOfPixels (separator, GuiTest::isVisible), juce::Rectangle<int> (5, 4, 90, 1));
    EXPECT_TRUE (GuiTest::near (GuiTest::pixel (separator, 50, 4), juce::Colour (0xffa5a4a4).withAlpha (0.3f), 2));

    // Highlighted: the highlight background inside a 1-pixel margin.
    const auto highlighted = item (100, 20, false, true, false, nullptr);
    // The corner pixel lies in the 1-pixel margin, so it stays transparent.
    EXPECT_EQ (GuiTest::pixel (highlighted, 0, 0).getAlpha(), 0);
    EXPECT_TRUE (GuiTest::near (GuiTest::pixel (highlighted, 50, 10), juce::Colour (0xffa5a4a4).withAlpha (0.1f), 2));

    // Ticked without an icon: a right-pointing triangle in the 14-pixel icon column.
    const auto ticked = item (100, 20, false, false, true, nullptr);
    const auto triangle = GuiTest::boundsOfPixels (ticked, GuiTest::isVisible);
    EXPECT_FALSE (triangle.isEmpty());
    // The triangle ends left of x = 19, which is the 5-pixel inset plus the 14-pixel icon column.
    EXPECT_LT (triangle.getRight(), 5 + 14);

    // Ticked with an icon: the icon, and no triangle.
    juce::DrawableRectangle icon;
    icon.setRectangle (juce::Parallelogram<float> (juce::Rectangle<float> (0, 0, 10, 10)));
    icon.setFill (juce::Colours::red);
    const auto withIcon = item (100, 20, false, false, true, &icon);
    // The red square produces more than 50 strongly red pixels. No visible pixel is green enough
    // to belong to a grey triangle.
    EXPECT_GT (GuiTest::countPixels (withIcon, [] (juce::Colour c) { return c.getRed() > 200 && c.getGreen() < 50; }), 50);
    EXPECT_EQ (GuiTest::countPixels (withIcon, [] (juce::Colour c) { return c.getAlpha() > 0 && c.getGreen() > 100; }), 0);

    // A low item keeps the 14-pixel font: its text is as large as in a tall item.
    const auto textIn = [this] (int h)
    {
        // Centres an item h pixels tall in a 200 x 60 image, at y = 30 - h / 2. For example, h = 6
        // spans rows 27 to 32. It then returns the bounds of the drawn Mg.
        return GuiTest::boundsOfPixels (GuiTest::paintInto (200, 60, [&] (juce::Graphics& g)
        { lf.drawPopupMenuItem (g, { 0, 30 - h / 2, 200, h }, false, true, false, false, false, "Mg", "", nullptr, nullptr); }),
                                        GuiTest::isVisible);
    };

    // Equal bounds at 6 and 40 pixels show the font does not shrink with the item; the minimum of
    // 10 rules out both items being drawn equally small.
    EXPECT_EQ (textIn (6).getHeight(), textIn (40).getHeight());
    EXPECT_EQ (textIn (6).getWidth(), textIn (40).getWidth());
    EXPECT_GE (textIn (6).getHeight(), 10);
}

TEST_F (LookAndFeelTest, ComboBoxIsAFlatFill)
{
    juce::ComboBox combo;
    combo.setLookAndFeel (&lf);
    combo.setBounds (0, 0, 80, 20);
    const auto image = GuiTest::render (combo);
    const auto fill = juce::Colours::black.brighter (0.2f);
    // Every pixel is within 1 of black.brighter (0.2f), so the box draws no arrow, outline or
    // text.
    EXPECT_EQ (GuiTest::countPixels (image, [&] (juce::Colour c) { return ! GuiTest::near (c, fill, 1); }), 0);
    combo.setLookAndFeel (nullptr);
}
