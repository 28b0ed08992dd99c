// Preloaded into a command under test: a rename whose target contains the text of
// ZBQX_FAIL_RENAME_TO fails with EIO, as on a disk that fails at that moment.
#include <dlfcn.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

extern "C" int rename (const char* from, const char* to)
{
    using Rename = int (*) (const char*, const char*);
    static const auto real = reinterpret_cast<Rename> (dlsym (RTLD_NEXT, "rename"));
    const char* text = std::getenv ("ZBQX_FAIL_RENAME_TO");

    if (text != nullptr && *text != 0 && std::strstr (to, text) != nullptr)
    {
        errno = EIO;
        return -1;
    }

    return real (from, to);
}
