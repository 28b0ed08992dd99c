#pragma once

#include <juce_core/juce_core.h>

#include <initializer_list>
#include <memory>
#include <string>

// A file that is replaced whole or not at all. It is written to a temporary file with a short
// name in the target's folder (so names near the file system's limit stay valid); every write,
// the flush to disk and the close are checked, and only then does the temporary file take the
// target's place. A failure removes the temporary file and leaves the old file as it was. The
// new file is a new inode: other hard links of the old file keep the old content.
class AtomicFile
{
public:
    // The target as named, relative to the working directory. A link is followed, a dangling
    // one included: the file it names is replaced or made, and the link stays.
    explicit AtomicFile (const std::string& target);
    ~AtomicFile();

    AtomicFile (const AtomicFile&) = delete;
    AtomicFile& operator= (const AtomicFile&) = delete;

    // The target made absolute, as the user named it.
    const std::string& path() const noexcept { return absoluteTarget; }

    // Refuses a name that ends in a slash, an existing folder, device or FIFO, which are never
    // replaced, and what create() refuses.
    bool check (std::string& error) const;

    // Creates the temporary file; stream() writes to it from then on. Refuses, before anything
    // is made, a file this user could not write (as a shell's redirection would find it), a
    // folder it cannot write, and another user's file that the folder's sticky bit keeps from
    // being replaced. A replaced file's owner, group and permissions go to the new file where
    // the system allows.
    bool create (std::string& error);
    juce::OutputStream& stream();

    // Flushes to disk and closes the temporary file; false with a reason when any write, the
    // flush or the close failed, and the temporary file is gone then.
    bool close (std::string& error);

    // Closes the temporary file if still open and puts it in the target's place.
    bool commit (std::string& error);

    // Puts every file in its target's place, or none: when one cannot take its place, or a
    // signal ends the process meanwhile (TemporaryFiles), those already replaced get their old
    // files back, and those that had none are removed.
    static bool commitAll (std::initializer_list<AtomicFile*> files, std::string& error);

    // create, write and commit in one.
    static bool replace (const std::string& target, const void* data, size_t numBytes, std::string& error);

    // Removes the temporary file, if any; the target is left alone.
    void discard();

private:
    class Stream;

    std::string given, absoluteTarget, destination, temp;
    std::unique_ptr<Stream> out;
    int slot = -1;

    // Drops the temporary file from the record, once it was put in place or undone.
    void forget();
};
