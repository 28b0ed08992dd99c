#pragma once

#include <juce_core/juce_core.h>

#include <functional>

// Everything the GUI hands to the system to open (the web site, the preset folder, the manual)
// goes through here, so tests can put recorders in place and nothing is launched while they run.
namespace Tovrik::LaunchSeam
{
using UrlOpener = std::function<bool (const juce::URL&)>;
using FileOpener = std::function<bool (const juce::File&)>;

// Opens an address in the default browser; false when the system refused.
bool openUrl (const juce::URL& url);

// Opens a file in its viewer or a folder in the file browser; false when the system refused.
bool openFile (const juce::File& fileOrFolder);

// Replaces the openers; an empty function puts the framework's own launch back.
void replace (UrlOpener urlOpener, FileOpener fileOpener);
} // namespace Tovrik::LaunchSeam
