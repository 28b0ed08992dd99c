#include "PluginLibrary.h"

#include "FileReading.h"

#include <dlfcn.h>
#include <elf.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <limits>

namespace
{
// Only a file in this machine's byte order is one the loader would map.
#if __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__
constexpr unsigned char nativeData = ELFDATA2LSB;
#else
constexpr unsigned char nativeData = ELFDATA2MSB;
#endif

template <typename Fn>
bool resolve (void* handle, const char* name, Fn& fn, std::string& error)
{
    fn = reinterpret_cast<Fn> (dlsym (handle, name));

    if (fn == nullptr)
        error = std::string ("the plug-in does not export ") + name;

    return fn != nullptr;
}

// How long an ELF64 file of this machine's byte order must be for what its headers describe:
// the headers, every loadable segment's bytes and the section header table. 0 for another
// kind of file, which the loader refuses by itself.
std::uint64_t describedSize (int fd)
{
    Elf64_Ehdr header {};
    const auto got = ::pread (fd, &header, sizeof (header), 0);

    if (got < (ssize_t) EI_NIDENT || std::memcmp (header.e_ident, ELFMAG, SELFMAG) != 0
        || header.e_ident[EI_CLASS] != ELFCLASS64 || header.e_ident[EI_DATA] != nativeData)
        return 0;

    if (got < (ssize_t) sizeof (header))
        return sizeof (header);

    // A sum that wraps round stands for a file longer than any.
    std::uint64_t end = sizeof (header);
    const auto extend = [&end] (std::uint64_t offset, std::uint64_t bytes)
    {
        std::uint64_t sum = 0;
        end = std::max (end, __builtin_add_overflow (offset, bytes, &sum) ? std::numeric_limits<std::uint64_t>::max() : sum);
    };

    extend (header.e_phoff, (std::uint64_t) header.e_phnum * header.e_phentsize);
    extend (header.e_shoff, (std::uint64_t) header.e_shnum * header.e_shentsize);

    if (header.e_phentsize == sizeof (Elf64_Phdr))
        for (unsigned i = 0; i < header.e_phnum; ++i)
        {
            Elf64_Phdr segment {};

            if (::pread (fd, &segment, sizeof (segment), (off_t) (header.e_phoff + i * sizeof (segment)))
                != (ssize_t) sizeof (segment))
                break;

            if (segment.p_type == PT_LOAD)
                extend (segment.p_offset, segment.p_filesz);
        }

    return end;
}
}

PluginLibrary::~PluginLibrary()
{
    unload();
}

bool PluginLibrary::load (const std::string& path, std::string& error)
{
    unload();
    int fd = -1;
    std::uint64_t size = 0;

    if (const auto opened = FileReading::openRegular (path, fd, size); opened != FileReading::Result::ok)
    {
        error = FileReading::failure (opened, "plug-in", path);
        return false;
    }

    // The loader maps what the headers describe; past the end of a cut-off file, touching the
    // mapping ends the process with SIGBUS.
    const auto described = describedSize (fd);
    ::close (fd);

    if (described > size)
    {
        error = "cannot load plug-in " + path + ": the file is cut off (" + std::to_string (size) + " bytes, its headers describe "
              + std::to_string (described) + ")";
        return false;
    }

    // A name without a slash is the file in the working directory, never one the loader
    // finds on its search path.
    const auto file = path.find ('/') == std::string::npos ? "./" + path : path;

    // RTLD_LOCAL keeps the plug-in's symbols out of the host's namespace, as a host's loader does.
    handle = dlopen (file.c_str(), RTLD_NOW | RTLD_LOCAL);

    if (handle == nullptr)
    {
        const char* reason = dlerror();
        error = "cannot load plug-in " + path + ": " + (reason != nullptr ? reason : "unknown reason");
        return false;
    }

    loadedPath = file;

    if (resolve (handle, "ACFRegisterPlugin", registerPlugin, error)
        && resolve (handle, "ACFRegisterComponent", registerComponent, error)
        && resolve (handle, "ACFGetClassFactory", getClassFactory, error)
        && resolve (handle, "ACFCanUnloadNow", canUnloadNow, error)
        && resolve (handle, "ACFStartup", startup, error)
        && resolve (handle, "ACFShutdown", shutdown, error)
        && resolve (handle, "ACFGetSDKVersion", getSDKVersion, error))
        return true;

    unload();
    return false;
}

bool PluginLibrary::unload()
{
    if (handle == nullptr)
        return true;

    registerPlugin = nullptr;
    registerComponent = nullptr;
    getClassFactory = nullptr;
    canUnloadNow = nullptr;
    startup = nullptr;
    shutdown = nullptr;
    getSDKVersion = nullptr;

    dlclose (handle);
    handle = nullptr;

    // RTLD_NOLOAD only finds a library that is still mapped.
    void* stillThere = dlopen (loadedPath.c_str(), RTLD_NOW | RTLD_NOLOAD);

    if (stillThere != nullptr)
    {
        dlclose (stillThere);
        return false;
    }

    return true;
}
