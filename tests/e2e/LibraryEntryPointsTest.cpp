// The library as a host first meets it: its export table, its entry points, and unloading.

#include "AAX_IACFEffectGUI.h"
#include "AAX_UIDs.h"
#include "E2eSupport.h"

#include <gtest/gtest.h>

#include <dlfcn.h>
#include <elf.h>

#include <algorithm>
#include <cstring>
#include <fstream>
#include <iterator>
#include <set>

namespace
{
// The names of the defined, globally visible symbols in the library's dynamic symbol table,
// read straight from the ELF file.
std::set<std::string> dynamicExports (const std::string& path)
{
    std::ifstream file (path, std::ios::binary);
    // The whole file is read into memory; if it cannot be opened, bytes stays empty and the size
    // check returns an empty set.
    std::vector<char> bytes ((std::istreambuf_iterator<char> (file)), std::istreambuf_iterator<char>());
    std::set<std::string> names;

    if (bytes.size() < sizeof (Elf64_Ehdr))
        return names;

    Elf64_Ehdr header;
    std::memcpy (&header, bytes.data(), sizeof header);

    // Only a 64-bit ELF file is parsed; any other file gives an empty set.
    if (std::memcmp (header.e_ident, ELFMAG, SELFMAG) != 0 || header.e_ident[EI_CLASS] != ELFCLASS64)
        return names;

    // Section headers are copied out with memcpy at e_shoff + index × e_shentsize, so no aligned
    // access into the byte buffer is needed.
    auto section = [&] (size_t index)
    {
        Elf64_Shdr s;
        std::memcpy (&s, bytes.data() + header.e_shoff + index * header.e_shentsize, sizeof s);
        return s;
    };

    for (size_t i = 0; i < header.e_shnum; ++i)
    {
        const auto symbols = section (i);

        if (symbols.sh_type != SHT_DYNSYM)
            continue;

        // The dynamic symbol table's sh_link gives the index of the string table that holds its
        // names.
        const auto strings = section (symbols.sh_link);

        // Steps one Elf64_Sym at a time and stops once a whole entry no longer fits in sh_size.
        for (size_t offset = 0; offset + sizeof (Elf64_Sym) <= symbols.sh_size; offset += sizeof (Elf64_Sym))
        {
            Elf64_Sym symbol;
            std::memcpy (&symbol, bytes.data() + symbols.sh_offset + offset, sizeof symbol);
            const auto binding = ELF64_ST_BIND (symbol.st_info);
            const auto visibility = ELF64_ST_VISIBILITY (symbol.st_other);

            // Keeps defined symbols with global, weak or unique binding and default visibility;
            // hidden or protected symbols and undefined imports are left out. The name is a
            // NUL-terminated string at st_name inside the string table.
            if (symbol.st_shndx != SHN_UNDEF && (binding == STB_GLOBAL || binding == STB_WEAK || binding == STB_GNU_UNIQUE)
                && visibility == STV_DEFAULT)
                names.insert (bytes.data() + strings.sh_offset + symbol.st_name);
        }
    }

    return names;
}

bool isMapped (const std::string& path)
{
    // RTLD_NOLOAD returns a handle only when the library is already mapped and never loads it; the
    // dlclose undoes the reference this call added.
    void* handle = dlopen (path.c_str(), RTLD_NOW | RTLD_NOLOAD);

    if (handle == nullptr)
        return false;

    dlclose (handle);
    return true;
}
}

TEST (LibraryExports, DynamicSymbolTableHoldsExactlyTheSevenEntryPoints)
{
    const std::set<std::string> expected { "ACFCanUnloadNow", "ACFGetClassFactory", "ACFGetSDKVersion",
                                           "ACFRegisterComponent", "ACFRegisterPlugin", "ACFShutdown", "ACFStartup" };
    // Exact set equality: one extra exported symbol fails the test as surely as a missing one.
    EXPECT_EQ (dynamicExports (e2e::pluginPath()), expected);
}

TEST (LibraryExports, FileNameIsTheModuleName)
{
    EXPECT_EQ (juce::File (e2e::pluginPath()).getFileName(), "ZemplarBrosnaQX.aaxdll");
}

TEST (LibraryEntryPoints, AnswerAsAHostExpectsAndTheLibraryUnloads)
{
    PluginLibrary library;
    std::string error;
    ASSERT_TRUE (library.load (e2e::pluginPath(), error)) << error;

    acfUInt64 version = 0;
    EXPECT_EQ (library.getSDKVersion (&version), 0);
    EXPECT_EQ (version, 0x00000204013449EAull);

    // With no instances alive the count of live objects is 0.
    EXPECT_EQ (library.canUnloadNow (nullptr), 0);

    // The out pointer starts non-null, so the test can see that a refused factory request sets it
    // to nullptr.
    void* factory = &version;
    EXPECT_EQ (library.getClassFactory (nullptr, acfUID {}, acfUID {}, &factory), -20009);
    EXPECT_EQ (factory, nullptr);

    EXPECT_EQ (library.shutdown (nullptr), 0);
    EXPECT_TRUE (library.unload());
    // After shutdown and unload, RTLD_NOLOAD must no longer find the library in the process.
    EXPECT_FALSE (isMapped (e2e::pluginPath()));
}

TEST (LibraryEntryPoints, CountsLiveInstancesAndUnloadsOnceAllAreReleased)
{
    PluginHost host;
    std::string error;
    ASSERT_TRUE (host.load (e2e::pluginPath(), error)) << error;
    EXPECT_EQ (host.canUnloadNow(), 0);

    {
        auto first = host.createInstance (48000.0, 2, error);
        ASSERT_NE (first, nullptr) << error;
        // canUnloadNow answers the number of live objects, one for each instance so far.
        EXPECT_EQ (host.canUnloadNow(), 1);

        auto second = host.createInstance (44100.0, 1, error);
        ASSERT_NE (second, nullptr) << error;
        EXPECT_EQ (host.canUnloadNow(), 2);

        // A host that asks too early is told no and keeps the library.
        EXPECT_FALSE (host.unload());
        EXPECT_TRUE (isMapped (e2e::pluginPath()));

        const auto input = e2e::testSignal (2, 2048, 48000.0);
        // Both instances are destroyed at the end of this block, which brings the count back to 0.
        e2e::render (*first, input, 512);
    }

    EXPECT_EQ (host.canUnloadNow(), 0);

    // A normal session raises no assert and reports no caught exception.
    EXPECT_TRUE (host.asserts().empty());

    // Every trace line the library sent is checked for the word "exception".
    for (const auto& trace : host.traces())
        EXPECT_EQ (trace.text.find ("exception"), std::string::npos) << trace.text;

    EXPECT_EQ (host.shutdown(), 0);
    EXPECT_TRUE (host.unload());
    EXPECT_FALSE (isMapped (e2e::pluginPath()));
}

TEST (LibraryEntryPoints, GuiObjectCountsAsALiveObjectAndAnswersOnlyItsOwnInterface)
{
    PluginHost host;
    std::string error;
    ASSERT_TRUE (host.load (e2e::pluginPath(), error)) << error;

    {
        auto effect = host.createInstance (48000.0, 2, error);
        ASSERT_NE (effect, nullptr) << error;
        EXPECT_EQ (host.canUnloadNow(), 1);

        auto* gui = host.createGuiObject (error);
        ASSERT_NE (gui, nullptr) << error;
        // The host holds the message-thread wrapper, which holds the plug-in's own GUI object.
        EXPECT_EQ (host.canUnloadNow(), 3);

        // Starts non-null so that a refused query that clears it can be seen.
        void* other = &error;
        EXPECT_EQ (gui->QueryInterface (IID_IAAXEffectParametersV4, &other), (ACFRESULT) 0x80000004u);
        EXPECT_EQ (other, nullptr);

        void* parameters = nullptr;
        ASSERT_EQ (effect->effect().QueryInterface (IID_IAAXEffectParametersV4, &parameters), 0);
        // The interface is released at once, so the live count stays balanced for the checks
        // below.
        static_cast<IACFUnknown*> (parameters)->Release();

        gui->Release();
        // Releasing the wrapper also releases the GUI object it holds, which takes the count from
        // 3 to 1.
        EXPECT_EQ (host.canUnloadNow(), 1);
    }

    EXPECT_EQ (host.canUnloadNow(), 0);
    EXPECT_TRUE (host.unload());
}

TEST (LibraryEntryPoints, LoadsAgainAfterUnloading)
{
    // Each round's LoadedEffect leaves scope before the next round begins, so the second round
    // loads the library after it has been unloaded.
    for (int round = 0; round < 2; ++round)
    {
        e2e::LoadedEffect loaded;
        ASSERT_NE (loaded.instance, nullptr);
        EXPECT_EQ (loaded.instance->parameterIds().size(), e2e::expectedParameterIds().size());
    }

    EXPECT_FALSE (isMapped (e2e::pluginPath()));
}
