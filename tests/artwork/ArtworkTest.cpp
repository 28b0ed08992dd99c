/*
 * Checks the embedded artwork images by decoding them with JUCE and measuring their pixels.
 * Helpers split a vertical strip into equal frames, average colour over a ring around a point,
 * count differing pixels between two frames and estimate the knob's pointer direction. A
 * parameterised suite checks each image's size and frame layout. Further tests check opacity, knob
 * rotation, footswitch pressed and lit states, LED colours and the logo animation on those frames.
 * Their frame indices and pixel coordinates assume the sizes the layout suite checks, so a resized
 * image breaks them too.
 */
#include "Artwork.h"

#include <juce_graphics/juce_graphics.h>

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <ostream>
#include <string>
#include <vector>

namespace
{
// Decodes whatever image format the bytes hold; an invalid image means the data could not be read.
juce::Image decode (Artwork::Data data)
{
    return juce::ImageFileFormat::loadFrom (data.data, data.size);
}

// Frame height is the strip height divided by the frame count, and frame index starts at index
// times that. For example, the knob strip's 20200 rows over 101 frames give 200-row frames, and
// frame 3 starts at row 600.
juce::Image frameOf (const juce::Image& strip, int frames, int index)
{
    const int h = strip.getHeight() / frames;
    return strip.getClippedImage ({ 0, index * h, strip.getWidth(), h });
}

// Channel averages on the 0 to 255 scale; luminance weights them with the Rec. 601 factors.
struct Mean
{
    double r = 0, g = 0, b = 0, a = 0;
    double luminance() const { return 0.299 * r + 0.587 * g + 0.114 * b; }
};

// Mean colour of the pixels whose distance from the centre lies in [inner, outer].
Mean meanInRing (const juce::Image& image, juce::Point<float> centre, float inner, float outer)
{
    Mean m;
    int n = 0;
    const juce::Image::BitmapData pixels (image, juce::Image::BitmapData::readOnly);
    for (int y = 0; y < image.getHeight(); ++y)
        for (int x = 0; x < image.getWidth(); ++x)
        {
            // Each pixel is measured at its centre, hence the half-pixel offset.
            const float d = centre.getDistanceFrom ({ (float) x + 0.5f, (float) y + 0.5f });
            if (d < inner || d > outer)
                continue;
            const auto c = pixels.getPixelColour (x, y);
            m.r += c.getRed();
            m.g += c.getGreen();
            m.b += c.getBlue();
            m.a += c.getAlpha();
            ++n;
        }
    // An empty ring leaves every mean at zero instead of dividing by zero.
    if (n > 0)
    {
        m.r /= n;
        m.g /= n;
        m.b /= n;
        m.a /= n;
    }
    return m;
}

// Both images are read over the size of a, so b must be at least as large; frames cut from one
// strip have equal sizes.
int differingPixels (const juce::Image& a, const juce::Image& b)
{
    const juce::Image::BitmapData pa (a, juce::Image::BitmapData::readOnly);
    const juce::Image::BitmapData pb (b, juce::Image::BitmapData::readOnly);
    int n = 0;
    for (int y = 0; y < a.getHeight(); ++y)
        for (int x = 0; x < a.getWidth(); ++x)
            n += pa.getPixelColour (x, y) != pb.getPixelColour (x, y) ? 1 : 0;
    return n;
}

// Direction of the knob's pointer line, in degrees clockwise from straight up: the mean
// direction of the bright pixels on the knob's skirt, between the cap and the rim.
double pointerAngle (const juce::Image& frame)
{
    const juce::Image::BitmapData pixels (frame, juce::Image::BitmapData::readOnly);
    const juce::Point<float> centre { frame.getWidth() * 0.5f, frame.getHeight() * 0.5f };
    double sx = 0, sy = 0;
    int n = 0;
    for (int y = 0; y < frame.getHeight(); ++y)
        for (int x = 0; x < frame.getWidth(); ++x)
        {
            const juce::Point<float> p { (float) x + 0.5f, (float) y + 0.5f };
            const float d = centre.getDistanceFrom (p);
            const auto c = pixels.getPixelColour (x, y);
            // The 40 to 58 pixel band and the 0.8 brightness threshold fit the 200-pixel knob
            // frame only.
            if (d < 40.0f || d > 58.0f || c.getPerceivedBrightness() < 0.8f)
                continue;
            // Unit vectors are summed so each pixel counts equally, whatever its distance from the
            // centre.
            sx += (p.x - centre.x) / d;
            sy += (p.y - centre.y) / d;
            ++n;
        }
    // Too few bright pixels means no pointer line was seen, and the angle would be noise.
    EXPECT_GT (n, 40) << "no pointer found";
    // Image y grows downward, so atan2(sx, -sy) measures clockwise from up: a pointer straight up
    // has sx 0 and sy negative, giving 0 degrees, and one pointing right gives 90.
    return std::atan2 (sx, -sy) * 180.0 / juce::MathConstants<double>::pi;
}

// Expected width, full height, frame count and single-frame height of one artwork image.
struct ImageCase
{
    const char* name;
    std::function<Artwork::Data()> data;
    int width, height, frames, frameHeight;
};

void PrintTo (const ImageCase& c, std::ostream* os)
{
    *os << c.name;
}

class ArtworkImages : public ::testing::TestWithParam<ImageCase>
{
};

TEST_P (ArtworkImages, DecodesToItsSizeAndFrameLayout)
{
    const auto& c = GetParam();
    const auto data = c.data();
    ASSERT_NE (data.data, nullptr);
    ASSERT_GT (data.size, 8u);
    const auto* bytes = static_cast<const unsigned char*> (data.data);
    // The first eight bytes must be the PNG file signature.
    EXPECT_EQ (0, std::memcmp (bytes, "\x89PNG\r\n\x1a\n", 8)) << "not PNG data";
    const auto image = decode (data);
    ASSERT_TRUE (image.isValid());
    EXPECT_EQ (image.getWidth(), c.width);
    EXPECT_EQ (image.getHeight(), c.height);
    // The height must split evenly into frames, since frameOf uses integer division and would drop
    // leftover rows.
    EXPECT_EQ (image.getHeight() % c.frames, 0);
    EXPECT_EQ (image.getHeight() / c.frames, c.frameHeight);
}

INSTANTIATE_TEST_SUITE_P (
    All, ArtworkImages,
    ::testing::Values (ImageCase { "background", Artwork::background, 1300, 1060, 1, 1060 },
                       ImageCase { "onOffSwitch", Artwork::onOffSwitch, 156, 896, 4, 224 },
                       ImageCase { "channelSwitch", Artwork::channelSwitch, 144, 576, 4, 144 },
                       ImageCase { "knob", Artwork::knob, 200, 20200, 101, 200 },
                       ImageCase { "cleanLed", Artwork::cleanLed, 56, 112, 2, 56 },
                       ImageCase { "driveLed", Artwork::driveLed, 56, 112, 2, 56 },
                       ImageCase { "logoStrip", Artwork::logoStrip, 240, 8880, 37, 240 }),
    [] (const auto& info) { return std::string (info.param.name); });

TEST (ArtworkBackground, IsOpaqueEverywhere)
{
    const auto image = decode (Artwork::background());
    const juce::Image::BitmapData pixels (image, juce::Image::BitmapData::readOnly);
    int seeThrough = 0;
    for (int y = 0; y < image.getHeight(); ++y)
        for (int x = 0; x < image.getWidth(); ++x)
            seeThrough += pixels.getPixelColour (x, y).getAlpha() < 255 ? 1 : 0;
    EXPECT_EQ (seeThrough, 0);
}

TEST (ArtworkKnob, PointerTurnsFromLowerLeftThroughTopToLowerRight)
{
    const auto strip = decode (Artwork::knob());
    std::vector<double> angles;
    for (int i = 0; i < 101; ++i)
        angles.push_back (pointerAngle (frameOf (strip, 101, i)));

    // Expected travel is 300 degrees over 100 steps, so about 3 degrees per frame, with frame 50
    // pointing straight up.
    EXPECT_NEAR (angles[0], -150.0, 3.0);
    EXPECT_NEAR (angles[50], 0.0, 1.5);
    EXPECT_NEAR (angles[100], 150.0, 3.0);
    for (int i = 1; i < 101; ++i)
    {
        EXPECT_GT (angles[(size_t) i], angles[(size_t) i - 1]) << "frame " << i;
        EXPECT_NEAR (angles[(size_t) i] - angles[(size_t) i - 1], 3.0, 1.5) << "frame " << i;
    }
    // Frames mirror about frame 50: frame i and frame 100 - i must point at opposite angles.
    for (int i = 0; i <= 50; ++i)
        EXPECT_NEAR (angles[(size_t) i], -angles[(size_t) (100 - i)], 1.5) << "frame " << i;
}

TEST (ArtworkKnob, CapIsOpaqueAndCornersLetTheScaleShow)
{
    const auto strip = decode (Artwork::knob());
    for (int i : { 0, 37, 100 })
    {
        const auto frame = frameOf (strip, 101, i);
        // Within 60 pixels of the centre the cap must be fully opaque, while the corners two
        // pixels in must be fully transparent.
        EXPECT_EQ (meanInRing (frame, { 100.0f, 100.0f }, 0.0f, 60.0f).a, 255.0) << "frame " << i;
        for (auto corner : { juce::Point<int> (2, 2), { 197, 2 }, { 2, 197 }, { 197, 197 } })
            EXPECT_EQ (frame.getPixelAt (corner.x, corner.y).getAlpha(), 0) << "frame " << i;
    }
}

// Frame order of a footswitch strip: off, off pressed, on, on pressed.
struct SwitchCase
{
    const char* name;
    std::function<Artwork::Data()> data;
    juce::Point<float> actuator;
};

void PrintTo (const SwitchCase& c, std::ostream* os)
{
    *os << c.name;
}

class ArtworkFootswitch : public ::testing::TestWithParam<SwitchCase>
{
};

TEST_P (ArtworkFootswitch, EveryStateHasItsOwnFrame)
{
    const auto strip = decode (GetParam().data());
    // Each of the six frame pairs must differ in more than 200 pixels.
    for (int a = 0; a < 4; ++a)
        for (int b = a + 1; b < 4; ++b)
            EXPECT_GT (differingPixels (frameOf (strip, 4, a), frameOf (strip, 4, b)), 200) << a << " vs " << b;
}

TEST_P (ArtworkFootswitch, PressedFramesSinkTheActuator)
{
    const auto strip = decode (GetParam().data());
    // Mean luminance within 18 pixels of the actuator point; each pressed frame must be darker
    // than its unpressed one by more than 20.
    const auto cap = [&] (int f) { return meanInRing (frameOf (strip, 4, f), GetParam().actuator, 0.0f, 18.0f).luminance(); };
    EXPECT_LT (cap (1), cap (0) - 20.0);
    EXPECT_LT (cap (3), cap (2) - 20.0);
}

INSTANTIATE_TEST_SUITE_P (Both, ArtworkFootswitch,
                          ::testing::Values (SwitchCase { "onOff", Artwork::onOffSwitch, { 78.0f, 152.0f } },
                                             SwitchCase { "channel", Artwork::channelSwitch, { 72.0f, 72.0f } }),
                          [] (const auto& info) { return std::string (info.param.name); });

TEST (ArtworkFootswitch, OnOffJewelLightsRedOnlyWhenOn)
{
    const auto strip = decode (Artwork::onOffSwitch());
    for (int f = 0; f < 4; ++f)
    {
        // Frames 2 and 3 are the on states: the jewel must read bright red, with red above 1.8
        // times green. The off frames must stay dim.
        const auto jewel = meanInRing (frameOf (strip, 4, f), { 78.0f, 48.0f }, 0.0f, 15.0f);
        if (f >= 2)
        {
            EXPECT_GT (jewel.r, 180.0) << "frame " << f;
            EXPECT_GT (jewel.r, 1.8 * jewel.g) << "frame " << f;
        }
        else
        {
            EXPECT_LT (jewel.luminance(), 70.0) << "frame " << f;
        }
    }
}

TEST (ArtworkFootswitch, ChannelRingIsGreenForCleanAndAmberForDrive)
{
    const auto strip = decode (Artwork::channelSwitch());
    for (int f = 0; f < 4; ++f)
    {
        // A thin ring 33 to 36 pixels from the centre: frames 0 and 1 must read green, while
        // frames 2 and 3 must read amber, with red above green and green well above blue.
        const auto ring = meanInRing (frameOf (strip, 4, f), { 72.0f, 72.0f }, 33.0f, 36.0f);
        if (f < 2)
        {
            EXPECT_GT (ring.g, 1.3 * ring.r) << "frame " << f;
            EXPECT_GT (ring.g, 1.3 * ring.b) << "frame " << f;
        }
        else
        {
            EXPECT_GT (ring.r, ring.g) << "frame " << f;
            EXPECT_GT (ring.g, 1.5 * ring.b) << "frame " << f;
        }
    }
}

TEST (ArtworkLed, LitFramesGlowInTheChannelColourAndDarkFramesAreDark)
{
    const auto clean = decode (Artwork::cleanLed());
    const auto drive = decode (Artwork::driveLed());
    // Each LED frame is 56 pixels square, so the lens sits at (28, 28); frame 0 is the lit state
    // and frame 1 the dark one.
    const juce::Point<float> lens { 28.0f, 28.0f };

    const auto cleanLit = meanInRing (frameOf (clean, 2, 0), lens, 0.0f, 12.0f);
    EXPECT_GT (cleanLit.g, 1.3 * cleanLit.r);
    EXPECT_GT (cleanLit.g, 1.3 * cleanLit.b);
    EXPECT_GT (cleanLit.g, 180.0);

    const auto driveLit = meanInRing (frameOf (drive, 2, 0), lens, 0.0f, 12.0f);
    EXPECT_GT (driveLit.r, 200.0);
    EXPECT_GT (driveLit.r, 1.15 * driveLit.g);
    EXPECT_GT (driveLit.g, 1.8 * driveLit.b);

    for (const auto* strip : { &clean, &drive })
    {
        const auto lit = meanInRing (frameOf (*strip, 2, 0), lens, 0.0f, 12.0f);
        const auto dark = meanInRing (frameOf (*strip, 2, 1), lens, 0.0f, 12.0f);
        // Each dark frame must reach under 35 percent of its lit frame's luminance.
        EXPECT_LT (dark.luminance(), 0.35 * lit.luminance());
    }
}

TEST (ArtworkLogo, EveryShownFrameMovesAndTheLastHoldsTheWholeMark)
{
    const auto strip = decode (Artwork::logoStrip());
    // The player shows frames 1 to 36 only.
    for (int f = 2; f < 37; ++f)
        EXPECT_GT (differingPixels (frameOf (strip, 37, f - 1), frameOf (strip, 37, f)), 100) << "frame " << f;
    // Around the mark, frame 1 must be mostly transparent and frame 36 nearly opaque and
    // red-dominated, so the animation builds the mark up.
    const auto first = meanInRing (frameOf (strip, 37, 1), { 120.0f, 100.0f }, 0.0f, 60.0f);
    const auto last = meanInRing (frameOf (strip, 37, 36), { 120.0f, 100.0f }, 0.0f, 60.0f);
    EXPECT_LT (first.a, 40.0);
    EXPECT_GT (last.a, 230.0);
    EXPECT_GT (last.r, 1.8 * last.g);
}
} // namespace
