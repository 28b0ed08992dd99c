// A plug-in file cut short is refused with one line before the loader maps it: describe and
// render alike end with exit status 1 instead of a crash, and render writes nothing.

#include "E2eSupport.h"
#include "WavFile.h"

#include <gtest/gtest.h>

#include <elf.h>

#include <algorithm>
#include <functional>

namespace
{
// The file header and program headers of the built plug-in, plus its total size, which bounds
// every cut length.
struct Headers
{
    Elf64_Ehdr file {};
    std::vector<Elf64_Phdr> segments;
    int64_t size = 0;
};

// The built plug-in's ELF headers, read here on their own.
Headers readHeaders()
{
    // The structures are filled byte for byte, so the file is taken to be a 64-bit ELF in the
    // machine's own byte order. Read failures are recorded as non-fatal expectations.
    Headers headers;
    juce::FileInputStream in { juce::File (e2e::pluginPath()) };
    EXPECT_TRUE (in.openedOk());
    headers.size = in.getTotalLength();
    EXPECT_EQ (in.read (&headers.file, sizeof (headers.file)), (int) sizeof (headers.file));
    EXPECT_TRUE (in.setPosition ((juce::int64) headers.file.e_phoff));
    headers.segments.resize (headers.file.e_phnum);

    for (auto& segment : headers.segments)
        EXPECT_EQ (in.read (&segment, sizeof (segment)), (int) sizeof (segment));

    return headers;
}

// The loadable segment with the most bytes in the file.
const Elf64_Phdr& largestLoad (const Headers& headers)
{
    const Elf64_Phdr* largest = nullptr;

    // Only PT_LOAD segments count. On equal sizes, the first one found is kept.
    for (const auto& segment : headers.segments)
        if (segment.p_type == PT_LOAD && (largest == nullptr || segment.p_filesz > largest->p_filesz))
            largest = &segment;

    EXPECT_NE (largest, nullptr);
    return *largest;
}

struct CutCase
{
    const char* name;
    // The number of leading bytes of the plug-in kept in the truncated copy.
    std::function<int64_t (const Headers&)> length; // of the copy
};

void PrintTo (const CutCase& c, std::ostream* os) { *os << c.name; }

class TruncatedPlugin : public ::testing::TestWithParam<CutCase>
{
protected:
    void SetUp() override
    {
        folder = e2e::scratchFolder().getNonexistentChildFile ("truncated", "", false);
        ASSERT_TRUE (folder.createDirectory());
        juce::String error;
        ASSERT_TRUE (WavFile::write (folder.getChildFile ("in.wav"), e2e::testSignal (2, 4800, 48000.0), 48000.0, error)) << error;
    }

    void TearDown() override { folder.deleteRecursively(); }

    std::string arg (const char* name) const { return folder.getChildFile (name).getFullPathName().toStdString(); }

    juce::File folder;
};
}

TEST_P (TruncatedPlugin, RefusedWithOneLineBeforeLoading)
{
    const auto headers = readHeaders();
    const auto length = GetParam().length (headers);
    // A length strictly between zero and the full size guarantees the copy is really cut and not
    // empty.
    ASSERT_GT (length, 0);
    ASSERT_LT (length, headers.size);

    juce::MemoryBlock library;
    ASSERT_TRUE (juce::File (e2e::pluginPath()).loadFileAsData (library));
    // Copies only the first length bytes of the built plug-in into the test's folder.
    ASSERT_TRUE (folder.getChildFile ("cut.aaxdll").replaceWithData (library.getData(), (size_t) length));

    const std::vector<std::vector<std::string>> commands {
        { "describe", arg ("cut.aaxdll") },
        { "render", arg ("cut.aaxdll"), "--in", arg ("in.wav"), "--out", arg ("out.wav") },
    };

    for (const auto& command : commands)
    {
        SCOPED_TRACE (command[0]);
        const auto result = e2e::runHost (command);
        EXPECT_EQ (result.exitCode, 1) << result.err;
        EXPECT_EQ (result.out, "");
        EXPECT_EQ (std::count (result.err.begin(), result.err.end(), '\n'), 1) << result.err;
        // The single error line must begin with the load error and name the truncated copy.
        EXPECT_EQ (result.err.rfind ("zbqx-host: error: cannot load plug-in " + arg ("cut.aaxdll"), 0), 0u) << result.err;
        EXPECT_FALSE (folder.getChildFile ("out.wav").exists());
    }
}

// Elf64_Ehdr is 64 bytes, so the first cut keeps 40 of them. The second cut keeps the first
// program header plus 10 bytes of the next. The section-header cut keeps 100 bytes past e_shoff.
INSTANTIATE_TEST_SUITE_P (
    Cuts, TruncatedPlugin,
    ::testing::Values (
        CutCase { "InsideTheFileHeader", [] (const Headers&) { return (int64_t) sizeof (Elf64_Ehdr) - 24; } },
        CutCase { "InsideTheProgramHeaders",
                  [] (const Headers& h) { return (int64_t) h.file.e_phoff + (int64_t) sizeof (Elf64_Phdr) + 10; } },
        CutCase { "MiddleOfTheLargestSegment",
                  [] (const Headers& h) { return (int64_t) (largestLoad (h).p_offset + largestLoad (h).p_filesz / 2); } },
        CutCase { "EndOfTheLastSegmentMissing",
                  [] (const Headers& h)
                  {
                      // The end of the file data reached by any loadable segment: the largest
                      // offset plus file size among them.
                      int64_t end = 0;

                      for (const auto& s : h.segments)
                          if (s.p_type == PT_LOAD)
                              end = std::max (end, (int64_t) (s.p_offset + s.p_filesz));

                      // One byte short of that end, so the last segment's final byte is missing.
                      return end - 1;
                  } },
        CutCase { "InsideTheSectionHeaders", [] (const Headers& h) { return (int64_t) h.file.e_shoff + 100; } },
        CutCase { "OneByteShort", [] (const Headers& h) { return h.size - 1; } }),
    [] (const ::testing::TestParamInfo<CutCase>& info) { return std::string (info.param.name); });
