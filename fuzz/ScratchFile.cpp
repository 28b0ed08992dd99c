/*
 * Makes a private folder once per fuzzer from a mkdtemp pattern, rewrites one file inside it for
 * each input, and removes the whole folder on destruction; any failure aborts.
 */
#include "ScratchFile.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <vector>

ScratchFile::ScratchFile (const char* fileName)
{
    const char* base = std::getenv ("TMPDIR");
    // An unset or empty TMPDIR falls back to /tmp; mkdtemp replaces the six X's in place.
    std::string pattern = std::string (base != nullptr && *base != 0 ? base : "/tmp") + "/zbqx-fuzz-XXXXXX";
    std::vector<char> name (pattern.begin(), pattern.end());
    name.push_back (0);

    if (::mkdtemp (name.data()) == nullptr)
    {
        std::perror ("mkdtemp");
        std::abort();
    }

    folder = name.data();
    file = juce::File (juce::String (folder)).getChildFile (fileName);
}

ScratchFile::~ScratchFile()
{
    std::error_code ignored;
    std::filesystem::remove_all (folder, ignored);
}

const juce::File& ScratchFile::write (const void* data, size_t size)
{
    // Plain stdio: JUCE's safe replacement writes a second file and renames it, per input.
    std::FILE* out = std::fopen (file.getFullPathName().toRawUTF8(), "wb");

    // An empty input still truncates the file to zero bytes, since fwrite is skipped.
    if (out == nullptr || (size > 0 && std::fwrite (data, 1, size, out) != size) || std::fclose (out) != 0)
    {
        std::perror ("scratch file");
        std::abort();
    }

    return file;
}
