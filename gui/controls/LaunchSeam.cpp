/*
 * Production defaults, each returning the framework call's success flag, until a test assigns its
 * own.
 */
#include "LaunchSeam.h"

namespace Tovrik::LaunchSeam
{
std::function<bool (const juce::URL&)> openUrl = [] (const juce::URL& url) { return url.launchInDefaultBrowser(); };
std::function<bool (const juce::File&)> openFile = [] (const juce::File& file) { return file.startAsProcess(); };
} // namespace Tovrik::LaunchSeam
