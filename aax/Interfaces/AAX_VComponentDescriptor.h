// Proxy of a host component descriptor (versions 1 to 3).
#pragma once

#include <set>

#include "AAX_IComponentDescriptor.h"

// These classes are only declared here, since the proxy holds them by pointer.
class IACFUnknown;
class AAX_IACFComponentDescriptor;
class AAX_IACFComponentDescriptor_V2;
class AAX_IACFComponentDescriptor_V3;
class AAX_VPropertyMap;

// Holds the host's version 1, 2 and 3 interfaces side by side; each AddX call from AddAudioIn to
// AddReservedField names, as its first argument, the AAX_CFieldIndex that the item is tied to.
class AAX_VComponentDescriptor : public AAX_IComponentDescriptor
{
public:
    // Throws the integer ACF_E_POINTER when the host's factory query succeeds without an object.
    explicit AAX_VComponentDescriptor (IACFUnknown* pUnkHost);
    ~AAX_VComponentDescriptor() override;

    using AAX_IComponentDescriptor::AddProcessProc_Native;

    AAX_Result Clear() override;
    AAX_Result AddAudioIn (AAX_CFieldIndex inFieldIndex) override;
    AAX_Result AddAudioOut (AAX_CFieldIndex inFieldIndex) override;
    AAX_Result AddAudioBufferLength (AAX_CFieldIndex inFieldIndex) override;
    AAX_Result AddSampleRate (AAX_CFieldIndex inFieldIndex) override;
    AAX_Result AddClock (AAX_CFieldIndex inFieldIndex) override;
    AAX_Result AddSideChainIn (AAX_CFieldIndex inFieldIndex) override;
    // With no port type given, the port is AAX_eDataInPortType_Buffered; inPacketSize sets the
    // size of each packet.
    AAX_Result AddDataInPort (AAX_CFieldIndex inFieldIndex, uint32_t inPacketSize,
                              AAX_EDataInPortType inPortType = AAX_eDataInPortType_Buffered) override;
    AAX_Result AddAuxOutputStem (AAX_CFieldIndex inFieldIndex, int32_t inStemFormat, const char* inNameUTF8) override;
    // inOptions defaults to 0 when the caller passes none.
    AAX_Result AddPrivateData (AAX_CFieldIndex inFieldIndex, int32_t inDataSize, uint32_t inOptions = 0) override;
    AAX_Result AddTemporaryData (AAX_CFieldIndex inFieldIndex, uint32_t inDataElementSize) override;
    AAX_Result AddDmaInstance (AAX_CFieldIndex inFieldIndex, int32_t inDmaMode) override;
    // inMeterIDs points to an array of inMeterCount meter IDs.
    AAX_Result AddMeters (AAX_CFieldIndex inFieldIndex, const AAX_CTypeID* inMeterIDs, uint32_t inMeterCount) override;
    AAX_Result AddMIDINode (AAX_CFieldIndex inFieldIndex, AAX_EMIDINodeType inNodeType, const char* inNodeName,
                            uint32_t inChannelMask) override;
    AAX_Result AddReservedField (AAX_CFieldIndex inFieldIndex, uint32_t inFieldType) override;
    // NewPropertyMap and DuplicatePropertyMap return maps as AAX_IPropertyMap pointers; the proxy
    // keeps AAX_VPropertyMap pointers in mPropertyMaps.
    AAX_IPropertyMap* NewPropertyMap() override;
    AAX_IPropertyMap* DuplicatePropertyMap (AAX_IPropertyMap* inPropertyMap) override;
    // This overrides one AddProcessProc_Native overload; the using-declaration above keeps the
    // base's other overloads callable, which the override alone would hide.
    AAX_Result AddProcessProc_Native (AAX_CProcessProc inProcessProc, AAX_IPropertyMap* inProperties = nullptr,
                                      AAX_CInstanceInitProc inInstanceInitProc = nullptr,
                                      AAX_CBackgroundProc inBackgroundProc = nullptr,
                                      AAX_CSelector* outProcID = nullptr) override;
    // The TI entry points are given as a DLL file name and symbol names in UTF-8, not as function
    // pointers.
    AAX_Result AddProcessProc_TI (const char* inDLLFileNameUTF8, const char* inProcessProcSymbol,
                                  AAX_IPropertyMap* inProperties = nullptr, const char* inInstanceInitProcSymbol = nullptr,
                                  const char* inBackgroundProcSymbol = nullptr, AAX_CSelector* outProcID = nullptr) override;
    // Selectors are written into outProcIDs, an array of inProcIDsSize entries; by default the
    // array is null and its size 0.
    AAX_Result AddProcessProc (AAX_IPropertyMap* inProperties, AAX_CSelector* outProcIDs = nullptr,
                               int32_t inProcIDsSize = 0) override;

    // The host's version-1 interface, handed to the effect descriptor.
    IACFUnknown* GetIUnknown() const;

private:
    // Takes AddProcessProc's parameters but has no defaults, so each caller passes the ID array
    // and its size.
    AAX_Result AddProcessProcFallback (AAX_IPropertyMap* inProperties, AAX_CSelector* outProcIDs, int32_t inProcIDsSize);

    // The host object the constructor was given.
    IACFUnknown* mUnkHost = nullptr;
    // One pointer per host interface version, each null until it is obtained.
    AAX_IACFComponentDescriptor* mIACFComponentDescriptor = nullptr;
    AAX_IACFComponentDescriptor_V2* mIACFComponentDescriptorV2 = nullptr;
    AAX_IACFComponentDescriptor_V3* mIACFComponentDescriptorV3 = nullptr;
    // A std::set, so a map pointer is held at most once.
    std::set<AAX_VPropertyMap*> mPropertyMaps;

    // Copying is deleted, so each proxy alone holds its host pointers.
    AAX_VComponentDescriptor (const AAX_VComponentDescriptor&) = delete;
    AAX_VComponentDescriptor& operator= (const AAX_VComponentDescriptor&) = delete;
};
