/*
 * End-to-end tests of the host's gui command: each runs the host on a virtual display of its own,
 * lets it write a screenshot PNG and checks the image's size, how many colours it shows, which
 * channel LED is lit and whether the About box frame appears. Bad arguments must exit with an
 * error code and write no file. One test first saves a state with the render command and then
 * shows it through gui. Screenshots are deleted once read, so later cases never pick up an old
 * file.
 */
#include "E2eSupport.h"
#include "WavFile.h"

#include <gtest/gtest.h>

#include <cstdlib>

using namespace e2e;

TEST (GuiCommand, ScreenshotShowsTheViewAtItsOwnSize)
{
    const auto shot = scratchFolder().getNonexistentChildFile ("view", ".png");
    const auto result = runHostOnDisplay ({ "gui", pluginPath(), "--screenshot", shot.getFullPathName().toStdString() });

    ASSERT_EQ (0, result.exitCode) << result.err;
    const auto image = loadPng (shot);
    ASSERT_TRUE (image.isValid());
    // 650 x 530 is the view at scale 1.
    EXPECT_EQ (650, image.getWidth());
    EXPECT_EQ (530, image.getHeight());
    // Counted on the seven-pixel grid of distinctColours; a blank window gives one.
    EXPECT_GT (distinctColours (image), 20u) << "the window shows no drawn view";
}

TEST (GuiCommand, ArgumentErrorsExitWithUsageAndWriteNothing)
{
    const auto shot = scratchFolder().getNonexistentChildFile ("refused", ".png");
    const auto path = shot.getFullPathName().toStdString();

    struct Case
    {
        std::vector<std::string> args;
        int exitCode;
    };

    // Each malformed argument list must exit with 2; a library path that does not exist gives 1.
    const std::vector<Case> cases {
        { { "gui" }, 2 },
        { { "gui", pluginPath(), "--scale", "wide", "--screenshot", path }, 2 },
        { { "gui", pluginPath(), "--scale", "0", "--screenshot", path }, 2 },
        { { "gui", pluginPath(), "--set", "ZBQX_000010=2", "--screenshot", path }, 2 },
        { { "gui", pluginPath(), "--frobnicate", "1", "--screenshot", path }, 2 },
        { { "gui", pluginPath(), "--screenshot" }, 2 },
        { { "gui", pluginPath(), "--set", "ZBQX_999999=0.5", "--screenshot", path }, 2 },
        { { "gui", "/nonexistent/library.aaxdll", "--screenshot", path }, 1 },
    };

    for (const auto& c : cases)
    {
        const auto result = runHostOnDisplay (c.args);
        // The last argument labels the case; for two cases it is gui or --screenshot rather than
        // the path.
        EXPECT_EQ (c.exitCode, result.exitCode) << c.args.back();
        EXPECT_NE (std::string::npos, result.err.find ("error")) << result.err;
        // Every case shares one path, so a screenshot written by any case fails this check for it
        // and all later ones.
        EXPECT_FALSE (shot.exists());
    }
}

TEST (GuiCommand, WindowFollowsTheProjectScale)
{
    struct Case
    {
        const char* scale;
        int width, height;
    };

    // 1.5 gives 650 x 530 times 1.5 = 975 x 795; the other two expect the scale-1 and doubled
    // sizes, holding 0.3 and 2.5 to that range.
    for (const auto& c : { Case { "1.5", 975, 795 }, Case { "0.3", 650, 530 }, Case { "2.5", 1300, 1060 } })
    {
        SCOPED_TRACE (c.scale);
        const auto shot = scratchFolder().getNonexistentChildFile ("scaled", ".png");
        const auto result = runHostOnDisplay ({ "gui", pluginPath(), "--scale", c.scale,
                                                "--screenshot", shot.getFullPathName().toStdString() });

        ASSERT_EQ (0, result.exitCode) << result.err;
        const auto image = loadPng (shot);
        ASSERT_TRUE (image.isValid());
        EXPECT_EQ (c.width, image.getWidth());
        EXPECT_EQ (c.height, image.getHeight());
        shot.deleteFile();
    }
}

TEST (GuiCommand, ChannelSetByTheHostLightsItsLed)
{
    // The LEDs' centres at scale 1: their design rectangles halved.
    const juce::Point<int> cleanLed { 119, 244 }, driveLed { 376, 244 };

    // The exit code is only expected, not asserted, so both shots are taken before validity is
    // asserted.
    const auto shoot = [] (const char* channel)
    {
        const auto shot = scratchFolder().getNonexistentChildFile ("channel", ".png");
        const auto result = runHostOnDisplay ({ "gui", pluginPath(), "--set", std::string ("ZBQX_000100=") + channel,
                                                "--screenshot", shot.getFullPathName().toStdString() });
        EXPECT_EQ (0, result.exitCode) << result.err;
        auto image = loadPng (shot);
        shot.deleteFile();
        return image;
    };

    const auto clean = shoot ("0");
    const auto drive = shoot ("1");
    ASSERT_TRUE (clean.isValid() && drive.isValid());

    // Brightness runs from 0 to 1, so the 0.3 margins below ask for a clear difference.
    const auto brightness = [] (const juce::Image& image, juce::Point<int> p) { return image.getPixelAt (p.x, p.y).getBrightness(); };

    // Each LED is compared with the other one in the same shot and with itself in the other shot,
    // so a view lighting both or neither fails.
    EXPECT_GT (brightness (clean, cleanLed), brightness (clean, driveLed) + 0.3f);
    EXPECT_GT (brightness (drive, driveLed), brightness (drive, cleanLed) + 0.3f);
    EXPECT_GT (brightness (clean, cleanLed), brightness (drive, cleanLed) + 0.3f);
    EXPECT_GT (brightness (drive, driveLed), brightness (clean, driveLed) + 0.3f);

    // Lit Clean is green, lit Drive amber.
    const auto litClean = clean.getPixelAt (cleanLed.x, cleanLed.y);
    const auto litDrive = drive.getPixelAt (driveLed.x, driveLed.y);
    // Hue checks at the same centres: green above red for Clean, red above blue for Drive.
    EXPECT_GT (litClean.getGreen(), litClean.getRed());
    EXPECT_GT (litDrive.getRed(), litDrive.getBlue());
}

TEST (GuiCommand, StateFileIsShownWithOrWithoutAScale)
{
    // A project saved on the Clean channel.
    const auto folder = scratchFolder().getNonexistentChildFile ("project", "", false);
    ASSERT_TRUE (folder.createDirectory());
    const auto path = [&] (const char* name) { return folder.getChildFile (name).getFullPathName().toStdString(); };
    juce::String error;
    // A 0.1 s stereo signal at 48 kHz; what matters is the state file that --state-out writes.
    ASSERT_TRUE (WavFile::write (folder.getChildFile ("in.wav"), testSignal (2, 4800, 48000.0), 48000.0, error)) << error;
    const auto saved = runHost ({ "render", pluginPath(), "--in", path ("in.wav"), "--out", path ("out.wav"), "--set",
                                  "ZBQX_000100=0", "--state-out", path ("clean.json") });
    ASSERT_EQ (0, saved.exitCode) << saved.err;

    struct Case
    {
        std::vector<std::string> scale;
        float factor;
        int width;
    };

    // Without --scale the view is 650 wide; at 1.5 the LED points are scaled too, so (376, 244)
    // becomes (564, 366).
    for (const auto& c : { Case { {}, 1.0f, 650 }, Case { { "--scale", "1.5" }, 1.5f, 975 } })
    {
        SCOPED_TRACE (c.width);
        std::vector<std::string> args { "gui", pluginPath(), "--state-in", path ("clean.json") };
        args.insert (args.end(), c.scale.begin(), c.scale.end());
        args.insert (args.end(), { "--screenshot", path ("shot.png") });
        const auto result = runHostOnDisplay (args);
        ASSERT_EQ (0, result.exitCode) << result.err;

        const auto image = loadPng (folder.getChildFile ("shot.png"));
        // Asserted, since both cases write the same shot.png and a leftover file would let the
        // second case read the first one's image.
        ASSERT_TRUE (folder.getChildFile ("shot.png").deleteFile());
        ASSERT_TRUE (image.isValid());
        EXPECT_EQ (c.width, image.getWidth());

        // The LEDs' centres at scale 1 are (119, 244) and (376, 244); the saved channel's is lit.
        const auto brightness = [&] (int x, int y)
        { return image.getPixelAt (juce::roundToInt ((float) x * c.factor), juce::roundToInt ((float) y * c.factor)).getBrightness(); };
        EXPECT_GT (brightness (119, 244), brightness (376, 244) + 0.3f);
    }

    folder.deleteRecursively();
}

TEST (GuiCommand, AboutOpensTheAboutBoxThroughTheLogo)
{
    // The About box's frame colour, over the area where the box is centred on the view.
    const auto frameColour = juce::Colour (0xffed562bu);
    // The scanned area is wider than the frame, so a box a few pixels off still falls inside.
    const juce::Rectangle<int> box (95, 90, 460, 350);

    const auto framePixels = [&] (const std::vector<std::string>& extra)
    {
        const auto shot = scratchFolder().getNonexistentChildFile ("about", ".png");
        std::vector<std::string> args { "gui", pluginPath() };
        args.insert (args.end(), extra.begin(), extra.end());
        args.insert (args.end(), { "--screenshot", shot.getFullPathName().toStdString() });
        const auto result = runHostOnDisplay (args);
        EXPECT_EQ (0, result.exitCode) << result.err;
        const auto image = loadPng (shot);
        shot.deleteFile();
        EXPECT_TRUE (image.isValid());
        EXPECT_EQ (650, image.getWidth());
        int count = 0;

        // For an invalid image the scan ends at once and the count is 0.
        for (int y = box.getY(); y < box.getBottom() && image.isValid(); ++y)
            for (int x = box.getX(); x < box.getRight(); ++x)
            {
                const auto c = image.getPixelAt (x, y);
                // Adds 1 for each pixel with every channel within 8 of the frame colour.
                count += std::abs (c.getRed() - frameColour.getRed()) <= 8
                         && std::abs (c.getGreen() - frameColour.getGreen()) <= 8
                         && std::abs (c.getBlue() - frameColour.getBlue()) <= 8;
            }

        return count;
    };

    // A 4-pixel band around 440 x 330 holds over 6000 pixels, so the 4000 threshold leaves margin.
    const int withAbout = framePixels ({ "--about" });
    const int without = framePixels ({});

    // The frame is 4 pixels wide around a 440 x 330 rectangle.
    EXPECT_GT (withAbout, 4000) << "no About box on screen";
    // Without the box, up to 399 near matches are tolerated.
    EXPECT_LT (without, 400);
}
