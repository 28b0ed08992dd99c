#pragma once

#include <juce_core/juce_core.h>

#include <functional>

// Everything the GUI opens outside itself (a web page, a folder, a document) goes through these
// two calls, so tests can put their own in place and nothing is launched. Production uses the
// framework's: juce::URL::launchInDefaultBrowser and juce::File::startAsProcess. Message thread only.
namespace Tovrik::LaunchSeam
{
extern std::function<bool (const juce::URL&)> openUrl;
extern std::function<bool (const juce::File&)> openFile;
} // namespace Tovrik::LaunchSeam
