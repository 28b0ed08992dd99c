#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

// Reads of files that come from users and projects and may name anything: a FIFO or a device
// is never opened for reading, so it can neither block nor run without end.
namespace FileReading
{
// What a path names, after following links.
enum class Kind
{
    missing,
    regular,
    other // a folder, a FIFO, a device, a socket
};

Kind kindOf (const std::string& path);

// What opening or reading a whole file gave.
enum class Result
{
    ok,
    missing,    // no such name
    notRegular, // after following links
    tooLarge,
    failed      // any other reason the system gave, which failure() names
};

// Opens a regular file for reading. The type is checked before opening and again on the open
// descriptor, in case something else took the path's place in between. On ok, descriptor is
// open (blocking, close-on-exec) and size holds the file's size.
Result openRegular (const std::string& path, int& descriptor, std::uint64_t& size);

// One line on why a file could not be opened or read; what names it ("input file"). For
// failed, the line ends in the system's reason for this thread's last failed open or read.
std::string failure (Result result, const std::string& what, const std::string& path);

// Reads what is left of an open file, at most maxBytes (tooLarge beyond them).
Result readAll (int descriptor, size_t maxBytes, std::string& bytes);

// Reads a whole regular file that holds at most maxBytes.
Result readRegularFile (const std::string& path, size_t maxBytes, std::string& bytes);

// Whether two paths name one file: the same device and inode when both exist; otherwise the
// same name in the same resolved folder, so that two outputs not yet written are told apart.
bool sameFile (const std::string& a, const std::string& b);

// The file a path names as the system resolves it: an existing path through all its links,
// otherwise the last name in its folder's resolved path (unchanged when the folder is missing).
std::string resolve (const std::string& path);

// The last name of a path kept as it is (a link stays a link), in its folder resolved
// through links.
std::string resolveFolder (const std::string& path);

// The folder part of an absolute path.
std::string folderOf (const std::string& path);

// The path made absolute against the working directory, without resolving links.
std::string absolutePath (const std::string& path);
} // namespace FileReading
