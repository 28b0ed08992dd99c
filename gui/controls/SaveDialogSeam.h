#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>

// The Save dialog is opened through here, so tests can see what it would show and answer or
// cancel it without a real dialog on screen.
namespace Tovrik::SaveDialogSeam
{
// What the dialog shows: its title, the folder it opens in and the file pattern it offers.
struct Request
{
    juce::String title;
    juce::File initialLocation;
    juce::String filePatterns;
};

// Gets the chosen file, or an empty file when the dialog was closed without one.
using Done = std::function<void (const juce::File&)>;
using Runner = std::function<void (const Request&, Done)>;

// Replaces chooser with a new native chooser for the request and opens it asynchronously in
// save mode (no overwrite warning); the caller keeps chooser alive until done has been called.
void launch (std::unique_ptr<juce::FileChooser>& chooser, const Request& request, Done done);

// Replaces the dialog; an empty function puts the framework's dialog back.
void replace (Runner runner);
} // namespace Tovrik::SaveDialogSeam
