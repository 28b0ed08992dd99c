#pragma once

#include <juce_core/juce_core.h>

#include <memory>
#include <string>

// A file the host writes: it goes to a short-named temporary file beside the target (names
// near the file system's limit stay valid) and takes the target's place only when every byte
// and the close succeeded. A failure or an interruption leaves nothing behind.
class OutputFile
{
public:
    // The target as the user named it, relative to the working directory.
    explicit OutputFile (const std::string& target);
    ~OutputFile();

    OutputFile (const OutputFile&) = delete;
    OutputFile& operator= (const OutputFile&) = delete;

    const std::string& path() const noexcept { return absolutePath; }

    // Refuses a name that ends in a slash, and an existing directory, device or FIFO, which
    // are never replaced.
    bool check (std::string& error) const;

    // Creates the temporary file; stream() writes to it from then on.
    bool create (std::string& error);
    juce::OutputStream& stream();

    // Flushes and closes the temporary file; false with a reason when any write or the close
    // failed, and the temporary file is gone then.
    bool close (std::string& error);

    // Closes the temporary file if still open and puts it in the target's place.
    bool commit (std::string& error);

    // From now on SIGINT and SIGTERM remove every temporary file before the process ends by
    // that signal.
    static void removeTemporariesOnSignal();

private:
    class Stream;

    void discard();

    std::string given, absolutePath, temp;
    std::unique_ptr<Stream> out;
    int slot = -1;
};
