#pragma once

#include <cstdint>
#include <string>

// Copies the regular files of a folder tree that someone else put in place and may hold
// anything. Links are never followed, FIFOs, devices and sockets are never opened, and the
// copy is bounded in depth, file size, file count and total size, so it always ends soon.
namespace TreeCopy
{
struct Limits
{
    int maxDepth;                 // folders below the top one
    std::uint64_t maxFileBytes;   // a larger file is left out
    std::uint64_t maxTotalBytes;  // files past this sum are left out
    int maxFiles;                 // files past this count are left out
};

// Copies every regular file under from into the same place under to, creating folders as
// needed; a file of the same name is replaced whole (AtomicFile). What the limits or the file
// types leave out is skipped. False when a file that was to be copied could not be, or a
// folder could not be read or made; what was copied until then stays.
bool copyRegularFiles (const std::string& from, const std::string& to, const Limits& limits);
} // namespace TreeCopy
