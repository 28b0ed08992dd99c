/*
 * Wraps the host's controller and page-table controller interfaces for a running plug-in instance,
 * passing each query or setting to the interface version that defines it. The constructor queries
 * all six interfaces from one host object, and the destructor releases them in reverse. Version 1
 * calls return AAX_ERROR_NULL_OBJECT when their interface is missing, while version 2 and 3 calls
 * return AAX_ERROR_UNIMPLEMENTED, so the two cases give different errors. Page-table copies share
 * one path: create a blank host table through the component factory, pass it to the host's copy
 * call, then wrap it on success.
 */
#include "AAX_VController.h"

#include "ACFQuery.h"
#include "AAX_Errors.h"
#include "AAX_IACFController.h"
#include "AAX_IACFPageTable.h"
#include "AAX_IACFPageTableController.h"
#include "AAX_UIDs.h"
#include "AAX_VPageTable.h"
#include "IACFComponentFactory.h"

AAX_VController::AAX_VController (IACFUnknown* pUnknown)
{
    // Each query is independent, so any subset of the interfaces may be present, and each method
    // checks only the one it uses.
    QueryInto (pUnknown, IID_IAAXControllerV1, mIController);
    QueryInto (pUnknown, IID_IAAXControllerV2, mIControllerV2);
    QueryInto (pUnknown, IID_IAAXControllerV3, mIControllerV3);
    QueryInto (pUnknown, IID_IAAXPageTableControllerV1, mIPageTableController);
    QueryInto (pUnknown, IID_IAAXPageTableControllerV2, mIPageTableControllerV2);
    QueryInto (pUnknown, IID_IACFComponentFactory, mComponentFactory);
}

AAX_VController::~AAX_VController()
{
    // Released in reverse of the query order.
    ReleaseAndClear (mComponentFactory);
    ReleaseAndClear (mIPageTableControllerV2);
    ReleaseAndClear (mIPageTableController);
    ReleaseAndClear (mIControllerV3);
    ReleaseAndClear (mIControllerV2);
    ReleaseAndClear (mIController);
}

AAX_Result AAX_VController::SendNotification (AAX_CTypeID inNotificationType)
{
    // Forwards with no payload, so it too needs version 2 and returns AAX_ERROR_UNIMPLEMENTED on
    // older hosts.
    return SendNotification (inNotificationType, nullptr, 0);
}

AAX_Result AAX_VController::GetCurrentAutomationTimestamp (AAX_CTransportCounter* outTimestamp) const
{
    if (mIControllerV2 == nullptr)
    {
        // The output is zeroed before AAX_ERROR_UNIMPLEMENTED is reported, so a caller that
        // ignores the result reads a timestamp of 0 rather than whatever was there.
        if (outTimestamp != nullptr)
            *outTimestamp = 0;

        return AAX_ERROR_UNIMPLEMENTED;
    }

    return mIControllerV2->GetCurrentAutomationTimestamp (outTimestamp);
}

AAX_Result AAX_VController::GetEffectID (AAX_IString* outEffectID) const
{
    if (mIController == nullptr)
        return AAX_ERROR_NULL_OBJECT;

    return mIController->GetEffectID (outEffectID);
}

AAX_Result AAX_VController::GetSampleRate (AAX_CSampleRate* outSampleRate) const
{
    if (mIController == nullptr)
        return AAX_ERROR_NULL_OBJECT;

    return mIController->GetSampleRate (outSampleRate);
}

AAX_Result AAX_VController::GetInputStemFormat (AAX_EStemFormat* outStemFormat) const
{
    if (mIController == nullptr)
        return AAX_ERROR_NULL_OBJECT;

    return mIController->GetInputStemFormat (outStemFormat);
}

AAX_Result AAX_VController::GetOutputStemFormat (AAX_EStemFormat* outStemFormat) const
{
    if (mIController == nullptr)
        return AAX_ERROR_NULL_OBJECT;

    return mIController->GetOutputStemFormat (outStemFormat);
}

AAX_Result AAX_VController::GetSignalLatency (int32_t* outSamples) const
{
    if (mIController == nullptr)
        return AAX_ERROR_NULL_OBJECT;

    return mIController->GetSignalLatency (outSamples);
}

AAX_Result AAX_VController::GetCycleCount (AAX_EProperty inWhichCycleCount, AAX_CPropertyValue* outValue) const
{
    if (mIController == nullptr)
        return AAX_ERROR_NULL_OBJECT;

    return mIController->GetCycleCount (inWhichCycleCount, outValue);
}

AAX_Result AAX_VController::GetTODLocation (AAX_CTimeOfDay* outTODLocation) const
{
    if (mIController == nullptr)
        return AAX_ERROR_NULL_OBJECT;

    return mIController->GetTODLocation (outTODLocation);
}

AAX_Result AAX_VController::SetSignalLatency (int32_t inNumSamples)
{
    if (mIController == nullptr)
        return AAX_ERROR_NULL_OBJECT;

    return mIController->SetSignalLatency (inNumSamples);
}

AAX_Result AAX_VController::SetCycleCount (AAX_EProperty* inWhichCycleCounts, AAX_CPropertyValue* inValues, int32_t inNumValues)
{
    if (mIController == nullptr)
        return AAX_ERROR_NULL_OBJECT;

    return mIController->SetCycleCount (inWhichCycleCounts, inValues, inNumValues);
}

AAX_Result AAX_VController::PostPacket (AAX_CFieldIndex inFieldIndex, const void* inPayload, uint32_t inPayloadSize)
{
    if (mIController == nullptr)
        return AAX_ERROR_NULL_OBJECT;

    return mIController->PostPacket (inFieldIndex, inPayload, inPayloadSize);
}

AAX_Result AAX_VController::SendNotification (AAX_CTypeID inNotificationType, const void* inNotificationData, uint32_t inNotificationDataSize)
{
    // Version 2 only. The one-argument overload above funnels into this check.
    if (mIControllerV2 == nullptr)
        return AAX_ERROR_UNIMPLEMENTED;

    return mIControllerV2->SendNotification (inNotificationType, inNotificationData, inNotificationDataSize);
}

AAX_Result AAX_VController::GetCurrentMeterValue (AAX_CTypeID inMeterID, float* outMeterValue) const
{
    if (mIController == nullptr)
        return AAX_ERROR_NULL_OBJECT;

    return mIController->GetCurrentMeterValue (inMeterID, outMeterValue);
}

AAX_Result AAX_VController::GetMeterPeakValue (AAX_CTypeID inMeterID, float* outMeterPeakValue) const
{
    if (mIController == nullptr)
        return AAX_ERROR_NULL_OBJECT;

    return mIController->GetMeterPeakValue (inMeterID, outMeterPeakValue);
}

AAX_Result AAX_VController::ClearMeterPeakValue (AAX_CTypeID inMeterID) const
{
    if (mIController == nullptr)
        return AAX_ERROR_NULL_OBJECT;

    return mIController->ClearMeterPeakValue (inMeterID);
}

AAX_Result AAX_VController::GetMeterCount (uint32_t* outMeterCount) const
{
    if (mIController == nullptr)
        return AAX_ERROR_NULL_OBJECT;

    return mIController->GetMeterCount (outMeterCount);
}

AAX_Result AAX_VController::GetMeterClipped (AAX_CTypeID inMeterID, AAX_CBoolean* outClipped) const
{
    if (mIController == nullptr)
        return AAX_ERROR_NULL_OBJECT;

    return mIController->GetMeterClipped (inMeterID, outClipped);
}

AAX_Result AAX_VController::ClearMeterClipped (AAX_CTypeID inMeterID) const
{
    if (mIController == nullptr)
        return AAX_ERROR_NULL_OBJECT;

    return mIController->ClearMeterClipped (inMeterID);
}

AAX_Result AAX_VController::GetNextMIDIPacket (AAX_CFieldIndex* outPort, void* outPacket)
{
    if (mIController == nullptr)
        return AAX_ERROR_NULL_OBJECT;

    return mIController->GetNextMIDIPacket (outPort, outPacket);
}

AAX_Result AAX_VController::GetHybridSignalLatency (int32_t* outSamples) const
{
    if (mIControllerV2 == nullptr)
        return AAX_ERROR_UNIMPLEMENTED;

    return mIControllerV2->GetHybridSignalLatency (outSamples);
}

AAX_Result AAX_VController::GetHostName (AAX_IString* outHostName) const
{
    if (mIControllerV2 == nullptr)
        return AAX_ERROR_UNIMPLEMENTED;

    return mIControllerV2->GetHostName (outHostName);
}

AAX_Result AAX_VController::GetPlugInTargetPlatform (AAX_CTargetPlatform* outTargetPlatform) const
{
    // Target platform and AudioSuite queries exist only from version 3.
    if (mIControllerV3 == nullptr)
        return AAX_ERROR_UNIMPLEMENTED;

    return mIControllerV3->GetPlugInTargetPlatform (outTargetPlatform);
}

AAX_Result AAX_VController::GetIsAudioSuite (AAX_CBoolean* outIsAudioSuite) const
{
    if (mIControllerV3 == nullptr)
        return AAX_ERROR_UNIMPLEMENTED;

    return mIControllerV3->GetIsAudioSuite (outIsAudioSuite);
}

IACFUnknown* AAX_VController::CreateHostPageTable() const
{
    // Without the factory no blank table can be made, so every CreateTableCopy method returns
    // null.
    if (mComponentFactory == nullptr)
        return nullptr;

    void* table = nullptr;
    // The returned code is not checked. If table is still null afterwards, the callers treat that
    // as failure.
    mComponentFactory->CreateInstance (AAXCompID_PageTable, nullptr, IID_IAAXPageTableV2, &table);
    // The void* is first typed as the requested page-table interface, so the conversion to
    // IACFUnknown* follows the class relation rather than reusing the raw address.
    return static_cast<AAX_IACFPageTable_V2*> (table);
}

AAX_IPageTable* AAX_VController::AdoptHostPageTable (AAX_Result inResult, IACFUnknown* inHostPageTable) const
{
    // A wrapper is made only when the host's copy call succeeded. The controller does not keep it,
    // so it passes to the caller.
    AAX_IPageTable* const table = inResult == AAX_SUCCESS ? new AAX_VPageTable (inHostPageTable) : nullptr;
    // The reference from CreateHostPageTable is released on both outcomes. inHostPageTable must
    // not be null, which every caller checks before calling this.
    inHostPageTable->Release();
    return table;
}

AAX_IPageTable* AAX_VController::CreateTableCopyForEffect (AAX_CPropertyValue inManufacturerID, AAX_CPropertyValue inProductID,
                                                           AAX_CPropertyValue inPlugInID, uint32_t inTableType,
                                                           int32_t inTablePageSize) const
{
    // Copies by effect ID need page-table controller version 1; the file-based variants below need
    // version 2.
    if (mIPageTableController == nullptr)
        return nullptr;

    IACFUnknown* const hostTable = CreateHostPageTable();

    if (hostTable == nullptr)
        return nullptr;

    // The host call's result is evaluated first, and AdoptHostPageTable uses it to decide whether
    // the table is wrapped or only released.
    return AdoptHostPageTable (mIPageTableController->CopyTableForEffect (inManufacturerID, inProductID, inPlugInID,
                                                                          inTableType, inTablePageSize, hostTable),
                               hostTable);
}

AAX_IPageTable* AAX_VController::CreateTableCopyForLayout (const char* inEffectID, const char* inLayoutName,
                                                           uint32_t inTableType, int32_t inTablePageSize) const
{
    if (mIPageTableController == nullptr)
        return nullptr;

    IACFUnknown* const hostTable = CreateHostPageTable();

    if (hostTable == nullptr)
        return nullptr;

    return AdoptHostPageTable (mIPageTableController->CopyTableOfLayoutForEffect (inEffectID, inLayoutName, inTableType,
                                                                                  inTablePageSize, hostTable),
                               hostTable);
}

AAX_IPageTable* AAX_VController::CreateTableCopyForEffectFromFile (const char* inPageTableFilePath,
                                                                   AAX_ETextEncoding inFilePathEncoding,
                                                                   AAX_CPropertyValue inManufacturerID,
                                                                   AAX_CPropertyValue inProductID,
                                                                   AAX_CPropertyValue inPlugInID, uint32_t inTableType,
                                                                   int32_t inTablePageSize) const
{
    if (mIPageTableControllerV2 == nullptr)
        return nullptr;

    IACFUnknown* const hostTable = CreateHostPageTable();

    if (hostTable == nullptr)
        return nullptr;

    // Same create, copy and adopt sequence as CreateTableCopyForEffect, with a file path as the
    // source.
    return AdoptHostPageTable (mIPageTableControllerV2->CopyTableForEffectFromFile (inPageTableFilePath, inFilePathEncoding,
                                                                                    inManufacturerID, inProductID,
                                                                                    inPlugInID, inTableType,
                                                                                    inTablePageSize, hostTable),
                               hostTable);
}

AAX_IPageTable* AAX_VController::CreateTableCopyForLayoutFromFile (const char* inPageTableFilePath,
                                                                   AAX_ETextEncoding inFilePathEncoding,
                                                                   const char* inLayoutName, uint32_t inTableType,
                                                                   int32_t inTablePageSize) const
{
    if (mIPageTableControllerV2 == nullptr)
        return nullptr;

    IACFUnknown* const hostTable = CreateHostPageTable();

    if (hostTable == nullptr)
        return nullptr;

    // Like the other copies, this returns null for a missing interface, a failed blank table or a
    // failed copy.
    return AdoptHostPageTable (mIPageTableControllerV2->CopyTableOfLayoutFromFile (inPageTableFilePath, inFilePathEncoding,
                                                                                   inLayoutName, inTableType,
                                                                                   inTablePageSize, hostTable),
                               hostTable);
}
