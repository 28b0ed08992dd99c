// The LV2 state of the plug-in library as a host hands it back: whatever a session file holds
// (a missing value, another type, sizes no document has, bytes that are no document, documents
// built to exhaust a parser) never ends the host, and the instance plays on. A real state
// brings back what no port holds: the programs, their A/B rows and preset files.

#include <lv2/atom/atom.h>
#include <lv2/core/lv2.h>
#include <lv2/state/state.h>
#include <lv2/urid/urid.h>

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <map>
#include <string>
#include <vector>

#include <dlfcn.h>

namespace
{
const std::string stereoUri = "https://www.example.com/plugins/tovrik/zemplarbrosnaqx";

// The library as a host loads it, its descriptor found by URI.
class Library
{
public:
    Library()
    {
        // RTLD_NOW resolves every symbol at load, so a library with unresolved symbols fails here.
        // On failure the handle stays null, the descriptor stays null, and the tests report
        // dlerror().
        handle = dlopen ((std::string (ZBQX_LV2_BUNDLE) + "/ZemplarBrosnaQX.so").c_str(), RTLD_NOW | RTLD_LOCAL);

        if (handle == nullptr)
            return;

        auto* entry = reinterpret_cast<const LV2_Descriptor* (*) (uint32_t)> (dlsym (handle, "lv2_descriptor"));

        // Asks for descriptors by index until the entry point returns null. If dlsym found no
        // entry point the loop never runs and the descriptor stays null.
        for (uint32_t i = 0; entry != nullptr && entry (i) != nullptr; ++i)
            if (stereoUri == entry (i)->URI)
                descriptor = entry (i);
    }

    ~Library()
    {
        if (handle != nullptr)
            dlclose (handle);
    }

    void* handle = nullptr;
    const LV2_Descriptor* descriptor = nullptr;
};

// A host's URID map.
struct UridMap
{
    std::map<std::string, LV2_URID> ids;

    static LV2_URID map (LV2_URID_Map_Handle self, const char* uri)
    {
        auto& ids = static_cast<UridMap*> (self)->ids;
        // A URI seen for the first time gets the map's size plus one, read before the insert, so
        // IDs run 1, 2, 3 and 0 is never handed out. A URI already present keeps its ID, because
        // emplace inserts nothing and returns the existing entry: mapping "a", "b", then "a" gives
        // 1, 2, 1.
        return ids.emplace (uri, (LV2_URID) ids.size() + 1).first->second;
    }

    LV2_URID operator() (const char* uri) { return map (this, uri); }
};

// What a host's retrieve function hands back for the plug-in's one key.
struct Stored
{
    // While data is null, retrieve reports the key as absent.
    const void* data = nullptr;
    size_t size = 0;
    uint32_t type = 0;
    // A key of 0 answers any key asked for. After store it holds the key the plug-in used.
    LV2_URID key = 0;
    std::vector<uint8_t> saved;

    static const void* retrieve (LV2_State_Handle self, uint32_t key, size_t* size, uint32_t* type, uint32_t* flags)
    {
        auto& stored = *static_cast<Stored*> (self);

        // Returning null is how a host says it holds nothing for this key; the "absent" case
        // relies on it.
        if (stored.data == nullptr || (stored.key != 0 && key != stored.key))
            return nullptr;

        *size = stored.size;
        *type = stored.type;
        *flags = LV2_STATE_IS_POD | LV2_STATE_IS_PORTABLE;
        return stored.data;
    }

    static LV2_State_Status store (LV2_State_Handle self, uint32_t key, const void* value, size_t size, uint32_t type, uint32_t)
    {
        auto& stored = *static_cast<Stored*> (self);
        stored.key = key;
        stored.type = type;
        // Copies the value's bytes, so the saved state outlives the plug-in's buffer. A second
        // store replaces the first.
        stored.saved.assign (static_cast<const uint8_t*> (value), static_cast<const uint8_t*> (value) + size);
        return LV2_STATE_SUCCESS;
    }
};

// A running instance with its ports connected, the knobs at their defaults.
class Instance
{
public:
    Instance (const Library& library, UridMap& map) : descriptor (library.descriptor)
    {
        mapData = { &map, &UridMap::map };
        mapFeature = { LV2_URID__map, &mapData };
        // Only the URID map is offered, and the list ends with the null the LV2 feature array
        // requires.
        const LV2_Feature* features[] = { &mapFeature, nullptr };
        handle = descriptor->instantiate (descriptor, 48000.0, ZBQX_LV2_BUNDLE, features);

        // On a failed instantiate no port is connected and the destructor does nothing.
        if (handle == nullptr)
            return;

        // One value for each of the control ports 0 to 10, which the loop below connects.
        const float defaults[] = { 1.0f, 0.5f, 1.0f, 0.5f, 0.176f, 0.691f, 0.213f, 0.333f, 1.0f, 0.0f, 1.0f };
        std::copy (std::begin (defaults), std::end (defaults), controls);

        for (uint32_t port = 0; port < 11; ++port)
            descriptor->connect_port (handle, port, &controls[port]);

        // Ports keep raw pointers into these vectors, so the vectors must never be resized while
        // the instance exists. Ports 11 and 12 are the inputs, 13 and 14 the outputs, and 15 the
        // free-wheeling flag.
        descriptor->connect_port (handle, 11, in[0].data());
        descriptor->connect_port (handle, 12, in[1].data());
        descriptor->connect_port (handle, 13, out[0].data());
        descriptor->connect_port (handle, 14, out[1].data());
        descriptor->connect_port (handle, 15, &freeWheeling);
        descriptor->activate (handle);
        // Null when the plug-in offers no state interface. The tests assert on it before they call
        // save or restore.
        state = static_cast<const LV2_State_Interface*> (descriptor->extension_data (LV2_STATE__interface));
    }

    ~Instance()
    {
        if (handle != nullptr)
        {
            // The constructor activated the instance, so it is deactivated before cleanup.
            descriptor->deactivate (handle);
            descriptor->cleanup (handle);
        }
    }

    // A second of a tone; its loudest output sample, or NaN when one is not finite.
    float play()
    {
        float loudest = 0.0f;

        // 94 blocks of 512 samples make 48128 samples, just over one second at 48000 Hz.
        for (int block = 0; block < 94; ++block)
        {
            for (size_t n = 0; n < in[0].size(); ++n)
                in[0][n] = in[1][n] = 0.3f * (float) std::sin (0.05 * (double) (phase++));

            descriptor->run (handle, (uint32_t) in[0].size());

            for (const auto& channel : out)
                for (const float sample : channel)
                {
                    // Stops at the first sample that is not finite, so the caller's isfinite check
                    // fails.
                    if (! std::isfinite (sample))
                        return std::nanf ("");

                    loudest = std::max (loudest, std::abs (sample));
                }
        }

        return loudest;
    }

    const LV2_Descriptor* descriptor;
    LV2_Handle handle = nullptr;
    const LV2_State_Interface* state = nullptr;
    LV2_URID_Map mapData {};
    LV2_Feature mapFeature {};
    float controls[11] {};
    float freeWheeling = 1.0f;
    std::vector<float> in[2] { std::vector<float> (512), std::vector<float> (512) };
    std::vector<float> out[2] { std::vector<float> (512), std::vector<float> (512) };
    long phase = 0;
};

// The framework's binary form of a document: a magic number, the text's length with its
// terminating zero, the text.
std::vector<uint8_t> chunk (const std::string& text, uint32_t claimedLength)
{
    // 8 header bytes, then the text, then one byte left at zero by the vector's initialisation.
    // For "<tovrikPatch/>" that is 8 + 14 + 1 = 23 bytes.
    std::vector<uint8_t> bytes (8 + text.size() + 1, 0);
    const uint32_t magic = 0x21324356;
    std::memcpy (bytes.data(), &magic, 4);
    // The claimed length is written unchanged and in host byte order, so it may disagree with the
    // bytes that follow.
    std::memcpy (bytes.data() + 4, &claimedLength, 4);
    std::memcpy (bytes.data() + 8, text.data(), text.size());
    return bytes;
}

// The honest length counts the terminating zero: "abc" gives 4.
std::vector<uint8_t> chunk (const std::string& text) { return chunk (text, (uint32_t) text.size() + 1); }

std::string textOf (const std::vector<uint8_t>& saved)
{
    // Drops the 8-byte header and the final zero. Nine bytes or fewer give an empty string, in
    // which no search finds anything.
    return saved.size() > 9 ? std::string (saved.begin() + 8, saved.end() - 1) : std::string();
}
} // namespace

TEST (Lv2State, NothingAStateHoldsEndsTheHostAndTheInstancePlaysOn)
{
    Library library;
    ASSERT_NE (library.descriptor, nullptr) << dlerror();
    UridMap map;
    const auto chunkType = map (LV2_ATOM__Chunk);

    std::string nested;

    // 100000 opening tags, 300000 bytes in all, none of them closed.
    for (int i = 0; i < 100000; ++i)
        nested += "<a>";

    std::vector<uint8_t> garbage (70000);

    // Filler computed from the index, so it is the same bytes on every run.
    for (size_t i = 0; i < garbage.size(); ++i)
        garbage[i] = (uint8_t) ((i * 2654435761u) >> 13);

    // A real saved state from a fresh instance. The "another type" and "truncated" cases reuse its
    // bytes.
    const auto valid = [&]
    {
        Instance source (library, map);
        Stored stored;
        EXPECT_EQ (source.state->save (source.handle, &Stored::store, &stored, LV2_STATE_IS_POD, nullptr), LV2_STATE_SUCCESS);
        return stored.saved;
    }();
    // More than 100 bytes shows that a document was actually saved.
    ASSERT_GT (valid.size(), 100u);
    const auto doctype = chunk ("<!DOCTYPE x [<!ENTITY e \"&e;&e;\">]><tovrikPatch>&e;</tovrikPatch>");
    const auto otherProduct = chunk ("<tovrikPatch><Properties deviceProductID=\"com.example.other\"/></tovrikPatch>");
    const auto deep = chunk (nested);
    const auto longerThanItIs = chunk ("<tovrikPatch/>", 1000000000u);
    // Read as a signed 32-bit value, this length is -1.
    const auto negativeLength = chunk ("<tovrikPatch/>", 0xFFFFFFFFu);
    const auto notXml = chunk (std::string (5000, '\xff'));
    // Sixteen zero bytes. The size cases pair them with stated sizes far larger than 16.
    const uint8_t small[16] {};

    const struct
    {
        const char* name;
        const void* data;
        size_t size;
        uint32_t type;
    } cases[] = {
        { "absent", nullptr, 0, chunkType },
        { "another type", valid.data(), valid.size(), map (LV2_ATOM__String) },
        { "empty", valid.data(), 0, chunkType },
        { "a few bytes", small, sizeof (small), chunkType },
        { "the largest size", small, std::numeric_limits<size_t>::max(), chunkType },
        { "past int", small, (size_t) std::numeric_limits<int>::max() + 1, chunkType },
        { "past every document", small, (size_t) 4 * 1024 * 1024 + 4096, chunkType },
        { "garbage", garbage.data(), garbage.size(), chunkType },
        { "a length past its end", longerThanItIs.data(), longerThanItIs.size(), chunkType },
        { "a negative length", negativeLength.data(), negativeLength.size(), chunkType },
        { "not text", notXml.data(), notXml.size(), chunkType },
        { "nested past any stack", deep.data(), deep.size(), chunkType },
        { "entities", doctype.data(), doctype.size(), chunkType },
        { "another product", otherProduct.data(), otherProduct.size(), chunkType },
        { "truncated", valid.data(), valid.size() / 2, chunkType },
    };

    // Each case gets a new instance, so nothing left by one case reaches the next. The result of
    // restore is not checked; only what follows it is.
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        Instance instance (library, map);
        ASSERT_NE (instance.handle, nullptr);
        ASSERT_NE (instance.state, nullptr);
        Stored stored;
        stored.data = c.data;
        stored.size = c.size;
        stored.type = c.type;
        instance.state->restore (instance.handle, &Stored::retrieve, &stored, 0, nullptr);

        // Plays on, with the sound the ports ask for.
        const auto loudest = instance.play();
        EXPECT_TRUE (std::isfinite (loudest));
        // With the default controls the tone must still come out above 1e-3.
        EXPECT_GT (loudest, 1e-3f);

        // And still saves a state of its own.
        Stored after;
        EXPECT_EQ (instance.state->save (instance.handle, &Stored::store, &after, LV2_STATE_IS_POD, nullptr), LV2_STATE_SUCCESS);
        // Even after a rejected state, saving still produces a document.
        EXPECT_NE (textOf (after.saved).find ("tovrikPatch"), std::string::npos);
    }
}

TEST (Lv2State, RestoresWhatNoPortHolds)
{
    Library library;
    ASSERT_NE (library.descriptor, nullptr) << dlerror();
    UridMap map;

    Instance source (library, map);
    Stored saved;
    ASSERT_EQ (source.state->save (source.handle, &Stored::store, &saved, LV2_STATE_IS_POD, nullptr), LV2_STATE_SUCCESS);
    EXPECT_EQ (saved.type, map (LV2_ATOM__Chunk));

    // The fourth program active, every row's preset file renamed.
    auto text = textOf (saved.saved);
    // The search string is 16 characters long. The replacement has the same length, so the text
    // after it does not shift.
    const auto active = text.find ("activePreset=\"0\"");
    ASSERT_NE (active, std::string::npos) << text;
    text.replace (active, 16, "activePreset=\"3\"");

    // Each pass searches from the start again. The loop ends because "My Tone.tbqxp" does not
    // contain the name being replaced.
    for (size_t at; (at = text.find ("Sunny Sky.tbqxp")) != std::string::npos;)
        text.replace (at, 15, "My Tone.tbqxp");

    // The edited text is 2 characters shorter per replaced name, so chunk recomputes the length
    // rather than reusing the old header.
    const auto edited = chunk (text);
    Instance instance (library, map);
    Stored stored;
    stored.data = edited.data();
    stored.size = edited.size();
    stored.type = map (LV2_ATOM__Chunk);
    EXPECT_EQ (instance.state->restore (instance.handle, &Stored::retrieve, &stored, 0, nullptr), LV2_STATE_SUCCESS);

    // Restored values are checked by saving again and reading the new document.
    Stored after;
    ASSERT_EQ (instance.state->save (instance.handle, &Stored::store, &after, LV2_STATE_IS_POD, nullptr), LV2_STATE_SUCCESS);
    const auto restored = textOf (after.saved);
    EXPECT_NE (restored.find ("activePreset=\"3\""), std::string::npos) << restored;
    EXPECT_NE (restored.find ("My Tone.tbqxp"), std::string::npos) << restored;
    // No old name may remain, so every row's file name came back renamed.
    EXPECT_EQ (restored.find ("Sunny Sky.tbqxp"), std::string::npos) << restored;
}
