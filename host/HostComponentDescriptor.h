/*
 * Declares the host's component descriptor. It implements the V3 descriptor interface, and each
 * declaration call fills its ComponentRecord. Field additions share one private helper, while
 * process routines are added either directly with a native pointer or through a property map that
 * names one. The descriptor holds the shared HostState so that it can register its record there
 * and reach the property maps and the routine id counter.
 */
#pragma once

#include "AAX_IACFComponentDescriptor.h"
#include "HostObject.h"
#include "HostState.h"

#include <memory>

// One processing component as the plug-in declares it: the fields of its algorithm context
// and its process routines with their property maps.
class HostComponentDescriptor final : public HostObject<AAX_IACFComponentDescriptor_V3>
{
public:
    // Registers the record in the state; the state must therefore outlive no descriptor it points
    // to, which the shared pointer ensures.
    explicit HostComponentDescriptor (std::shared_ptr<HostState> state);
    // Removes the record from the state's registry before record goes.
    ~HostComponentDescriptor() override;

    ACFRESULT QueryInterface (const acfIID& iid, void** out) override;

    AAX_Result Clear() override;
    AAX_Result AddReservedField (AAX_CFieldIndex index, uint32_t type) override;
    AAX_Result AddAudioIn (AAX_CFieldIndex index) override;
    AAX_Result AddAudioOut (AAX_CFieldIndex index) override;
    AAX_Result AddAudioBufferLength (AAX_CFieldIndex index) override;
    AAX_Result AddSampleRate (AAX_CFieldIndex index) override;
    AAX_Result AddClock (AAX_CFieldIndex index) override;
    AAX_Result AddSideChainIn (AAX_CFieldIndex index) override;
    AAX_Result AddDataInPort (AAX_CFieldIndex index, uint32_t packetSize, AAX_EDataInPortType type) override;
    AAX_Result AddAuxOutputStem (AAX_CFieldIndex index, int32_t stemFormat, const char* name) override;
    AAX_Result AddPrivateData (AAX_CFieldIndex index, int32_t size, uint32_t options) override;
    AAX_Result AddDmaInstance (AAX_CFieldIndex index, int32_t mode) override;
    AAX_Result AddMIDINode (AAX_CFieldIndex index, AAX_EMIDINodeType type, const char* name, uint32_t mask) override;
    AAX_Result AddProcessProc_Native (AAX_CProcessProc proc, IACFUnknown* properties, AAX_CInstanceInitProc init,
                                      AAX_CBackgroundProc background, AAX_CSelector* procId) override;
    // Always refused, since only native process routines are run.
    AAX_Result AddProcessProc_TI (const char* dll, const char* proc, IACFUnknown* properties, const char* init,
                                  const char* background, AAX_CSelector* procId) override;
    AAX_Result AddMeters (AAX_CFieldIndex index, const AAX_CTypeID* meterIds, uint32_t count) override;
    AAX_Result AddTemporaryData (AAX_CFieldIndex index, uint32_t elementSize) override;
    AAX_Result AddProcessProc (IACFUnknown* properties, AAX_CSelector* procIds, int32_t capacity) override;

private:
    // Size and count default to 0 for kinds that carry neither.
    AAX_Result addField (FieldKind kind, AAX_CFieldIndex index, uint32_t size = 0, uint32_t count = 0);

    std::shared_ptr<HostState> state;
    // Its address is what the state's registry holds, from construction to destruction.
    ComponentRecord record;
};
