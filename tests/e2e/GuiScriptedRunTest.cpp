#include "GuiSession.h"

#include <gtest/gtest.h>

using namespace e2e;

namespace
{
// The image layer is drawn from a 1300 x 1060 design at half the window's scale; at scale 1
// every design point halves.
juce::Point<int> fromDesign (int x, int y) { return { x / 2, y / 2 }; }

// Centres of the controls' design rectangles.
const auto channelFootswitch = fromDesign (232 + 72, 704 + 72);
const auto cleanLed = fromDesign (210 + 28, 460 + 28);
const auto driveLed = fromDesign (725 + 28, 460 + 28);

float brightnessAt (const juce::Image& image, juce::Point<int> p) { return image.getPixelAt (p.x, p.y).getBrightness(); }

bool driveLit (const juce::Image& image)
{
    return image.isValid() && brightnessAt (image, driveLed) > brightnessAt (image, cleanLed) + 0.3f;
}

bool cleanLit (const juce::Image& image)
{
    return image.isValid() && brightnessAt (image, cleanLed) > brightnessAt (image, driveLed) + 0.3f;
}
} // namespace

TEST (GuiScriptedRun, ClickingTheChannelFootswitchLightsTheDriveLed)
{
    GuiSession session ({ "--set", "ZBQX_000100=0" });
    ASSERT_TRUE (session.isOpen());

    // Started on the Clean channel (a new instance plays Drive).
    ASSERT_TRUE (session.waitFor (cleanLit));

    session.click (channelFootswitch);
    EXPECT_TRUE (session.waitFor (driveLit)) << "the Drive LED did not light after the click";

    session.click (channelFootswitch);
    EXPECT_TRUE (session.waitFor (cleanLit)) << "the Clean LED did not light after the second click";

    EXPECT_EQ (0, session.close()) << session.hostErrors();
}
