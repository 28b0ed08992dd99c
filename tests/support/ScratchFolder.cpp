/*
 * Makes a uniquely named folder for one test under TMPDIR, or under /tmp when TMPDIR is unset or
 * empty, and removes it with its contents on destruction; small helpers read, write and list files
 * in it.
 */
#include "ScratchFolder.h"

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <vector>

ScratchFolder::ScratchFolder()
{
    const char* tmp = std::getenv ("TMPDIR");
    std::string pattern = std::string (tmp != nullptr && *tmp != 0 ? tmp : "/tmp") + "/zbqx-test-XXXXXX";
    // mkdtemp rewrites the trailing XXXXXX in place, so it needs a writable, null-terminated
    // buffer and not the string's own storage.
    std::vector<char> name (pattern.begin(), pattern.end());
    name.push_back (0);

    if (::mkdtemp (name.data()) == nullptr)
        throw std::runtime_error ("cannot make a scratch folder from " + pattern);

    folder = name.data();
}

ScratchFolder::~ScratchFolder()
{
    // The error_code overload keeps a failed removal from throwing out of the destructor.
    std::error_code ignored;
    std::filesystem::remove_all (folder, ignored);
}

std::string fileContents (const std::string& path)
{
    std::ifstream in (path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

void put (const std::string& path, const std::string& text)
{
    std::ofstream (path, std::ios::binary) << text;
}

std::vector<std::string> names (const std::string& folder)
{
    std::vector<std::string> result;

    for (const auto& entry : std::filesystem::directory_iterator (folder))
        result.push_back (entry.path().filename().string());

    std::sort (result.begin(), result.end());
    return result;
}
