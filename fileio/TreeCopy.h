#pragma once

#include <cstdint>
#include <string>

// Copies the regular files of a folder tree that someone else put in place and may hold
// anything. Links are never followed, on either side, FIFOs, devices and sockets are never
// opened, and the copy is bounded in depth, file size, file count and total size, so it always
// ends soon.
namespace TreeCopy
{
struct Limits
{
    int maxDepth;                 // folders below the top one
    std::uint64_t maxFileBytes;   // a larger file is left out
    std::uint64_t maxTotalBytes;  // the bytes copied in all, counted as read
    int maxFiles;                 // files past this count are left out
};

struct Outcome
{
    bool complete = true; // nothing that was to be copied failed
    int filesCopied = 0;
};

// Copies every regular file under from into the same place under to, creating folders as
// needed; a file of the same name is replaced whole (AtomicFile). What the limits or the file
// types leave out is skipped, and so is a file that grows past them while it is read. A file
// that cannot be read, a folder that cannot be read or made, and a name under to that is a
// link or of another type than its source are failures: nothing is written for them, and what
// was copied until then stays. The top folder of to is taken as the caller names it.
Outcome copyRegularFiles (const std::string& from, const std::string& to, const Limits& limits);
} // namespace TreeCopy
