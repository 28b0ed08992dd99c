#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

// The GUI's alert boxes. Each call returns at once; the box stays open until it is answered or
// dismissed, and the callback (which may be empty) then gets the result: 0 for "OK", 1 for "YES",
// 0 for "NO", 0 when the box's modal state is ended from outside with 0. Message thread only.
namespace Tovrik
{
using AlertCallback = std::function<void (int)>;

void showMessageBox (const juce::String& title, const juce::String& message, juce::Component* associatedComponent,
                     AlertCallback callback, juce::MessageBoxIconType iconType);

void showYesNoBox (const juce::String& title, const juce::String& message, juce::Component* associatedComponent,
                   AlertCallback callback);

void showNewerVersionAlert (const juce::String& presetName, juce::Component* associatedComponent, AlertCallback callback);

// Names the preset in its title and the file it would write over, in full, in its message.
void showOverwriteQuestion (const juce::String& presetName, const juce::File& presetFile, juce::Component* associatedComponent,
                            AlertCallback callback);

void showManualNotFoundAlert (juce::Component* associatedComponent);
} // namespace Tovrik
