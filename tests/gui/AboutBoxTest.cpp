#include "AboutBox.h"
#include "GuiTestSupport.h"
#include "LaunchRecorder.h"
#include "ProductInfo.h"
#include "SharedConstants.h"
#include "ZemplarBrosnaQXAudioProcessor.h"

namespace
{
// Stands in for the editor: a component of the editor's size holding the processor, whose GUI
// scale it writes as the editor does on every resize.
struct TestEditor : public juce::Component
{
    // Sets the size and then the scale, width over 650: a 650-wide editor gives 1.0, a 1300-wide
    // one gives 2.0, and a 460-wide one gives about 0.708.
    TestEditor (ZemplarBrosnaQXAudioProcessor& p, int width, int height) : processor_ (p)
    {
        setSize (width, height);
        processor_.guiScale = (float) width / 650.0f;
    }

    // Held by reference, so the processor must outlive the editor; the fixture's member does,
    // since every editor here is local to a test.
    ZemplarBrosnaQXAudioProcessor& processor_;
};

using Content = Tovrik::Zemplar::About::Content<TestEditor>;
using Window = Tovrik::Zemplar::About::DialogWindow;

class AboutBoxTest : public GuiTest::Fixture
{
protected:
    // Ends modal components one at a time and pumps messages after each, until none is current.
    // Without this, a test that stopped early on an ASSERT would leave its box open for the next
    // test.
    void TearDown() override
    {
        while (auto* modal = juce::Component::getCurrentlyModalComponent())
        {
            modal->exitModalState (0);
            GuiTest::pumpMessages (20);
        }
    }

    // Sends a press and a release at a point of the content through the window's peer.
    static void clickContent (Window& window, juce::Point<int> pointInContent)
    {
        auto* content = window.getContentComponent();
        auto* peer = window.getPeer();
        // ASSERT in a void helper returns only from the helper, so the calling test carries on
        // after a failure here.
        ASSERT_NE (peer, nullptr);
        // The peer takes window coordinates, so the content point is converted, and the desktop
        // mouse is placed at the same point on screen.
        const auto inWindow = window.getLocalPoint (content, pointInContent).toFloat();
        juce::Desktop::setMousePosition (window.localPointToGlobal (inWindow).roundToInt());

        // Two events at the same point: left button down, then no buttons, which the peer receives
        // as a press followed by a release.
        for (const auto buttons : { juce::ModifierKeys (juce::ModifierKeys::leftButtonModifier), juce::ModifierKeys() })
        {
            // Keeps the global modifier flags in step with each event, replacing only the mouse
            // buttons.
            juce::ModifierKeys::currentModifiers = juce::ModifierKeys::currentModifiers.withoutMouseButtons().withFlags (buttons.getRawFlags());
            peer->handleMouseEvent (juce::MouseInputSource::InputSourceType::mouse, inWindow, buttons,
                                    juce::MouseInputSource::defaultPressure, juce::MouseInputSource::defaultOrientation,
                                    juce::Time::currentTimeMillis());
        }
    }

    // One processor per test, shared by every TestEditor that the test builds.
    ZemplarBrosnaQXAudioProcessor processor;
};

// Expected content bounds for one editor size, and the areas in the order of the trailing comment,
// compared with getRows() index for index.
struct LayoutCase
{
    int editorWidth, editorHeight;
    juce::Rectangle<int> content;
    std::vector<juce::Rectangle<int>> areas; // logo, title, version, legal, formats, heading, credits
};

TEST_F (AboutBoxTest, LaysOutItsSevenAreasAtTheEditorsScale)
{
    // Editors 650, 1300 and 460 wide give scales 1, 2 and about 0.708. At scale 2 each number is
    // about twice the first case's (content 460 by 350 becomes 920 by 700, logo x 49 becomes 99),
    // with small differences from rounding.
    const std::vector<LayoutCase> cases {
        { 650, 530, { 0, 0, 460, 350 },
          { { 49, 34, 131, 131 }, { 206, 24, 230, 24 }, { 206, 64, 230, 41 }, { 24, 302, 412, 24 },
            { 24, 249, 412, 48 }, { 24, 175, 412, 16 }, { 24, 201, 412, 38 } } },
        { 1300, 1060, { 0, 0, 920, 700 },
          { { 99, 68, 262, 262 }, { 413, 48, 459, 48 }, { 413, 128, 459, 82 }, { 48, 604, 824, 48 },
            { 48, 498, 824, 96 }, { 48, 350, 824, 32 }, { 48, 402, 824, 76 } } },
        { 460, 375, { 0, 0, 325, 247 },
          { { 35, 23, 92, 92 }, { 146, 16, 163, 16 }, { 146, 43, 163, 29 }, { 16, 215, 293, 16 },
            { 16, 179, 293, 33 }, { 16, 123, 293, 11 }, { 16, 141, 293, 31 } } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.editorWidth);
        // Each case builds its own editor, so the GUI scale is rewritten before the content is
        // made from it.
        TestEditor editor (processor, c.editorWidth, c.editorHeight);
        // false leaves out the library credit line, which the drawing test turns on and off.
        Content content (editor, false);

        EXPECT_EQ (content.getLocalBounds(), c.content);
        ASSERT_EQ (content.getRows().size(), 7);

        for (int i = 0; i < 7; ++i)
            EXPECT_EQ (content.getRows()[i], c.areas[(size_t) i]) << "area " << i;

        // The logo filmstrip and the scrolling credits are children placed exactly on areas 0 and
        // 6.
        auto* strip = GuiTest::findChild<Tovrik::Animation::Strip> (content);
        auto* scroller = GuiTest::findChild<Tovrik::Animation::ScrollingString> (content);
        ASSERT_NE (strip, nullptr);
        ASSERT_NE (scroller, nullptr);
        EXPECT_EQ (strip->getBounds(), c.areas[0]);
        EXPECT_EQ (scroller->getBounds(), c.areas[6]);
        EXPECT_TRUE (strip->isVisible() && scroller->isVisible());
    }
}

// True when any pixel in the area is brighter than 0.25, which on the black background used here
// means something was drawn there.
bool hasInk (const juce::Image& image, juce::Rectangle<int> area)
{
    return GuiTest::countPixels (image.getClippedImage (area), [] (juce::Colour c) { return c.getBrightness() > 0.25f; }) > 0;
}

TEST_F (AboutBoxTest, DrawsFrameTitleVersionThreeFormatCreditsLegalLinesAndHeading)
{
    // Both settings are drawn; only the fourth format-credit line depends on the library credit.
    for (const bool libraryCredit : { false, true })
    {
        SCOPED_TRACE (libraryCredit);
        TestEditor editor (processor, 650, 530);
        Content content (editor, libraryCredit);
        // Rendered on black so that every drawn pixel stands out.
        const auto image = GuiTest::renderOn (content, juce::Colours::black);
        const auto& rows = content.getRows();

        // The orange frame, 4 px wide, 10 px in from every edge.
        for (const auto point : { juce::Point<int> (12, 175), juce::Point<int> (447, 175), juce::Point<int> (230, 12),
                                  juce::Point<int> (230, 337) })
            EXPECT_TRUE (GuiTest::near (GuiTest::pixel (image, point.x, point.y), Palette::accentOrange)) << point.toString();

        // Just outside the frame at 5 px, and just inside it at 17 px, stays background; the frame
        // covers 10 to 13 px from each edge.
        for (const auto point : { juce::Point<int> (5, 175), juce::Point<int> (17, 175), juce::Point<int> (230, 5) })
            EXPECT_TRUE (GuiTest::near (GuiTest::pixel (image, point.x, point.y), juce::Colours::black)) << point.toString();

        // The title in orange, centred in its area.
        const auto title = GuiTest::boundsOfPixels (image.getClippedImage (rows[1]), [] (juce::Colour c)
                                                    { return c.getRed() > 150 && c.getBlue() < 80; });
        // Pixels strong in red and low in blue count as the orange title. Its centre must lie
        // within 3 px of the area's centre, and it must span over half the area's width.
        ASSERT_FALSE (title.isEmpty());
        EXPECT_NEAR (title.getCentreX(), rows[1].getWidth() / 2, 3);
        EXPECT_GT (title.getWidth(), rows[1].getWidth() / 2);

        // The version: label above a faint box holding the value in white.
        const auto version = rows[2];
        // The label lies in the top 16 px. At 30 px down near the left edge, the pixel is black
        // under grey at 15% alpha, which is the faint box. Between 21 and 41 px down, some nearly
        // white pixels show the value.
        EXPECT_TRUE (hasInk (image, version.withHeight (16)));
        EXPECT_TRUE (GuiTest::near (GuiTest::pixel (image, version.getX() + 4, version.getY() + 30),
                                    juce::Colours::black.overlaidWith (Palette::grey.withAlpha (0.15f)), 2));
        EXPECT_GT (GuiTest::countPixels (image.getClippedImage (version.withTrimmedTop (21).withHeight (20)),
                                         [] (juce::Colour c) { return c.getRed() > 240 && c.getGreen() > 240; }), 0);

        // Format credits: three lines of 12 px, a fourth only with the library credit.
        for (int line = 0; line < 4; ++line)
            EXPECT_EQ (hasInk (image, rows[4].withTrimmedTop (line * 12).withHeight (12)), line < 3 || libraryCredit) << line;

        // Two legal lines, the developers' heading.
        for (int line = 0; line < 2; ++line)
            EXPECT_GT (GuiTest::countPixels (image.getClippedImage (rows[3].withTrimmedTop (line * 12).withHeight (12)),
                                             [] (juce::Colour c) { return c.getBrightness() > 0.1f; }), 0) << line;

        // The legal lines above are tested at a brightness of 0.1, lower than the 0.25 that hasInk
        // uses here for the heading in row 5.
        EXPECT_TRUE (hasInk (image, rows[5]));

        // The logo's first frame and the scrolling credits' first lines.
        EXPECT_TRUE (hasInk (image, rows[0]));
        EXPECT_TRUE (hasInk (image, rows[6]));
    }
}

TEST_F (AboutBoxTest, OpensModalAlwaysOnTopCentredOnTheEditorAtItsContentSize)
{
    TestEditor editor (processor, 650, 530);
    // On the desktop the editor has screen bounds, which the centring check below compares.
    GuiTest::OnDesktop desktop (editor);
    // No messages are pumped, so the box must already be modal when launchAboutBox returns.
    Tovrik::Zemplar::launchAboutBox (editor, false);

    auto* window = GuiTest::currentModal<Window>();
    ASSERT_NE (window, nullptr);
    EXPECT_TRUE (window->isAlwaysOnTop());
    EXPECT_TRUE (window->isOnDesktop());
    EXPECT_FALSE (window->isResizable());
    EXPECT_EQ (window->getTitleBarHeight(), 0);

    auto* content = dynamic_cast<Content*> (window->getContentComponent());
    ASSERT_NE (content, nullptr);
    // 460 by 350 is the content size of the scale-1 layout case, since this editor is 650 wide.
    EXPECT_EQ (content->getWidth(), 460);
    EXPECT_EQ (content->getHeight(), 350);

    const auto editorCentre = editor.getScreenBounds().getCentre();
    const auto windowCentre = window->getScreenBounds().getCentre();
    // A difference of up to 1 px allows for rounding of each centre.
    EXPECT_LE (std::abs (editorCentre.x - windowCentre.x), 1);
    EXPECT_LE (std::abs (editorCentre.y - windowCentre.y), 1);
}

// SCOPED_TRACE prints the value as an int, so this order is how a failing case is identified.
enum class Dismissal
{
    escape,
    pressOnTitle,
    pressOnFormatCredits,
    focusLoss,
    modalEndedWithZero
};

TEST_F (AboutBoxTest, ClosesAndDeletesItselfWhenDismissed)
{
    for (const auto way : { Dismissal::escape, Dismissal::pressOnTitle, Dismissal::pressOnFormatCredits,
                            Dismissal::focusLoss, Dismissal::modalEndedWithZero })
    {
        SCOPED_TRACE ((int) way);
        // A fresh recorder per case, so launches.urls holds only what this dismissal launched.
        GuiTest::LaunchRecorder launches;
        TestEditor editor (processor, 650, 530);
        GuiTest::OnDesktop desktop (editor);
        Tovrik::Zemplar::launchAboutBox (editor, false);
        // Pumping lets the box finish opening, including taking the keyboard focus that the
        // focus-loss case asserts.
        GuiTest::pumpMessages (30);

        // A SafePointer becomes null when its component is deleted, which is how the test sees
        // that the window and content are gone.
        juce::Component::SafePointer<Window> window (GuiTest::currentModal<Window>());
        ASSERT_NE (window, nullptr);
        juce::Component::SafePointer<juce::Component> content (window->getContentComponent());
        // Rows are copied now, before the window can close.
        const auto rows = dynamic_cast<Content&> (*content).getRows();

        switch (way)
        {
            case Dismissal::escape:
                window->getPeer()->handleKeyPress (juce::KeyPress (juce::KeyPress::escapeKey));
                break;
            case Dismissal::pressOnTitle:
                // Presses on the title and on the format credits close the box, unlike presses on
                // the logo and the scrolling credits in the next test.
                clickContent (*window, rows[1].getCentre());
                break;
            case Dismissal::pressOnFormatCredits:
                clickContent (*window, rows[4].getCentre());
                break;
            case Dismissal::focusLoss:
                // The box took the keyboard focus when it opened; now another window takes it.
                ASSERT_TRUE (window->hasKeyboardFocus (true));
                window->getPeer()->handleFocusLoss();
                break;
            case Dismissal::modalEndedWithZero:
                // What the editor does on every resize.
                juce::Component::getCurrentlyModalComponent (0)->exitModalState (0);
                break;
        }

        // Both window and content must be deleted, and afterwards no modal may remain and no URL
        // may have been launched.
        EXPECT_TRUE (GuiTest::pumpUntil ([&] { return window == nullptr && content == nullptr; }));
        EXPECT_EQ (juce::Component::getCurrentlyModalComponent(), nullptr);
        EXPECT_TRUE (launches.urls.empty());
    }
}

TEST_F (AboutBoxTest, APressOnTheLogoOpensTheWebSiteAndAPressOnTheCreditsDoesNothingBothLeaveItOpen)
{
    GuiTest::LaunchRecorder launches;
    TestEditor editor (processor, 650, 530);
    GuiTest::OnDesktop desktop (editor);
    Tovrik::Zemplar::launchAboutBox (editor, false);
    GuiTest::pumpMessages (30);

    juce::Component::SafePointer<Window> window (GuiTest::currentModal<Window>());
    ASSERT_NE (window, nullptr);
    const auto rows = dynamic_cast<Content&> (*window->getContentComponent()).getRows();

    // One press on the logo's centre gives exactly one launch of the product web site, and the
    // same window stays modal.
    clickContent (*window, rows[0].getCentre());
    GuiTest::pumpMessages (100);
    ASSERT_NE (window, nullptr);
    EXPECT_EQ (GuiTest::currentModal<Window>(), window.getComponent());
    EXPECT_EQ (launches.urls, (std::vector<juce::String> { ProductInfo::websiteUrl }));

    // A press on the credits adds no launch, so the count stays at 1, and the window survives.
    clickContent (*window, rows[6].getCentre());
    GuiTest::pumpMessages (100);
    EXPECT_NE (window, nullptr);
    EXPECT_EQ (launches.urls.size(), 1u);
}
} // namespace
