#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

// The Save dialog is opened through here, so tests can answer or cancel it without a real
// dialog on screen.
namespace Tovrik::SaveDialogSeam
{
// Gets the chosen file, or an empty file when the dialog was closed without one.
using Done = std::function<void (const juce::File&)>;
using Runner = std::function<void (juce::FileChooser&, Done)>;

// Opens the chooser asynchronously in save mode (no overwrite warning); the chooser must stay
// alive until done has been called.
void launch (juce::FileChooser& chooser, Done done);

// Replaces the dialog; an empty function puts the framework's dialog back.
void replace (Runner runner);
} // namespace Tovrik::SaveDialogSeam
