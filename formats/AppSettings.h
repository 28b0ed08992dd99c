#pragma once

#include <juce_core/juce_core.h>

// The standalone app's settings (device, input mute, the product's state) in the file format
// of the framework's properties files, read and written as the product's other files are: the
// file is read only when it is a regular file within the document bounds, its markup screened
// before it is parsed, and the product's state in it within the bounds a client takes; it is
// replaced whole or not at all, and a link at its path stays a link to the file it names; a
// folder, device or FIFO at its path is left alone.
class AppSettings : public juce::PropertySet
{
public:
    explicit AppSettings (const juce::File& file);

    // Reads the file. Empty when it was read or there is none yet; otherwise one line on why it
    // was not, and the settings are the defaults.
    juce::String load();

    // Writes the file if anything changed since it was read or written. False with one line on
    // why when it could not be written.
    bool saveIfNeeded (juce::String& error);

private:
    const juce::File file;
    bool changed = false;

    void propertyChanged() override;
};
