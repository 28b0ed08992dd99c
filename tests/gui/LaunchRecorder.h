#pragma once

// Puts recording functions in place of the GUI's launch calls for the lifetime of the object,
// so a test sees what would have been opened and nothing is launched.

#include "LaunchSeam.h"

#include <vector>

namespace GuiTest
{
class LaunchRecorder
{
public:
    LaunchRecorder()
    {
        Tovrik::LaunchSeam::replace ([this] (const juce::URL& url) { urls.push_back (url.toString (true)); return true; },
                                     [this] (const juce::File& file) { files.push_back (file); return true; });
    }

    ~LaunchRecorder() { Tovrik::LaunchSeam::replace ({}, {}); }

    std::vector<juce::String> urls;
    std::vector<juce::File> files;

private:
    JUCE_DECLARE_NON_COPYABLE (LaunchRecorder)
};
} // namespace GuiTest
