/*
 * Compares a rendered image with a stored PNG reference for GUI tests and, when they differ,
 * leaves files to inspect. The reference and result folders come from compile-time definitions.
 * With ZBQX_UPDATE_REFERENCES set to exactly "1", the render overwrites the reference and the
 * check passes. Otherwise a pixel differs when any colour channel is off by more than
 * channelTolerance, and at most maxDifferingShare of all pixels may differ. On failure the render
 * and a magenta difference map go to the result folder and are named in the message.
 */
#include "ReferenceImages.h"

#include <cstdlib>
#include <iostream>

namespace GuiTest::References
{
namespace
{
juce::File referenceFolder() { return juce::File (ZBQX_GUI_REFERENCES_DIR); }
juce::File resultFolder() { return juce::File (ZBQX_GUI_VIEW_RESULTS_DIR); }

bool updating()
{
    // Any other value, such as "true" or "0", leaves updating off.
    const auto* value = std::getenv ("ZBQX_UPDATE_REFERENCES");
    return value != nullptr && juce::String (value) == "1";
}

int largestChannelDifference (juce::Colour p, juce::Colour q)
{
    // Alpha is ignored. For example, (10, 20, 30) against (14, 20, 25) gives 5.
    return juce::jmax (std::abs ((int) p.getRed() - (int) q.getRed()), std::abs ((int) p.getGreen() - (int) q.getGreen()),
                       std::abs ((int) p.getBlue() - (int) q.getBlue()));
}

bool writePng (const juce::Image& image, const juce::File& file)
{
    // The parent folder must exist, or the stream cannot open.
    if (! file.getParentDirectory().createDirectory().wasOk())
        return false;

    // The old file is deleted first because FileOutputStream appends to an existing file.
    file.deleteFile();
    juce::FileOutputStream stream (file);
    return stream.openedOk() && juce::PNGImageFormat().writeImageToStream (image, stream);
}

// The reference dimmed to a faint grey picture, with every differing pixel in magenta.
juce::Image differenceImage (const juce::Image& actual, const juce::Image& reference)
{
    juce::Image image (juce::Image::RGB, actual.getWidth(), actual.getHeight(), true);

    for (int y = 0; y < image.getHeight(); ++y)
        for (int x = 0; x < image.getWidth(); ++x)
        {
            const auto p = actual.getPixelAt (x, y), q = reference.getPixelAt (x, y);
            // Brightness 0..1 times 70 gives a grey of 0 to 70, so the reference stays dim behind
            // the magenta pixels.
            const auto grey = (juce::uint8) (q.getBrightness() * 70.0f);
            image.setPixelAt (x, y, largestChannelDifference (p, q) > channelTolerance ? juce::Colours::magenta
                                                                                        : juce::Colour (grey, grey, grey));
        }

    return image;
}

int differingPixels (const juce::Image& a, const juce::Image& b)
{
    int count = 0;

    for (int y = 0; y < a.getHeight(); ++y)
        for (int x = 0; x < a.getWidth(); ++x)
            count += largestChannelDifference (a.getPixelAt (x, y), b.getPixelAt (x, y)) > channelTolerance;

    return count;
}
} // namespace

testing::AssertionResult matchesReference (const juce::Image& render, const juce::String& name)
{
    if (! render.isValid())
        return testing::AssertionFailure() << "no render of " << name;

    // Converting to RGB keeps alpha out of the comparison and out of any reference written.
    const auto actual = render.convertedToFormat (juce::Image::RGB);
    const auto referenceFile = referenceFolder().getChildFile (name + ".png");

    if (updating())
    {
        if (! writePng (actual, referenceFile))
            return testing::AssertionFailure() << "could not write " << referenceFile.getFullPathName();

        std::cout << "rewrote " << referenceFile.getFullPathName() << std::endl;
        return testing::AssertionSuccess();
    }

    const auto actualFile = resultFolder().getChildFile (name + ".actual.png");
    const auto differenceFile = resultFolder().getChildFile (name + ".difference.png");
    // Old result files are removed, so a passing run leaves none from an earlier failure.
    actualFile.deleteFile();
    differenceFile.deleteFile();

    const auto reference = juce::ImageFileFormat::loadFrom (referenceFile);
    // The render is written only on the failure paths that call this lambda. The returned text
    // says whether that worked.
    const auto keepActual = [&]
    {
        return writePng (actual, actualFile) ? " The render is in " + actualFile.getFullPathName() + "."
                                             : " The render could not be written to " + actualFile.getFullPathName() + ".";
    };

    if (! reference.isValid())
        return testing::AssertionFailure() << "no reference " << referenceFile.getFullPathName() << "." << keepActual()
                                           << " Run with ZBQX_UPDATE_REFERENCES=1 to create it.";

    // The sizes must match before the pixel loop, which reads the reference at the render's
    // coordinates.
    if (reference.getBounds() != actual.getBounds())
        return testing::AssertionFailure() << name << " is " << actual.getWidth() << " x " << actual.getHeight()
                                           << ", its reference " << reference.getWidth() << " x " << reference.getHeight()
                                           << "." << keepActual();

    const int differing = differingPixels (actual, reference);
    // The share of the area, truncated. A share of 0.001 on 460 x 375 would allow 172 pixels.
    const int allowed = (int) (maxDifferingShare * actual.getWidth() * actual.getHeight());

    if (differing <= allowed)
        return testing::AssertionSuccess();

    // The difference map is written only when the check fails, and the message reports whether it
    // could be written.
    const bool differenceWritten = writePng (differenceImage (actual, reference), differenceFile);
    return testing::AssertionFailure() << name << ": " << differing << " pixels differ from "
                                       << referenceFile.getFullPathName() << " by more than " << channelTolerance
                                       << " in a channel; " << allowed << " may." << keepActual()
                                       << (differenceWritten ? " The differences (magenta) are in " : " Could not write ")
                                       << differenceFile.getFullPathName() << ".";
}
} // namespace GuiTest::References
