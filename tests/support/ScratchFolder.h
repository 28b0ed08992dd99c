#pragma once

#include <juce_core/juce_core.h>

#include <string>
#include <vector>

// A fresh folder of a test's own under TMPDIR (or /tmp), removed with everything in it when
// the test ends; links inside are removed, never followed.
class ScratchFolder
{
public:
    ScratchFolder();
    ~ScratchFolder();

    ScratchFolder (const ScratchFolder&) = delete;
    ScratchFolder& operator= (const ScratchFolder&) = delete;

    const std::string& path() const noexcept { return folder; }
    std::string path (const std::string& name) const { return folder + "/" + name; }
    juce::File file() const { return juce::File (juce::String::fromUTF8 (folder.c_str())); }

private:
    std::string folder;
};

// Everything a file holds; empty when it cannot be read.
std::string fileContents (const std::string& path);

// Writes a file with exactly this text, replacing what it held.
void put (const std::string& path, const std::string& text);

// Every name in a folder, hidden ones included, sorted.
std::vector<std::string> names (const std::string& folder);
