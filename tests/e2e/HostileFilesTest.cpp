// zbqx-host against hostile inputs, plug-in paths and output paths: each case gives one line
// on stderr and a known exit status, and everything that was in its folder stays byte for
// byte. Devices and FIFOs are made inside the case's folder.

#include "E2eSupport.h"
#include "StateFile.h"
#include "WavFile.h"

#include <juce_graphics/juce_graphics.h>

#include <gtest/gtest.h>

#include <fcntl.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <sstream>
#include <thread>

namespace
{
struct HostileCase
{
    // Printed by PrintTo and used as the test's own name by the generator given to
    // INSTANTIATE_TEST_SUITE_P, so each name must be unique and made only of letters, digits and
    // underscores.
    const char* name;
    // One parameterised case: the host's command line, the exit status it must end with, how its
    // single stderr line must begin, and whether out.wav may appear.
    std::vector<std::string> args; // after "COMMAND PLUGIN"; @x is a path in the case's folder,
                                   // @/x an absolute path, other names are relative to the folder
    int exitCode;
    const char* stderrStart;       // the single line on stderr begins with this
    bool outputWritten;            // out.wav in the folder
    // Cases with "gui" are run on a virtual display (see the test body); all others run without
    // one.
    const char* command = "render";
    const char* plugin = nullptr;  // as an argument; null for the built plug-in
};

// Found by GoogleTest by argument lookup: failure messages show the case's name instead of a byte
// dump of the struct.
void PrintTo (const HostileCase& c, std::ostream* os) { *os << c.name; }

// Every child is bounded in time; the gui command gets a virtual display of its own.
const std::string bounded = "timeout -k 5 180";

// A shell that starts the host with at most this many 512-byte blocks per file written, where
// a write beyond the limit fails instead of ending the process.
std::string withWriteLimit (int blocks)
{
    // "$0" and "$@" are the words that follow this string on the command line, so exec replaces
    // the shell with the host while the limit stays in force. Example: 72 blocks lets each file
    // grow to 72 × 512 = 36864 bytes; ignoring SIGXFSZ turns the next write into a failed call
    // that the host must report.
    return "sh -c 'ulimit -f " + std::to_string (blocks) + "; trap \"\" XFSZ; exec \"$0\" \"$@\"'";
}

// Builds a RIFF/WAVE image with the chunks in the order given, so a test can put data before fmt.
// Each id must be exactly four characters, because four bytes are copied whatever its length.
// extraDataBytes makes the data chunk and the RIFF header claim bytes that are never written.
juce::MemoryBlock riff (const std::vector<std::pair<std::string, juce::MemoryBlock>>& chunks, uint32_t extraDataBytes = 0)
{
    juce::MemoryOutputStream body;
    body.write ("WAVE", 4);

    for (const auto& [id, data] : chunks)
    {
        body.write (id.data(), 4);
        // Sizes are written little-endian by MemoryOutputStream. Only a chunk named "data" gets
        // the extra bytes added to its declared size.
        body.writeInt ((int) (data.getSize() + (id == "data" ? extraDataBytes : 0)));
        body.write (data.getData(), data.getSize());

        // RIFF chunks start on even offsets, so an odd-sized body gets one pad byte that its size
        // field does not count.
        if ((data.getSize() & 1) != 0)
            body.writeByte (0);
    }

    juce::MemoryOutputStream out;
    out.write ("RIFF", 4);
    // The RIFF size counts "WAVE" and every chunk with its padding, plus the same extra bytes, so
    // both headers agree on the false length.
    out.writeInt ((int) (body.getDataSize() + extraDataBytes));
    out.write (body.getData(), body.getDataSize());
    return out.getMemoryBlock();
}

// A format chunk; with validBits it is the extensible form, whose sub-format is the code.
juce::MemoryBlock formatChunk (int code, int channels, int rate, int blockAlign, int bits, int validBits = 0)
{
    juce::MemoryOutputStream out;
    // In the extensible form the format tag becomes 0xfffe and the real code moves into the
    // sub-format written further down.
    out.writeShort ((short) (validBits > 0 ? 0xfffe : code));
    out.writeShort ((short) channels);
    out.writeInt (rate);
    // The byte rate is derived, not passed: rate × blockAlign, e.g. 48000 × 3 = 144000 for 24-bit
    // mono.
    out.writeInt (rate * blockAlign);
    out.writeShort ((short) blockAlign);
    out.writeShort ((short) bits);

    if (validBits > 0)
    {
        const unsigned char guidTail[] = { 0x00, 0x00, 0x10, 0x00, 0x80, 0x00, 0x00, 0xaa, 0x00, 0x38, 0x9b, 0x71 };
        // 22 is the size of the extension that follows: 2 bytes of valid bits, 4 of channel mask
        // and a 16-byte sub-format.
        out.writeShort (22);
        out.writeShort ((short) validBits);
        // The channel mask is 4 for one channel and 3 for any other count; the extensible files
        // built here use one or two channels.
        out.writeInt (channels == 1 ? 4 : 3);
        // The sub-format is the four-byte code followed by the fixed 12-byte tail, so code 1 and
        // code 3 give two different sub-formats.
        out.writeInt (code);
        out.write (guidTail, sizeof (guidTail));
    }

    return out.getMemoryBlock();
}

// Deterministic filler for data chunks whose sample format the host is expected to refuse. The
// seed shifts the pattern so each file differs: byte 1 with seed 2 is (37 + 2) & 0xff = 39.
juce::MemoryBlock bytes (size_t count, int seed)
{
    juce::MemoryBlock block (count);

    for (size_t i = 0; i < count; ++i)
        block[i] = (char) ((i * 37 + (size_t) seed) & 0xff);

    return block;
}

// A WAV header for 16-bit mono at the given rate whose data chunk claims claimedFrames while
// the file holds actualFrames.
juce::MemoryBlock wavWithClaim (uint32_t rate, uint32_t claimedFrames, uint32_t actualFrames)
{
    juce::MemoryOutputStream out;
    // Computed in 32 bits. The largest claim used here, 0x7fffff00 frames, gives 0xfffffe00 bytes,
    // and 36 more still fits, so the header claims nearly 4 GB in a file of under 10 KB.
    const uint32_t dataBytes = claimedFrames * 2;
    out.write ("RIFF", 4);
    // 36 covers "WAVE", the 8-byte fmt header, its 16-byte body and the 8-byte data header.
    out.writeInt ((int) (36 + dataBytes));
    out.write ("WAVEfmt ", 8);
    out.writeInt (16);
    out.writeShort (1);
    out.writeShort (1);
    out.writeInt ((int) rate);
    out.writeInt ((int) rate * 2);
    out.writeShort (2);
    out.writeShort (16);
    out.write ("data", 4);
    out.writeInt ((int) dataBytes);

    for (uint32_t i = 0; i < actualFrames; ++i)
        out.writeShort ((short) (8000.0 * std::sin (i * 0.05)));

    return out.getMemoryBlock();
}

// A state file holding one framework chunk with this document text, less its last cutBytes
// (the chunk's header still counts them); after a controls chunk when withControls.
juce::String stateWithFrameworkDocument (const std::string& text, size_t cutBytes = 0, bool withControls = false)
{
    juce::MemoryOutputStream data;
    // The document is written as a 32-bit tag, a length that counts the terminating NUL, and then
    // the text with that NUL.
    data.writeInt (0x21324356);
    data.writeInt ((int) text.size() + 1);
    data.write (text.c_str(), text.size() + 1);

    ChunkData chunk;
    chunk.id = e2e::juceChunk;
    chunk.name = "";
    // cutBytes are taken off the end while the length written above still counts them. With the
    // document used below and a cut of 20, the NUL and `.5"/></tovrikPatch>` go, leaving text that
    // stops inside `value="1`. cutBytes must not exceed the data size.
    chunk.data.assign (static_cast<const char*> (data.getData()),
                       static_cast<const char*> (data.getData()) + data.getDataSize() - cutBytes);

    // A controls chunk without records, which the effect takes and which changes nothing.
    ChunkData controls;
    controls.id = e2e::elck;
    controls.version = -1;
    controls.name = "Complete Controls State";
    controls.data = { 1, 1, 1, 1 };

    std::vector<ChunkData> chunks;

    // The controls chunk, when present, comes first, so the framework chunk is not the first chunk
    // the effect receives.
    if (withControls)
        chunks.push_back (controls);

    chunks.push_back (chunk);
    juce::String out, error;
    // EXPECT rather than ASSERT because an ASSERT can only return from a function returning void;
    // a formatting failure still fails the test but leaves out empty.
    EXPECT_TRUE (StateFile::format (chunks, out, error)) << error;
    return out;
}

// Plain concatenation, used to build deep nesting such as 60000 open brackets or 100000 nested
// elements.
std::string repeated (const std::string& piece, int count)
{
    std::string out;

    for (int i = 0; i < count; ++i)
        out += piece;

    return out;
}

// Every entry under a folder: its kind, and a regular file's size and a hash of its bytes
// (only the size when large).
std::map<std::string, std::string> snapshot (const juce::File& folder)
{
    namespace fs = std::filesystem;
    std::map<std::string, std::string> entries;
    const fs::path root (folder.getFullPathName().toStdString());

    // Directories are descended but symbolic links are not, so only entries inside the folder are
    // ever opened.
    for (auto it = fs::recursive_directory_iterator (root); it != fs::recursive_directory_iterator(); ++it)
    {
        // symlink_status describes the entry itself, not a link's target. The hard link
        // in-link.wav is a regular file of its own and is listed under its own name.
        const auto status = it->symlink_status();
        auto& entry = entries[fs::relative (it->path(), root).string()];

        if (fs::is_regular_file (status))
        {
            const auto size = fs::file_size (it->path());
            std::ostringstream content;

            // Files over 1 MiB are compared by size alone; too-large.json, at 64 MiB + 1 byte, is
            // one of them and is never read here.
            if (size <= (1u << 20))
                content << std::ifstream (it->path(), std::ios::binary).rdbuf();

            // std::hash of the contents is enough to notice a rewrite, since the same bytes are
            // compared before and after within one run.
            entry = "file " + std::to_string (size) + " " + std::to_string (std::hash<std::string>() (content.str()));
        }
        else
        {
            // FIFOs, devices, directories and links are recorded by mode and device number from
            // lstat, which neither opens nor follows them; opening a FIFO could block.
            struct stat info {};
            ::lstat (it->path().c_str(), &info);
            entry = "mode " + std::to_string (info.st_mode) + " device " + std::to_string (info.st_rdev);
        }
    }

    return entries;
}

// The names of entries that changed, appeared or went.
std::vector<std::string> differences (const std::map<std::string, std::string>& before,
                                      const std::map<std::string, std::string>& after)
{
    // Entries that are new or different are listed in the order of after, then entries that went.
    // An empty result means the two snapshots match, and a failing comparison prints the names.
    std::vector<std::string> names;

    for (const auto& [name, entry] : after)
        if (before.count (name) == 0 || before.at (name) != entry)
            names.push_back (name);

    for (const auto& [name, entry] : before)
        if (after.count (name) == 0)
            names.push_back (name);

    return names;
}

// Each test gets a new folder holding every input, output and special file the cases name, so no
// test can see another's leftovers.
class HostileFiles : public ::testing::TestWithParam<HostileCase>
{
protected:
    void SetUp() override
    {
        // getNonexistentChildFile picks a fresh name under the scratch folder, so folders from
        // different tests never collide.
        folder = e2e::scratchFolder().getNonexistentChildFile ("hostile", "", false);
        ASSERT_TRUE (folder.createDirectory());
        juce::String error;
        // Two channels of 4800 frames at 48 kHz; the sox test counts 9600 samples from this.
        ASSERT_TRUE (WavFile::write (path ("in.wav"), e2e::testSignal (2, 4800, 48000.0), 48000.0, error)) << error;
        // A second name for the same inode: StateOutIsALinkToTheInput needs the host to see that
        // the two names are one file even though they are not equal as paths.
        ASSERT_EQ (::link (arg ("in.wav").c_str(), arg ("in-link.wav").c_str()), 0);
        ASSERT_TRUE (path ("old.wav").replaceWithText ("an output from before"));
        ASSERT_TRUE (path ("old.json").replaceWithText ("a state from before"));
        ASSERT_TRUE (path ("a-folder").createDirectory());
        ASSERT_EQ (::mkfifo (arg ("fifo").c_str(), 0600), 0);

        // A character device like the system's null device, inside the folder.
        if (::mknod (arg ("null").c_str(), S_IFCHR | 0666, makedev (1, 3)) == 0)
            devicesMade = true;
        else
            ASSERT_EQ (errno, EPERM);

        ASSERT_TRUE (path ("unreadable.wav").copyFileTo (path ("in.wav")) || path ("in.wav").copyFileTo (path ("unreadable.wav")));
        // Mode 0 leaves the file unreadable to any user but root, which is why UnreadableInput is
        // skipped for root.
        ASSERT_EQ (::chmod (arg ("unreadable.wav").c_str(), 0), 0);
        // Claims 0x7fffff00 frames while only 4800 are present.
        write ("beyond.wav", wavWithClaim (48000, 0x7fffff00u, 4800));
        // Claims 4800 frames and holds 3000, the numbers the warning in
        // ReadsOnlyWhatTheFileHoldsAndSaysSo must report.
        write ("truncated.wav", wavWithClaim (48000, 4800, 3000));
        // 500 Hz is below the host's lowest accepted rate of 1000 Hz.
        write ("slow.wav", wavWithClaim (500, 480, 480));

        // Sample formats the reader cannot decode, and a data chunk it cannot place.
        write ("twelve-in-sixteen.wav", riff ({ { "fmt ", formatChunk (1, 1, 48000, 2, 12) }, { "data", bytes (960, 1) } }));
        // 20 bits in a 3-byte block; 1440 bytes are 480 frames.
        write ("twenty-in-twenty-four.wav", riff ({ { "fmt ", formatChunk (1, 1, 48000, 3, 20) }, { "data", bytes (1440, 2) } }));
        // Stereo, 6-byte blocks, with both the bits field and the valid bits at 20; 2880 bytes are
        // 480 frames.
        write ("extensible-twenty.wav", riff ({ { "fmt ", formatChunk (1, 2, 48000, 6, 20, 20) }, { "data", bytes (2880, 3) } }));
        // Format code 3 with 16 bits.
        write ("half-float.wav", riff ({ { "fmt ", formatChunk (3, 1, 48000, 2, 16) }, { "data", bytes (960, 4) } }));
        // The same chunks as a valid file, but in the wrong order.
        write ("data-first.wav", riff ({ { "data", bytes (960, 5) }, { "fmt ", formatChunk (1, 1, 48000, 2, 16) } }));
        // A data chunk of zero bytes, which the host must accept with a warning and still write
        // out.wav.
        write ("empty-data.wav", riff ({ { "fmt ", formatChunk (1, 1, 48000, 2, 16) }, { "data", {} } }));

        // State files.
        ASSERT_TRUE (path ("nested.json").replaceWithText (repeated ("[", 60000)));
        // A version with more digits than any 64-bit integer can hold.
        ASSERT_TRUE (path ("huge-number.json").replaceWithText (
            R"({ "format": "zbqx-host state", "version": 12345678901234567890123, "chunks": [] })"));
        ASSERT_TRUE (path ("huge-chunk-version.json").replaceWithText (
            R"({ "format": "zbqx-host state", "version": 1, "chunks": [ { "id": "elck", )"
            R"("version": -99999999999999999999999, "name": "", "data": "" } ] })"));
        // A one-byte file that truncate then extends with zeros past 64 MiB; the host must refuse
        // it by size.
        ASSERT_TRUE (path ("too-large.json").replaceWithText ("{"));
        ASSERT_EQ (::truncate (arg ("too-large.json").c_str(), 64 * 1024 * 1024 + 1), 0);
        // A processing instruction inside the document root, before the parameter.
        ASSERT_TRUE (path ("instruction.json").replaceWithText (stateWithFrameworkDocument (
            "<?xml version=\"1.0\"?><STATE><?stop here?><PARAM id=\"SCALE\" value=\"1\"/></STATE>")));
        // 100000 nested elements around an otherwise valid parameter.
        ASSERT_TRUE (path ("deep-chunk.json").replaceWithText (stateWithFrameworkDocument (
            "<STATE>" + repeated ("<a>", 100000) + repeated ("</a>", 100000) + "<PARAM id=\"SCALE\" value=\"1\"/></STATE>")));
        const std::string document = "<?xml version=\"1.0\"?>\n<tovrikPatch version=\"1.0\"><Properties presetVersion=\"1.0\" "
                                     "activePreset=\"3\"/><MISCELLANEOUS id=\"SCALE\" value=\"1.5\"/></tovrikPatch>";
        // Both truncated files share this document and the same 20-byte cut; only the controls
        // chunk differs.
        ASSERT_TRUE (path ("truncated-chunk.json").replaceWithText (stateWithFrameworkDocument (document, 20)));
        ASSERT_TRUE (path ("controls-and-truncated-chunk.json").replaceWithText (stateWithFrameworkDocument (document, 20, true)));
        // Well formed, within every bound, with another root than the effect's own.
        ASSERT_TRUE (path ("other-document.json").replaceWithText (stateWithFrameworkDocument (
            "<?xml version=\"1.0\"?>\n<tovrikSettings version=\"1.0\"><Properties presetVersion=\"1.0\" activePreset=\"3\"/>"
            "<MISCELLANEOUS id=\"SCALE\" value=\"1.5\"/></tovrikSettings>")));
        // \xe9 is a single byte, which is not valid UTF-8.
        ASSERT_TRUE (path ("latin1-chunk.json").replaceWithText (stateWithFrameworkDocument (
            "<tovrikPatch version=\"1.0\"><Properties/><Channel presetPath=\"caf\xe9.tbqxp\"/></tovrikPatch>")));
    }

    // Puts a mode back on the unreadable file before the whole folder is deleted.
    void TearDown() override
    {
        ::chmod (arg ("unreadable.wav").c_str(), 0600);
        folder.deleteRecursively();
    }

    // An ASSERT inside this helper only leaves the helper: the test is marked failed, but SetUp
    // goes on with the next file.
    void write (const std::string& name, const juce::MemoryBlock& data)
    {
        ASSERT_TRUE (path (name).replaceWithData (data.getData(), data.getSize()));
    }

    juce::File path (const std::string& name) const { return folder.getChildFile (name); }
    std::string arg (const std::string& name) const { return path (name).getFullPathName().toStdString(); }

    // "@x" becomes x inside the case folder, "@/x" becomes the absolute "/x" (so "@/proc/self/mem"
    // gives "/proc/self/mem"), and any other word is passed as is, to be resolved by the host
    // against its working folder.
    std::string expand (const std::string& a) const
    {
        if (a.rfind ("@", 0) != 0)
            return a;

        return a.size() > 1 && a[1] == '/' ? a.substr (1) : arg (a.substr (1));
    }

    // out.wav is left out because whether it exists is checked by outputWritten; every other entry
    // must stay as it was.
    std::map<std::string, std::string> snapshotWithoutOutput() const
    {
        auto entries = snapshot (folder);
        entries.erase ("out.wav");
        return entries;
    }

    juce::File folder;
    bool devicesMade = false;
};
}

TEST_P (HostileFiles, OneLineKnownStatusNothingClobbered)
{
    // Each instance runs against a fresh fixture folder, so its special files and state files are
    // in their initial state.
    const auto& c = GetParam();

    if (std::string (c.name) == "UnreadableInput" && ::geteuid() == 0)
        GTEST_SKIP() << "root reads a file whatever its mode";

    // The plug-in argument is expanded like the others, so a case can name the fifo or the device
    // as the plug-in.
    std::vector<std::string> args { c.command, c.plugin != nullptr ? expand (c.plugin) : e2e::pluginPath() };

    for (const auto& a : c.args)
        args.push_back (expand (a));

    // The check runs after expansion, so it catches "@null" whether it stands as the plug-in or as
    // any option's value.
    for (const auto& a : args)
        if (a == arg ("null") && ! devicesMade)
            GTEST_SKIP() << "this machine does not let the test make a device node";

    const auto before = snapshotWithoutOutput();
    // runHostIn sets the working folder to the case folder, so relative names such as
    // "new-folder/" or "in-link.wav" resolve inside it.
    const auto result = e2e::runHostIn (folder, bounded, args, std::string (c.command) == "gui");

    EXPECT_EQ (result.exitCode, c.exitCode) << result.err;
    // Exactly one newline in stderr, which together with the prefix check below means one line in
    // all.
    EXPECT_EQ (std::count (result.err.begin(), result.err.end(), '\n'), 1) << result.err;
    // rfind with a start position of 0 matches only at offset 0, which makes this a starts-with
    // test.
    EXPECT_EQ (result.err.rfind (c.stderrStart, 0), 0u) << result.err;
    EXPECT_EQ (path ("out.wav").existsAsFile(), c.outputWritten);

    // Nothing else appeared, changed or went: no temporary file either.
    EXPECT_EQ (differences (before, snapshotWithoutOutput()), std::vector<std::string>());
}

// The exit statuses follow one rule: 2 for a command line that is wrong in itself (rate option out
// of range, --out equal to --state-out, --state-out naming the input, unknown parameter), 1 for a
// file that cannot be read, used or written, and 0 with a warning for input that is read only in
// part.
INSTANTIATE_TEST_SUITE_P (
    Cases, HostileFiles,
    ::testing::Values (
        HostileCase { "UnreadableInput", { "--in", "@unreadable.wav", "--out", "@out.wav" }, 1, "zbqx-host: error: ", false },
        // Reading the process's memory at offset 0 fails with EIO: the system's reason is given.
        HostileCase { "RegularFileThatFailsToRead", { "--in", "@/proc/self/mem", "--out", "@out.wav" }, 1,
                      "zbqx-host: error: cannot read input file /proc/self/mem: Input/output error", false },
        HostileCase { "FifoInput", { "--in", "@fifo", "--out", "@out.wav" }, 1, "zbqx-host: error: input file is not a regular file", false },
        HostileCase { "DeviceInput", { "--in", "@null", "--out", "@out.wav" }, 1, "zbqx-host: error: input file is not a regular file", false },
        HostileCase { "DirectoryInput", { "--in", "@a-folder", "--out", "@out.wav" }, 1, "zbqx-host: error: input file is not a regular file", false },
        HostileCase { "DataBeyondTheFile", { "--in", "@beyond.wav", "--out", "@out.wav" }, 0, "zbqx-host: warning: ", true },
        HostileCase { "TruncatedData", { "--in", "@truncated.wav", "--out", "@out.wav" }, 0, "zbqx-host: warning: ", true },
        HostileCase { "FileRateOutOfRange", { "--in", "@slow.wav", "--out", "@out.wav" }, 1,
                      "zbqx-host: error: the sample rate must be from 1000 to 768000 Hz", false },
        HostileCase { "RateOptionOutOfRange", { "--in", "@in.wav", "--out", "@out.wav", "--rate", "500" }, 2,
                      "zbqx-host: error: the sample rate must be from 1000 to 768000 Hz", false },
        HostileCase { "TwelveBitsInSixteen", { "--in", "@twelve-in-sixteen.wav", "--out", "@out.wav" }, 1,
                      "zbqx-host: error: unsupported sample format: 12-bit PCM", false },
        HostileCase { "TwentyBitsInTwentyFour", { "--in", "@twenty-in-twenty-four.wav", "--out", "@out.wav" }, 1,
                      "zbqx-host: error: unsupported sample format: 20-bit PCM", false },
        HostileCase { "ExtensibleTwentyBitsInTwentyFour", { "--in", "@extensible-twenty.wav", "--out", "@out.wav" }, 1,
                      "zbqx-host: error: unsupported sample format: 20-bit PCM", false },
        HostileCase { "SixteenBitFloat", { "--in", "@half-float.wav", "--out", "@out.wav" }, 1,
                      "zbqx-host: error: unsupported sample format: 16-bit float", false },
        HostileCase { "DataBeforeFormat", { "--in", "@data-first.wav", "--out", "@out.wav" }, 1,
                      "zbqx-host: error: no format chunk precedes the data chunk", false },
        HostileCase { "EmptyDataChunk", { "--in", "@empty-data.wav", "--out", "@out.wav" }, 0,
                      "zbqx-host: warning: the data chunk of", true },
        HostileCase { "StateInFifo", { "--in", "@in.wav", "--out", "@out.wav", "--state-in", "@fifo" }, 1,
                      "zbqx-host: error: state file is not a regular file", false },
        HostileCase { "StateInDevice", { "--in", "@in.wav", "--out", "@out.wav", "--state-in", "@null" }, 1,
                      "zbqx-host: error: state file is not a regular file", false },
        HostileCase { "StateInDirectory", { "--in", "@in.wav", "--out", "@out.wav", "--state-in", "@a-folder" }, 1,
                      "zbqx-host: error: state file is not a regular file", false },
        HostileCase { "StateInTooLarge", { "--in", "@in.wav", "--out", "@out.wav", "--state-in", "@too-large.json" }, 1,
                      "zbqx-host: error: state file is too large", false },
        HostileCase { "StateInNestedDeeply", { "--in", "@in.wav", "--out", "@out.wav", "--state-in", "@nested.json" }, 1,
                      "zbqx-host: error: bad state file", false },
        HostileCase { "StateInHugeNumber", { "--in", "@in.wav", "--out", "@out.wav", "--state-in", "@huge-number.json" }, 1,
                      "zbqx-host: error: bad state file", false },
        HostileCase { "StateInHugeChunkVersion", { "--in", "@in.wav", "--out", "@out.wav", "--state-in", "@huge-chunk-version.json" },
                      1, "zbqx-host: error: bad state file", false },
        // The framework would drop a chunk the effect cannot read, or a document not its own, and go
        // on at factory settings.
        HostileCase { "StateInFrameworkChunkOfAnotherDocument", { "--in", "@in.wav", "--out", "@out.wav", "--state-in", "@other-document.json" },
                      1, "zbqx-host: error: the effect did not take chunk 'juce' of the state", false },
        HostileCase { "GuiStateInFrameworkChunkOfAnotherDocument", { "--state-in", "@other-document.json", "--screenshot", "@shot.png" }, 1,
                      "zbqx-host: error: the effect did not take chunk 'juce' of the state", false, "gui" },
        HostileCase { "StateInTruncatedFrameworkChunk", { "--in", "@in.wav", "--out", "@out.wav", "--state-in", "@truncated-chunk.json" },
                      1, "zbqx-host: error: the effect did not take chunk 'juce' of the state", false },
        HostileCase { "StateInFrameworkChunkNotUtf8", { "--in", "@in.wav", "--out", "@out.wav", "--state-in", "@latin1-chunk.json" },
                      1, "zbqx-host: error: the effect did not take chunk 'juce' of the state", false },
        HostileCase { "StateInFrameworkChunkNestedBeyondTheBound", { "--in", "@in.wav", "--out", "@out.wav", "--state-in", "@deep-chunk.json" },
                      1, "zbqx-host: error: the effect did not take chunk 'juce' of the state", false },
        HostileCase { "StateInControlsAndTruncatedFrameworkChunk",
                      { "--in", "@in.wav", "--out", "@out.wav", "--state-in", "@controls-and-truncated-chunk.json", "--state-out", "@new.json" },
                      1, "zbqx-host: error: the effect did not take chunk 'juce' of the state", false },
        HostileCase { "GuiStateInFifo", { "--state-in", "@fifo" }, 1, "zbqx-host: error: state file is not a regular file", false, "gui" },
        HostileCase { "GuiStateInTruncatedFrameworkChunk", { "--state-in", "@truncated-chunk.json" }, 1,
                      "zbqx-host: error: the effect did not take chunk 'juce' of the state", false, "gui" },
        HostileCase { "GuiScaleOfChunkWithInstruction", { "--scale", "1.5", "--state-in", "@instruction.json" }, 1,
                      "zbqx-host: error: the effect did not take chunk 'juce' of the state", false, "gui" },
        HostileCase { "GuiScaleOfChunkNestedDeeply", { "--scale", "1.5", "--state-in", "@deep-chunk.json" }, 1,
                      "zbqx-host: error: the effect did not take chunk 'juce' of the state", false, "gui" },
        HostileCase { "OutIsADirectory", { "--in", "@in.wav", "--out", "@a-folder" }, 1, "zbqx-host: error: refusing", false },
        HostileCase { "OutIsADevice", { "--in", "@in.wav", "--out", "@null" }, 1, "zbqx-host: error: refusing", false },
        HostileCase { "OutIsAFifo", { "--in", "@in.wav", "--out", "@fifo" }, 1, "zbqx-host: error: refusing", false },
        HostileCase { "OutEndsInSlash", { "--in", "@in.wav", "--out", "new-folder/" }, 1, "zbqx-host: error: refusing", false },
        HostileCase { "OutEndsInSlashAfterAFile", { "--in", "@in.wav", "--out", "old.wav/" }, 1, "zbqx-host: error: refusing", false },
        HostileCase { "StateOutIsADirectory", { "--in", "@in.wav", "--out", "@old.wav", "--state-out", "@a-folder" }, 1,
                      "zbqx-host: error: refusing", false },
        HostileCase { "StateOutIsADevice", { "--in", "@in.wav", "--out", "@old.wav", "--state-out", "@null" }, 1,
                      "zbqx-host: error: refusing", false },
        HostileCase { "StateOutIsAFifo", { "--in", "@in.wav", "--out", "@old.wav", "--state-out", "@fifo" }, 1,
                      "zbqx-host: error: refusing", false },
        HostileCase { "StateOutEndsInSlash", { "--in", "@in.wav", "--out", "@out.wav", "--state-out", "state/" }, 1,
                      "zbqx-host: error: refusing", false },
        HostileCase { "StateOutEndsInSlashAfterAFile", { "--in", "@in.wav", "--out", "@out.wav", "--state-out", "old.json/" }, 1,
                      "zbqx-host: error: refusing", false },
        HostileCase { "OutEqualsStateOut", { "--in", "@in.wav", "--out", "@old.wav", "--state-out", "@old.wav" }, 2,
                      "zbqx-host: error: --out and --state-out", false },
        HostileCase { "StateOutIsTheInput", { "--in", "@in.wav", "--out", "@out.wav", "--state-out", "@in.wav" }, 2,
                      "zbqx-host: error: --state-out names the input file", false },
        HostileCase { "StateOutIsTheInputByAnotherName", { "--in", "@in.wav", "--out", "@out.wav", "--state-out", "./a-folder/../in.wav" },
                      2, "zbqx-host: error: --state-out names the input file", false },
        HostileCase { "StateOutIsALinkToTheInput", { "--in", "@in.wav", "--out", "@out.wav", "--state-out", "in-link.wav" }, 2,
                      "zbqx-host: error: --state-out names the input file", false },
        HostileCase { "StateOutUnwritable", { "--in", "@in.wav", "--out", "@old.wav", "--state-out", "@no-folder/s.json" }, 1,
                      "zbqx-host: error: cannot write", false },
        HostileCase { "OutUnwritable", { "--in", "@in.wav", "--out", "@no-folder/o.wav", "--state-out", "@old.json" }, 1,
                      "zbqx-host: error: cannot write", false },
        HostileCase { "ScreenshotIsADirectory", { "--screenshot", "@a-folder" }, 1, "zbqx-host: error: refusing", false, "gui" },
        HostileCase { "ScreenshotIsADevice", { "--screenshot", "@null" }, 1, "zbqx-host: error: refusing", false, "gui" },
        HostileCase { "ScreenshotIsAFifo", { "--screenshot", "@fifo" }, 1, "zbqx-host: error: refusing", false, "gui" },
        HostileCase { "ScreenshotEndsInSlash", { "--screenshot", "shots/" }, 1, "zbqx-host: error: refusing", false, "gui" },
        HostileCase { "ScreenshotEndsInSlashAfterAFile", { "--screenshot", "old.wav/" }, 1, "zbqx-host: error: refusing", false, "gui" },
        HostileCase { "PluginIsAFifo", {}, 1, "zbqx-host: error: plug-in is not a regular file", false, "describe", "@fifo" },
        HostileCase { "PluginIsADevice", {}, 1, "zbqx-host: error: plug-in is not a regular file", false, "describe", "@null" },
        HostileCase { "PluginIsADirectory", {}, 1, "zbqx-host: error: plug-in is not a regular file", false, "describe", "@a-folder" },
        HostileCase { "RenderPluginIsAFifo", { "--in", "@in.wav", "--out", "@out.wav" }, 1,
                      "zbqx-host: error: plug-in is not a regular file", false, "render", "@fifo" },
        HostileCase { "PluginBareNameIsNotSearchedFor", {}, 1, "zbqx-host: error: plug-in not found: libc.so.6", false, "describe",
                      "libc.so.6" },
        HostileCase { "UnknownParameterIsAUsageError", { "--in", "@in.wav", "--out", "@old.wav", "--set", "ZBQX_9=1" }, 2,
                      "zbqx-host: error: unknown parameter", false }),
    [] (const ::testing::TestParamInfo<HostileCase>& info) { return std::string (info.param.name); });

TEST_F (HostileFiles, ReadsOnlyWhatTheFileHoldsAndSaysSo)
{
    // runHost is given absolute paths, so its working folder does not matter here.
    const auto result = e2e::runHost ({ "render", e2e::pluginPath(), "--in", arg ("truncated.wav"), "--out", arg ("out.wav") });
    ASSERT_EQ (result.exitCode, 0) << result.err;
    // 3000 and 4800 are the frames truncated.wav holds and claims.
    EXPECT_NE (result.err.find ("read 3000 of 4800 frames"), std::string::npos) << result.err;

    juce::AudioBuffer<float> out;
    double rate = 0.0;
    juce::String error, warning;
    ASSERT_TRUE (WavFile::read (path ("out.wav"), out, rate, error, warning)) << error;
    // The output has as many frames as the input actually held, not as many as it claimed.
    EXPECT_EQ (out.getNumSamples(), 3000);
}

TEST_F (HostileFiles, ExtensibleSamplesAreReadFromTheirContainer)
{
    // 20 valid bits sit at the top of each 24-bit container; the reader takes the container.
    juce::MemoryOutputStream data;
    // Every value has its low four bits zero, as 20 valid bits in a 24-bit container would, and
    // they span the container's range from 0x7ffff0 to -0x800000.
    const int values[] = { 0x7ffff0, -0x800000, 0x123450, -0x000010, 0 };

    for (const int v : values)
    {
        // Three little-endian bytes each; -0x800000 becomes 00 00 80.
        data.writeByte ((char) (v & 0xff));
        data.writeByte ((char) ((v >> 8) & 0xff));
        data.writeByte ((char) ((v >> 16) & 0xff));
    }

    // Unlike extensible-twenty.wav, the bits field here is 24 with 20 valid bits, and this file
    // must be read.
    write ("extensible-24.wav", riff ({ { "fmt ", formatChunk (1, 1, 44100, 3, 24, 20) }, { "data", data.getMemoryBlock() } }));

    juce::AudioBuffer<float> samples;
    double rate = 0.0;
    juce::String error, warning;
    ASSERT_TRUE (WavFile::read (path ("extensible-24.wav"), samples, rate, error, warning)) << error;
    EXPECT_EQ (warning, "");
    EXPECT_EQ (rate, 44100.0);
    ASSERT_EQ (samples.getNumSamples(), 5);

    for (int i = 0; i < 5; ++i)
        EXPECT_FLOAT_EQ (samples.getSample (0, i), (float) values[i] / 8388608.0f) << i;

    const auto result = e2e::runHost ({ "render", e2e::pluginPath(), "--in", arg ("extensible-24.wav"), "--out", arg ("out.wav") });
    EXPECT_EQ (result.exitCode, 0) << result.err;
    // The host must render it without even a warning.
    EXPECT_EQ (result.err, "");
}

// A chunk other than the samples whose length runs past the end of the file is never handed to
// the WAV parser: after the samples every sample is still read, before them there are none.
TEST_F (HostileFiles, AChunkRunningPastTheEndIsLeftOut)
{
    // The header and format of plain.wav take 36 bytes and the data chunk follows, so the file can
    // be split there.
    const auto plain = wavWithClaim (48000, 240, 240);
    ASSERT_TRUE (path ("plain.wav").replaceWithData (plain.getData(), plain.getSize()));
    juce::AudioBuffer<float> expected;
    double rate = 0.0;
    juce::String error, warning;
    // The reference samples that the sampler file must reproduce bit for bit.
    ASSERT_TRUE (WavFile::read (path ("plain.wav"), expected, rate, error, warning)) << error;

    // A sampler chunk that claims almost 2 GB in a file of a few hundred bytes.
    juce::MemoryOutputStream sampler;
    sampler.write ("smpl", 4);
    // The size field claims 0x7ffffff0 bytes though only the nine fields below follow.
    sampler.writeInt (0x7ffffff0);
    for (int field : { 0, 0, 20833, 60, 0, 0, 0, 0, 0 })
        sampler.writeInt (field);

    // 12 bytes of RIFF header plus the 24-byte fmt chunk; after this offset comes plain.wav's data
    // chunk.
    constexpr size_t headerAndFormat = 36;
    const auto* bytes = static_cast<const char*> (plain.getData());

    for (const bool samplesFirst : { true, false })
    {
        SCOPED_TRACE (samplesFirst ? "after the samples" : "before the samples");
        juce::MemoryOutputStream file;
        // The smpl chunk goes either after the data chunk or between fmt and data, where it claims
        // to cover the samples.
        file.write (bytes, headerAndFormat);

        if (samplesFirst)
            file.write (bytes + headerAndFormat, plain.getSize() - headerAndFormat);

        file.write (sampler.getData(), sampler.getDataSize());

        if (! samplesFirst)
            file.write (bytes + headerAndFormat, plain.getSize() - headerAndFormat);

        juce::MemoryBlock block (file.getData(), file.getDataSize());
        // The RIFF size must be rewritten because the file is longer than plain.wav; it is the
        // whole length less the 8-byte RIFF header, stored little-endian at offset 4.
        const auto riffSize = juce::ByteOrder::swapIfBigEndian ((uint32_t) block.getSize() - 8);
        block.copyFrom (&riffSize, 4, 4);
        ASSERT_TRUE (path ("sampler.wav").replaceWithData (block.getData(), block.getSize()));

        juce::AudioBuffer<float> read;
        error = {};
        warning = {};

        // With the claim before the samples, the data chunk lies inside what smpl claims, so the
        // reader must refuse the file rather than find no samples.
        if (! samplesFirst)
        {
            EXPECT_FALSE (WavFile::read (path ("sampler.wav"), read, rate, error, warning));
            EXPECT_TRUE (error.startsWith ("not a readable WAV file")) << error;
            continue;
        }

        ASSERT_TRUE (WavFile::read (path ("sampler.wav"), read, rate, error, warning)) << error;
        EXPECT_TRUE (warning.isEmpty()) << warning;
        EXPECT_EQ (rate, 48000.0);
        ASSERT_EQ (read.getNumChannels(), 1);
        ASSERT_EQ (read.getNumSamples(), 240);

        for (int i = 0; i < 240; ++i)
            ASSERT_EQ (read.getSample (0, i), expected.getSample (0, i)) << i;
    }
}

// An RF64 file keeps its data size in the ds64 chunk as 64 bits; one from 2^63 up is refused
// before anything is allocated for it.
TEST_F (HostileFiles, RF64DataSizeBeyondSignedRangeIsRefused)
{
    juce::MemoryOutputStream out;
    out.write ("RF64", 4);
    // A RIFF size of 0xffffffff, so the real sizes are taken from ds64.
    out.writeInt (-1);
    out.write ("WAVEds64", 8);
    // 28 bytes: 64-bit RIFF size, data size and sample count, and a 32-bit table length of 0.
    out.writeInt (28);
    out.writeInt64 (0x1000);
    // A data size of 2^63 + 2, which is negative as a signed 64-bit value.
    out.writeInt64 ((juce::int64) 0x8000000000000002ull);
    out.writeInt64 (0);
    out.writeInt (0);
    out.write ("fmt ", 4);
    out.writeInt (16);
    out.writeShort (1);
    out.writeShort (1);
    // 22050 Hz, 16-bit mono: byte rate 44100, block align 2.
    out.writeInt (22050);
    out.writeInt (44100);
    out.writeShort (2);
    out.writeShort (16);
    out.write ("data", 4);
    // The data chunk's 32-bit size is 0xffffffff as well, deferring to ds64.
    out.writeInt (-1);

    // Only 16 bytes of samples follow the enormous claim.
    for (int i = 0; i < 8; ++i)
        out.writeShort ((short) (1000 * i));

    ASSERT_TRUE (path ("huge.wav").replaceWithData (out.getData(), out.getDataSize()));

    juce::AudioBuffer<float> read;
    double rate = 0.0;
    juce::String error, warning;
    EXPECT_FALSE (WavFile::read (path ("huge.wav"), read, rate, error, warning));
    EXPECT_TRUE (error.startsWith ("unsupported WAV file")) << error;
    // The refusal leaves the buffer empty, not partly filled.
    EXPECT_EQ (read.getNumSamples(), 0);
}

TEST_F (HostileFiles, NamesUpToTheFileSystemLimitWork)
{
    // 251 + 4 = 255 bytes, as is 250 + 5 for the state name: the usual limit for one file-name
    // component. The outputs therefore cannot be made under any name longer than the one asked
    // for.
    const std::string longName = std::string (251, 'n') + ".wav";
    const std::string longState = std::string (250, 's') + ".json";
    const auto result = e2e::runHost ({ "render", e2e::pluginPath(), "--in", arg ("in.wav"), "--out", arg (longName),
                                        "--state-out", arg (longState) });
    ASSERT_EQ (result.exitCode, 0) << result.err;
    EXPECT_TRUE (path (longName).existsAsFile());
    EXPECT_TRUE (path (longState).existsAsFile());
}

TEST_F (HostileFiles, ScreenshotNamesUpToTheFileSystemLimitWork)
{
    const std::string longName = std::string (251, 'p') + ".png";
    // A bare name, resolved against the case folder, which is the working folder.
    const auto result = e2e::runHostIn (folder, bounded, { "gui", e2e::pluginPath(), "--screenshot", longName }, true);
    ASSERT_EQ (result.exitCode, 0) << result.err;
    // Loading the file as an image proves a whole picture was written.
    const auto image = juce::ImageFileFormat::loadFrom (path (longName));
    EXPECT_GT (image.getWidth(), 0);
}

TEST_F (HostileFiles, ABareNameIsTheFileInTheWorkingFolder)
{
    // The copy is found by its bare name in the working folder, while
    // PluginBareNameIsNotSearchedFor shows that a name not in that folder is not looked up
    // anywhere else.
    ASSERT_TRUE (juce::File (e2e::pluginPath()).copyFileTo (path ("copy.aaxdll")));
    const auto result = e2e::runHostIn (folder, bounded, { "describe", "copy.aaxdll" });
    ASSERT_EQ (result.exitCode, 0) << result.err;
    // describe prints a JSON object on stdout.
    EXPECT_TRUE (juce::JSON::parse (result.out).isObject()) << result.out;
}

// Writes that fail part way (a full disk, a file size limit) are errors, and neither output
// takes its place.
TEST_F (HostileFiles, FailedWritesLeaveNothing)
{
    // One run per entry, each with its own write limit and whether it needs a display.
    const struct
    {
        const char* name;
        int blocks;
        std::vector<std::string> args;
        bool onDisplay;
    } cases[] = {
        // The limit falls inside the last stretch of the file.
        { "OutputCutShort", 72, { "render", e2e::pluginPath(), "--in", arg ("in.wav"), "--out", arg ("old.wav") }, false },
        { "StateFitsOutputDoesNot", 72,
          { "render", e2e::pluginPath(), "--in", arg ("in.wav"), "--out", arg ("old.wav"), "--state-out", arg ("old.json") }, false },
        { "Screenshot", 8, { "gui", e2e::pluginPath(), "--screenshot", arg ("old.wav") }, true },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        // A full snapshot, out.wav included: old.wav and old.json are the existing outputs, and
        // their old contents must survive.
        const auto before = snapshot (folder);
        // timeout runs the limiting shell, which execs the host with the limit in place.
        const auto result = e2e::runHostIn (folder, bounded + " " + withWriteLimit (c.blocks), c.args, c.onDisplay);

        EXPECT_EQ (result.exitCode, 1) << result.err;
        EXPECT_EQ (std::count (result.err.begin(), result.err.end(), '\n'), 1) << result.err;
        EXPECT_EQ (result.err.rfind ("zbqx-host: error: cannot write", 0), 0u) << result.err;
        EXPECT_EQ (differences (before, snapshot (folder)), std::vector<std::string>());
    }
}

// SIGINT or SIGTERM while the outputs are being written removes the temporary files, and the
// process still ends by that signal.
TEST_F (HostileFiles, InterruptedRenderLeavesNoTemporaryFiles)
{
    // Looks only directly in the folder for hidden files named .zbqx-*; the child's own stdout and
    // stderr files do not match.
    const auto temporaries = [this] { return folder.findChildFiles (juce::File::findFiles, false, ".zbqx-*"); };

    for (const int signal : { SIGINT, SIGTERM })
    {
        SCOPED_TRACE (signal);
        bool interrupted = false;

        // The signal must come while the files are written: a longer input gives more time.
        for (int minutes = 2; minutes <= 32 && ! interrupted; minutes *= 4)
        {
            const auto frames = (uint32_t) (minutes * 60 * 48000);
            write ("long.wav", wavWithClaim (48000, frames, frames));

            const std::vector<std::string> args { e2e::hostPath(), "render", e2e::pluginPath(), "--in", arg ("long.wav"),
                                                  "--out", arg ("out.wav"), "--block", "8192", "--state-out", arg ("out.json") };
            std::vector<char*> argv;

            for (const auto& a : args)
                argv.push_back (const_cast<char*> (a.c_str()));

            argv.push_back (nullptr);

            // Its own output streams in the folder, and the signals at their defaults.
            posix_spawn_file_actions_t files;
            posix_spawn_file_actions_init (&files);
            posix_spawn_file_actions_addopen (&files, 1, arg ("child-out.txt").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
            posix_spawn_file_actions_addopen (&files, 2, arg ("child-err.txt").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
            posix_spawnattr_t attributes;
            posix_spawnattr_init (&attributes);
            sigset_t defaults, none;
            sigemptyset (&defaults);
            sigaddset (&defaults, SIGINT);
            sigaddset (&defaults, SIGTERM);
            sigemptyset (&none);
            // A disposition that is ignored survives exec, so SIGINT and SIGTERM are reset to
            // their defaults and the mask is cleared; otherwise a runner that ignores or blocks
            // them would keep the child from seeing the signal.
            posix_spawnattr_setsigdefault (&attributes, &defaults);
            posix_spawnattr_setsigmask (&attributes, &none);
            posix_spawnattr_setflags (&attributes, POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSIGMASK);

            pid_t child = -1;
            // The host is started directly, without timeout or a shell, so the signal reaches the
            // host itself.
            const int spawned = posix_spawn (&child, argv[0], &files, &attributes, argv.data(), environ);
            posix_spawn_file_actions_destroy (&files);
            posix_spawnattr_destroy (&attributes);
            ASSERT_EQ (spawned, 0);

            const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds (180);
            int status = 0;
            bool ended = false, sent = false;

            while (! ended)
            {
                // The signal is sent once, only when both temporaries exist, the audio file and
                // the state file, so it lands while both outputs are being written.
                if (! sent && temporaries().size() == 2)
                    sent = ::kill (child, signal) == 0;

                // WNOHANG lets the loop keep watching the folder while the child runs.
                ended = ::waitpid (child, &status, WNOHANG) == child;

                // After 180 s the child is killed and reaped so no process is left behind; FAIL
                // then ends the test.
                if (! ended && std::chrono::steady_clock::now() > deadline)
                {
                    ::kill (child, SIGKILL);
                    ::waitpid (child, &status, 0);
                    FAIL() << "the render did not end in time";
                }

                if (! ended)
                    std::this_thread::sleep_for (std::chrono::microseconds (200));
            }

            // A run that was signalled yet exited with status 0 had already finished. A run where
            // both temporaries were never seen is not retried and fails on the checks below.
            if (sent && WIFEXITED (status) && WEXITSTATUS (status) == 0)
            {
                // It finished before the signal came: try again with a longer input.
                path ("out.wav").deleteFile();
                path ("out.json").deleteFile();
                continue;
            }

            interrupted = true;
            EXPECT_TRUE (sent);
            // The host must end by the same signal, not by exiting, after it has removed its
            // temporaries.
            EXPECT_TRUE (WIFSIGNALED (status) && WTERMSIG (status) == signal) << status << " "
                                                                               << path ("child-err.txt").loadFileAsString();
            EXPECT_TRUE (temporaries().isEmpty());
            EXPECT_FALSE (path ("out.wav").exists());
            EXPECT_FALSE (path ("out.json").exists());
        }

        EXPECT_TRUE (interrupted) << "every render finished before the signal came";
    }
}

TEST_F (HostileFiles, SoxReadsTheOutputWithoutWarnings)
{
    // command -v exits with 0 only when sox is on the PATH.
    if (e2e::runCommand ("command -v sox", {}).exitCode != 0)
        GTEST_SKIP() << "sox is not installed";

    ASSERT_EQ (e2e::runHost ({ "render", e2e::pluginPath(), "--in", arg ("in.wav"), "--out", arg ("out.wav") }).exitCode, 0);
    const auto log = path ("sox.txt");
    // sox's stat prints to stderr, so stderr goes to the log; the paths are single-quoted for the
    // shell.
    const auto command = "sox '" + arg ("out.wav") + "' -n stat 2>'" + log.getFullPathName().toStdString() + "'";
    ASSERT_EQ (std::system (command.c_str()), 0);
    const auto text = log.loadFileAsString();
    EXPECT_FALSE (text.containsIgnoreCase ("warn")) << text;
    // 9600 samples are 4800 frames of two channels: the whole of in.wav came through.
    EXPECT_TRUE (text.fromFirstOccurrenceOf ("Samples read:", false, false).trimStart().startsWith ("9600")) << text;
}

TEST (HostCommandUsage, HelpAndNoArguments)
{
    // Asked for, the usage goes to stdout with status 0.
    const auto help = e2e::runHost ({ "--help" });
    EXPECT_EQ (help.exitCode, 0);
    EXPECT_EQ (help.out.rfind ("usage: zbqx-host", 0), 0u) << help.out;
    EXPECT_EQ (help.err, "");

    // With no arguments, it goes to stderr with status 2.
    const auto none = e2e::runHost ({});
    EXPECT_EQ (none.exitCode, 2);
    EXPECT_EQ (none.err.rfind ("usage: zbqx-host", 0), 0u) << none.err;
}

// Wherever the help option stands after the command, as the README shows it
// ("render PLUGIN --help"), but not as another option's value.
TEST (HostCommandUsage, EachCommandShowsItsOwnUsage)
{
    const std::string plugin = e2e::pluginPath();

    for (const std::string command : { "describe", "render", "gui" })
    {
        // The help option as the only argument after the command, after the plug-in in both
        // spellings, and after an option that has its value.
        const std::vector<std::vector<std::string>> asks { { command, "--help" },
                                                           { command, plugin, "--help" },
                                                           { command, plugin, "-h" },
                                                           { command, plugin, "--set", "ZBQX_000010=0.5", "--help" } };

        for (const auto& args : asks)
        {
            std::string line;

            // The plug-in path is shown as PLUGIN, so the trace is the same on every machine.
            for (const auto& arg : args)
                line += (line.empty() ? "" : " ") + (arg == plugin ? std::string ("PLUGIN") : arg);

            SCOPED_TRACE (line);
            const auto help = e2e::runHost (args);
            EXPECT_EQ (help.exitCode, 0) << help.err;
            EXPECT_EQ (help.out.rfind ("usage: zbqx-host " + command + " PLUGIN", 0), 0u) << help.out;
            // Each command shows only its own usage: describe's text must not name render, and the
            // others' must not name describe.
            EXPECT_EQ (help.out.find (command == "describe" ? "render" : "describe"), std::string::npos) << help.out;
            EXPECT_EQ (help.err, "");
        }
    }

    // A value that looks like the option is the value: here the name of an input file.
    const auto value = e2e::runHost ({ "render", plugin, "--in", "--help", "--out", "x.wav" });
    EXPECT_EQ (value.exitCode, 1);
    EXPECT_EQ (value.out, "");
    EXPECT_NE (value.err.find ("--help"), std::string::npos) << value.err;
}
