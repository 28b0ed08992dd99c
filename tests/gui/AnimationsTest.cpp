/*
 * Checks the two animations by stopping their timers and calling timerCallback by hand, so that
 * every tick is known. Strip, made from a filmstrip of equal frames, plays forward from frame 1,
 * holds the last frame for 24 ticks per hold second, plays back down to frame 1 and repeats, never
 * showing frame 0. A press on the strip launches its link URL when one is set. ScrollingString
 * draws centred lines that rise one pixel per tick, wraps below its bottom edge once the text has
 * left the top, and draws nothing until it has a text scale.
 */
#include "GuiTestSupport.h"
#include "LaunchRecorder.h"
#include "SharedConstants.h"
#include "TovrikAnimationScrollingString.h"
#include "TovrikAnimationStrip.h"

namespace
{
using Tovrik::Animation::ScrollingString;
using Tovrik::Animation::Strip;

class StripTest : public GuiTest::Fixture {};
class ScrollingStringTest : public GuiTest::Fixture {};

// The frame expected after a number of ticks: forward from frame 1 to the last frame, held
// there for the hold ticks (the arriving tick included), back to frame 1, and again.
int expectedFrame (int tick, int frames, int holdTicks)
{
    // Frames run from 1 to frames - 1, so the forward leg takes frames - 2 ticks and the way back
    // down to frame 2 takes frames - 3; frame 1 comes again at t = 0.
    const int forward = frames - 2;
    // For 37 frames held 216 ticks: forward is 35, and the cycle is 35 + 216 + 34 = 285. Tick 35
    // shows frame 36 and keeps it through tick 250, which is 216 ticks. Tick 251 shows 35, and
    // tick 285 wraps to frame 1.
    const int cycle = forward + holdTicks + (frames - 3);
    const int t = tick % cycle;

    if (t <= forward)
        return 1 + t;

    if (t < forward + holdTicks)
        return frames - 1;

    // At t = forward + holdTicks this gives frames - 2, one below the held frame.
    return frames - 1 - (t - (forward + holdTicks) + 1);
}

struct StripCase
{
    int frames;
    // 9 seconds is the default and is not set explicitly, which the next test's 216 = 9 × 24 ticks
    // relies on.
    int holdSeconds;
    // Ticks until frame 1 shows again, equal to expectedFrame's cycle: 285, 93 and 29 for these
    // cases.
    int cycleTicks;
};

TEST_F (StripTest, PlaysForwardHoldsAndPlaysBackNeverShowingFrameZero)
{
    const int frameSize = 6;

    for (const auto& c : { StripCase { 37, 9, 285 }, StripCase { 37, 1, 93 }, StripCase { 5, 1, 29 } })
    {
        SCOPED_TRACE (c.frames);
        Strip strip (GuiTest::solidFilmstrip (c.frames, frameSize, frameSize), frameSize);
        strip.stopTimer(); // driven tick by tick here
        strip.setSize (frameSize, frameSize);

        if (c.holdSeconds != 9)
            strip.setHoldSeconds (c.holdSeconds);

        ASSERT_EQ (GuiTest::shownFrame (strip, c.frames), 1);
        int firstReturnToOne = -1;

        // Two cycles, so the wrap back into the forward leg is checked as well.
        for (int tick = 1; tick <= 2 * c.cycleTicks; ++tick)
        {
            strip.timerCallback();
            const int shown = GuiTest::shownFrame (strip, c.frames);
            ASSERT_EQ (shown, expectedFrame (tick, c.frames, c.holdSeconds * 24)) << "tick " << tick;
            ASSERT_NE (shown, 0) << "tick " << tick;

            if (shown == 1 && firstReturnToOne < 0)
                firstReturnToOne = tick;
        }

        EXPECT_EQ (firstReturnToOne, c.cycleTicks);
    }
}

TEST_F (StripTest, TheLastFrameIsHeldFor216TicksWithTheDefaultHold)
{
    Strip strip (GuiTest::solidFilmstrip (37, 4, 4), 4);
    strip.stopTimer();
    strip.setSize (4, 4);
    int ticksOnLast = 0;

    for (int tick = 1; tick <= 285; ++tick)
    {
        strip.timerCallback();

        // Frame 36 is the last of 37. In one 285-tick cycle it is shown on 216 ticks, the arriving
        // tick included.
        if (GuiTest::shownFrame (strip, 37) == 36)
            ++ticksOnLast;
    }

    EXPECT_EQ (ticksOnLast, 216);
}

TEST_F (StripTest, DrawsTheCurrentFrameStretchedOverItsBounds)
{
    Strip strip (GuiTest::solidFilmstrip (37, 8, 8), 8);
    strip.stopTimer();
    strip.setSize (50, 30);

    // Four ticks from frame 1 land on frame 5, which every pixel checked below must show.
    for (int i = 0; i < 4; ++i)
        strip.timerCallback();

    const auto image = GuiTest::render (strip);

    // Inside the edges, which the resampling blends with the outside.
    for (const auto point : { juce::Point<int> (2, 2), juce::Point<int> (47, 2), juce::Point<int> (2, 27),
                              juce::Point<int> (47, 27), juce::Point<int> (25, 15) })
        EXPECT_EQ (GuiTest::frameIndexOf (GuiTest::pixel (image, point.x, point.y), 37), 5) << point.toString();
}

TEST_F (StripTest, APressOpensTheLinkOncePerPressAndNothingWithoutALink)
{
    for (const bool withLink : { true, false })
    {
        GuiTest::LaunchRecorder launches;
        Strip strip (GuiTest::solidFilmstrip (37, 8, 8), 8);
        strip.setSize (60, 60);

        if (withLink)
            strip.setLinkUrl ("https://www.example.com/");

        // On the desktop, the press and the release reach the strip through a peer.
        GuiTest::OnDesktop desktop (strip);

        // Two full clicks must give two launches: one per press, not one for the strip's lifetime.
        for (int click = 0; click < 2; ++click)
        {
            desktop.pressMouseAt ({ 30.0f, 30.0f });
            desktop.releaseMouseAt ({ 30.0f, 30.0f });
        }

        if (withLink)
            EXPECT_EQ (launches.urls, (std::vector<juce::String> { "https://www.example.com/", "https://www.example.com/" }));
        else
            EXPECT_TRUE (launches.urls.empty());

        // No file is launched, with or without a link.
        EXPECT_TRUE (launches.files.empty());
    }
}

// The scroller's picture after k ticks is its first picture moved up by k pixels, until the
// text has left the top; the next tick puts it below the bottom edge, from where it rises again.
bool shiftedEqual (const juce::Image& image, const juce::Image& reference, int shiftUp)
{
    for (int y = 0; y < image.getHeight(); ++y)
    {
        // Rows taken from outside the reference count as transparent black. A negative shift moves
        // the text down, as when it rises again from below the bottom edge. Colours must match
        // exactly, with tolerance 0.
        const int sourceY = y + shiftUp;

        for (int x = 0; x < image.getWidth(); ++x)
        {
            const auto expected = sourceY >= 0 && sourceY < reference.getHeight() ? reference.getPixelAt (x, sourceY)
                                                                                   : juce::Colours::transparentBlack;

            if (! GuiTest::near (image.getPixelAt (x, y), expected, 0))
                return false;
        }
    }

    return true;
}

struct ScrollCase
{
    float scale;
    // Height in pixels of all the lines at this scale, and also the number of ticks until the text
    // has left the top.
    int totalHeight;
};

TEST_F (ScrollingStringTest, ScrollsOnePixelATickAndReentersFromTheBottom)
{
    // The heights assume 14 names: 224 at scale 1 is 14 lines of 16 px, and scale 2 doubles it to
    // 448.
    ASSERT_EQ (creditNames.size(), 14);

    for (const auto& c : { ScrollCase { 1.0f, 224 }, ScrollCase { 2.0f, 448 }, ScrollCase { 460.0f / 650.0f, 159 } })
    {
        SCOPED_TRACE (c.scale);
        // 20 px taller than the text, so the first picture has a blank strip along the bottom.
        const int height = c.totalHeight + 20;
        ScrollingString scroller (&creditNames);
        scroller.stopTimer();
        scroller.setFont (juce::Font (Fonts::openSansRegular));
        scroller.setTextScale (c.scale);
        scroller.setSize (300, height);

        const auto first = GuiTest::render (scroller);
        const auto text = GuiTest::boundsOfPixels (first, GuiTest::isVisible);
        ASSERT_FALSE (text.isEmpty());
        EXPECT_LT (text.getY(), (int) (16.0f * c.scale)); // first line at the top edge
        EXPECT_LE (text.getBottom(), c.totalHeight);

        for (int tick = 1; tick <= c.totalHeight; ++tick)
        {
            scroller.timerCallback();

            // Checks every 17th tick and the last three before the text leaves, to keep the number
            // of renders down.
            if (tick % 17 == 0 || tick >= c.totalHeight - 2)
            {
                ASSERT_TRUE (shiftedEqual (GuiTest::render (scroller), first, tick)) << "tick " << tick;
            }
        }

        EXPECT_EQ (GuiTest::countPixels (GuiTest::render (scroller), GuiTest::isVisible), 0);

        scroller.timerCallback(); // wraps to the bottom edge
        EXPECT_EQ (GuiTest::countPixels (GuiTest::render (scroller), GuiTest::isVisible), 0);

        // After r rises the text sits height - r pixels below its first place, hence the shift of
        // -(height - rise).
        for (int rise = 1; rise <= 40; ++rise)
        {
            scroller.timerCallback();

            if (rise % 10 == 0)
            {
                ASSERT_TRUE (shiftedEqual (GuiTest::render (scroller), first, -(height - rise))) << "rise " << rise;
            }
        }
    }
}

TEST_F (ScrollingStringTest, DrawsCentredLinesInSlightlyDimmedWhite)
{
    // A narrow line and a wide line, so centring is checked whatever the width.
    const juce::StringArray lines { "Il", "WWWWWWWWWW" };
    ScrollingString scroller (&lines);
    scroller.stopTimer();
    scroller.setFont (juce::Font (Fonts::openSansRegular));
    scroller.setTextScale (2.0f);
    scroller.setSize (400, 80);
    const auto image = GuiTest::render (scroller);

    for (int row = 0; row < 2; ++row)
    {
        // At scale 2 each line takes a band of 32 px.
        const auto band = image.getClippedImage ({ 0, row * 32, 400, 32 });
        const auto text = GuiTest::boundsOfPixels (band, GuiTest::isVisible);
        ASSERT_FALSE (text.isEmpty()) << row;
        EXPECT_NEAR (text.getCentreX(), 200, 3) << row;
    }

    int brightest = 0;
    // countPixels is used only to visit every pixel; the lambda records the highest red among
    // opaque pixels and always returns false.
    GuiTest::countPixels (image, [&] (juce::Colour c)
                          {
                              if (GuiTest::isOpaque (c))
                                  brightest = juce::jmax (brightest, (int) c.getRed());
                              return false;
                          });
    // White darkened by 0.1, within 2 levels; below both lines, from 64 px down, nothing is drawn.
    EXPECT_NEAR (brightest, juce::Colours::white.darker (0.1f).getRed(), 2);
    EXPECT_EQ (GuiTest::countPixels (image.getClippedImage ({ 0, 64, 400, 16 }), GuiTest::isVisible), 0);
}

TEST_F (ScrollingStringTest, WithoutAScaleItDrawsNothingAndCountsDownFromItsHeight)
{
    ScrollingString scroller (&creditNames);
    scroller.stopTimer();
    scroller.setFont (juce::Font (Fonts::openSansRegular));
    scroller.setSize (200, 100);

    for (int tick = 0; tick < 41; ++tick)
    {
        scroller.timerCallback();
        EXPECT_EQ (GuiTest::countPixels (GuiTest::render (scroller), GuiTest::isVisible), 0);
    }

    // Now scaled: the first tick jumped to the bottom edge, the other 40 counted down from there.
    scroller.setTextScale (1.0f);
    const auto text = GuiTest::boundsOfPixels (GuiTest::render (scroller), GuiTest::isVisible);
    ASSERT_FALSE (text.isEmpty());
    // 100 - 40 = 60 is where the first line's band starts, and its glyphs may begin up to 16 px
    // lower.
    EXPECT_GE (text.getY(), 60);
    EXPECT_LT (text.getY(), 76);
}
} // namespace
