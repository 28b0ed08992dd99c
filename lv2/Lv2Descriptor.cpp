// The entry point an LV2 host looks up: the stereo plug-in at index 0, the mono one at 1.
#include "Lv2Plugin.h"
#include "Lv2Uris.h"

#include <cstring>

namespace
{
Lv2Plugin& instanceOf (LV2_Handle handle) { return *static_cast<Lv2Plugin*> (handle); }

template <bool Mono>
LV2_Handle instantiate (const LV2_Descriptor*, double rate, const char*, const LV2_Feature* const* features)
{
    // A host's process is the host's: nothing thrown here may end it.
    try
    {
        return Lv2Plugin::create (Mono, rate, features).release();
    }
    catch (...)
    {
        return nullptr;
    }
}

void connectPort (LV2_Handle handle, uint32_t port, void* data) { instanceOf (handle).connectPort (port, data); }
void activate (LV2_Handle handle) { instanceOf (handle).activate(); }
void run (LV2_Handle handle, uint32_t numFrames) { instanceOf (handle).run (numFrames); }
void deactivate (LV2_Handle handle) { instanceOf (handle).deactivate(); }
void cleanup (LV2_Handle handle) { delete &instanceOf (handle); }

// Nothing a state holds may end the host: whatever a save or a restore throws is an error.
template <typename Call>
LV2_State_Status guarded (Call call)
{
    try
    {
        return call();
    }
    catch (...)
    {
        return LV2_STATE_ERR_UNKNOWN;
    }
}

LV2_State_Status save (LV2_Handle handle, LV2_State_Store_Function store, LV2_State_Handle state, uint32_t,
                       const LV2_Feature* const*)
{
    return guarded ([&] { return instanceOf (handle).save (store, state); });
}

LV2_State_Status restore (LV2_Handle handle, LV2_State_Retrieve_Function retrieve, LV2_State_Handle state, uint32_t,
                          const LV2_Feature* const*)
{
    return guarded ([&] { return instanceOf (handle).restore (retrieve, state); });
}

const LV2_State_Interface stateInterface { save, restore };

const void* extensionData (const char* uri)
{
    return std::strcmp (uri, LV2_STATE__interface) == 0 ? &stateInterface : nullptr;
}

const LV2_Descriptor descriptors[] = {
    { Lv2Uris::stereoPlugin, instantiate<false>, connectPort, activate, run, deactivate, cleanup, extensionData },
    { Lv2Uris::monoPlugin, instantiate<true>, connectPort, activate, run, deactivate, cleanup, extensionData },
};
} // namespace

extern "C" __attribute__ ((visibility ("default"))) const LV2_Descriptor* lv2_descriptor (uint32_t index)
{
    return index < sizeof (descriptors) / sizeof (descriptors[0]) ? &descriptors[index] : nullptr;
}
