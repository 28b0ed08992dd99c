/*
 * Plain records the host fills in as a plug-in describes itself. A PluginDescription holds the
 * package's data and one EffectRecord per effect, each with its components of fields and process
 * procedures; PropertyRecord maps property ids to integers or pointers.
 */
#pragma once

#include "AAX.h"
#include "AAX_Enums.h"

#include <cstdint>
#include <map>
#include <string>
#include <vector>

// What a plug-in told the host while it described itself.

struct PropertyRecord
{
    std::map<int32_t, int32_t> values;
    std::map<int32_t, const void*> pointers;

    // Leaves value untouched and returns false when the id was never set; pointers are not
    // searched.
    bool get (int32_t id, int32_t& value) const
    {
        auto it = values.find (id);

        if (it == values.end())
            return false;

        value = it->second;
        return true;
    }
};

enum class FieldKind
{
    audioIn,
    audioOut,
    bufferLength,
    sampleRate,
    clock,
    sideChainIn,
    dataInPort,
    auxOutputStem,
    privateData,
    dmaInstance,
    midiNode,
    meters,
    temporaryData,
    reserved
};

struct FieldRecord
{
    // reserved is the default until the plug-in names a kind.
    FieldKind kind = FieldKind::reserved;
    AAX_CFieldIndex index = 0;
    uint32_t size = 0;  // data-in ports, private and temporary data: bytes per field
    uint32_t count = 0; // meters: how many
};

struct ProcessProcRecord
{
    AAX_CProcessProc native = nullptr;
    AAX_CInstanceInitProc instanceInit = nullptr;
    AAX_CBackgroundProc background = nullptr;
    AAX_CSelector id = 0;
    PropertyRecord properties;
};

struct ComponentRecord
{
    std::vector<FieldRecord> fields;
    std::vector<ProcessProcRecord> processProcs;
};

struct EffectRecord
{
    std::string identifier;
    std::vector<std::string> names;
    std::vector<uint32_t> categories;
    // Routine addresses inside the plug-in library, keyed by selector; they are invalid once the
    // library is closed.
    std::map<AAX_CSelector, void*> procPtrs;
    std::vector<ComponentRecord> components;
    PropertyRecord properties;
};

struct PluginDescription
{
    std::vector<EffectRecord> effects;
    std::string manufacturer;
    std::vector<std::string> packageNames;
    uint32_t packageVersion = 0;
};
