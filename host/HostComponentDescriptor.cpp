/*
 * Records one processing component's declaration into a ComponentRecord, which is registered in
 * the shared HostState under this object's address for as long as the object lives. Each context
 * field goes through addField, which refuses negative and repeated indices. Each process routine
 * is stored with the property map it names, looked up in the state's registry of maps, and takes
 * its id from a counter in the state. The state's mutex guards the registry of descriptors, the
 * map registry and that counter.
 */
#include "HostComponentDescriptor.h"

#include "AAX_Errors.h"
#include "AAX_UIDs.h"

// The state keeps a pointer to record, not a copy, so what is added later is seen through the
// registry without registering again.
HostComponentDescriptor::HostComponentDescriptor (std::shared_ptr<HostState> s) : state (std::move (s))
{
    std::lock_guard<std::mutex> lock (state->mutex);
    state->componentDescriptors[this] = &record;
}

// Unregisters under the same lock, so the state stops pointing at record before record is
// destroyed.
HostComponentDescriptor::~HostComponentDescriptor()
{
    std::lock_guard<std::mutex> lock (state->mutex);
    state->componentDescriptors.erase (this);
}

ACFRESULT HostComponentDescriptor::QueryInterface (const acfIID& iid, void** out)
{
    if (out == nullptr)
        return ACF_E_POINTER;

    // The V1, V2 and V3 ids all receive the V3 interface pointer, which serves the older versions
    // as well.
    if (iid == IID_IACFUnknown || iid == IID_IAAXComponentDescriptorV1 || iid == IID_IAAXComponentDescriptorV2
        || iid == IID_IAAXComponentDescriptorV3)
        return answer (static_cast<AAX_IACFComponentDescriptor_V3*> (this), out);

    return refuse (out);
}

// An index must be non-negative and unique among this component's fields, whatever their kinds:
// adding audio in at 0 and then audio out at 0 fails the second call with
// AAX_ERROR_INVALID_FIELD_INDEX. Kinds that carry no size or count keep zero for both.
AAX_Result HostComponentDescriptor::addField (FieldKind kind, AAX_CFieldIndex index, uint32_t size, uint32_t count)
{
    if (index < 0)
        return AAX_ERROR_INVALID_FIELD_INDEX;

    for (const auto& field : record.fields)
        if (field.index == index)
            return AAX_ERROR_INVALID_FIELD_INDEX;

    record.fields.push_back ({ kind, index, size, count });
    return AAX_SUCCESS;
}

AAX_Result HostComponentDescriptor::Clear()
{
    // Resets fields and process routines alike; the registration in the state still points at
    // record, so later additions are recorded again.
    record = {};
    return AAX_SUCCESS;
}

AAX_Result HostComponentDescriptor::AddReservedField (AAX_CFieldIndex index, uint32_t)
{
    return addField (FieldKind::reserved, index);
}

AAX_Result HostComponentDescriptor::AddAudioIn (AAX_CFieldIndex index) { return addField (FieldKind::audioIn, index); }
AAX_Result HostComponentDescriptor::AddAudioOut (AAX_CFieldIndex index) { return addField (FieldKind::audioOut, index); }

AAX_Result HostComponentDescriptor::AddAudioBufferLength (AAX_CFieldIndex index)
{
    return addField (FieldKind::bufferLength, index);
}

AAX_Result HostComponentDescriptor::AddSampleRate (AAX_CFieldIndex index) { return addField (FieldKind::sampleRate, index); }
AAX_Result HostComponentDescriptor::AddClock (AAX_CFieldIndex index) { return addField (FieldKind::clock, index); }
AAX_Result HostComponentDescriptor::AddSideChainIn (AAX_CFieldIndex index) { return addField (FieldKind::sideChainIn, index); }

AAX_Result HostComponentDescriptor::AddDataInPort (AAX_CFieldIndex index, uint32_t packetSize, AAX_EDataInPortType)
{
    // Only the packet size is kept; the port type is dropped.
    return addField (FieldKind::dataInPort, index, packetSize);
}

AAX_Result HostComponentDescriptor::AddAuxOutputStem (AAX_CFieldIndex index, int32_t, const char*)
{
    return addField (FieldKind::auxOutputStem, index);
}

AAX_Result HostComponentDescriptor::AddPrivateData (AAX_CFieldIndex index, int32_t size, uint32_t)
{
    // Refused before the cast, which would otherwise turn a size of -1 into 4294967295.
    if (size < 0)
        return AAX_ERROR_INVALID_ARGUMENT;

    return addField (FieldKind::privateData, index, static_cast<uint32_t> (size));
}

AAX_Result HostComponentDescriptor::AddDmaInstance (AAX_CFieldIndex index, int32_t)
{
    return addField (FieldKind::dmaInstance, index);
}

AAX_Result HostComponentDescriptor::AddMIDINode (AAX_CFieldIndex index, AAX_EMIDINodeType, const char*, uint32_t)
{
    return addField (FieldKind::midiNode, index);
}

AAX_Result HostComponentDescriptor::AddProcessProc_Native (AAX_CProcessProc proc, IACFUnknown* properties,
                                                           AAX_CInstanceInitProc init, AAX_CBackgroundProc background,
                                                           AAX_CSelector* procId)
{
    if (proc == nullptr)
        return AAX_ERROR_NULL_ARGUMENT;

    ProcessProcRecord entry;
    entry.native = proc;
    entry.instanceInit = init;
    entry.background = background;

    std::lock_guard<std::mutex> lock (state->mutex);

    // A null properties pointer leaves the entry's properties as default-constructed; a non-null
    // one must be a map the state knows, or the routine is refused.
    if (properties != nullptr)
    {
        auto it = state->propertyMaps.find (properties);

        if (it == state->propertyMaps.end())
            return AAX_ERROR_INVALID_ARGUMENT;

        entry.properties = *it->second;
    }

    // One counter in the state numbers the routines of every descriptor that shares it, so ids
    // never repeat between components of one library.
    entry.id = state->nextProcessProcId++;
    record.processProcs.push_back (entry);

    if (procId != nullptr)
        *procId = entry.id;

    return AAX_SUCCESS;
}

AAX_Result HostComponentDescriptor::AddProcessProc_TI (const char*, const char*, IACFUnknown*, const char*, const char*,
                                                       AAX_CSelector*)
{
    // This host runs native code only.
    return AAX_ERROR_UNIMPLEMENTED;
}

AAX_Result HostComponentDescriptor::AddMeters (AAX_CFieldIndex index, const AAX_CTypeID*, uint32_t count)
{
    // Only the number of meters is kept, as the field's count; the meter ids are dropped.
    return addField (FieldKind::meters, index, 0, count);
}

AAX_Result HostComponentDescriptor::AddTemporaryData (AAX_CFieldIndex index, uint32_t elementSize)
{
    return addField (FieldKind::temporaryData, index, elementSize);
}

// Unlike the native variant, a property map is required here, and the routine itself is taken from
// its native process proc pointer property.
AAX_Result HostComponentDescriptor::AddProcessProc (IACFUnknown* properties, AAX_CSelector* procIds, int32_t capacity)
{
    AAX_CProcessProc proc = nullptr;

    {
        std::lock_guard<std::mutex> lock (state->mutex);
        auto it = properties != nullptr ? state->propertyMaps.find (properties) : state->propertyMaps.end();

        if (it == state->propertyMaps.end())
            return AAX_ERROR_INVALID_ARGUMENT;

        auto p = it->second->pointers.find (AAX_eProperty_NativeProcessProc);

        if (p == it->second->pointers.end())
            return AAX_ERROR_PROPERTY_UNDEFINED;

        proc = reinterpret_cast<AAX_CProcessProc> (const_cast<void*> (p->second));
    }

    // procIds receives the new id followed by a 0 terminator, so it needs room for two entries;
    // this is checked only after the map is found.
    if (procIds != nullptr && capacity < 2)
        return AAX_ERROR_ARGUMENT_BUFFER_OVERFLOW;

    AAX_CSelector id = 0;
    const auto result = AddProcessProc_Native (proc, properties, nullptr, nullptr, &id);

    if (result == AAX_SUCCESS && procIds != nullptr)
    {
        procIds[0] = id;
        procIds[1] = 0;
    }

    return result;
}
