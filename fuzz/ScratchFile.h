#pragma once

#include <juce_core/juce_core.h>

#include <cstddef>
#include <cstdint>
#include <string>

// A file for readers that take a path: it lives in a folder of its own under $TMPDIR (or /tmp),
// is rewritten with every input, and goes with its folder when the fuzzer exits.
class ScratchFile
{
public:
    explicit ScratchFile (const char* fileName);
    ~ScratchFile();

    ScratchFile (const ScratchFile&) = delete;
    ScratchFile& operator= (const ScratchFile&) = delete;

    // Replaces the file's content by these bytes.
    const juce::File& write (const void* data, size_t size);

private:
    std::string folder;
    juce::File file;
};
