/*
 * Declares the base effect object that the host drives through its parameter interface. Most
 * host-facing methods override AAX_IEffectParameters, many of them const. The chunk state those
 * const methods must update is mutable, and the host proxies are private raw pointers reached only
 * through Controller and Transport. A derived effect customises the base through EffectInit, the
 * typed UpdatePageTable hook, FilterParameterIDOnSave and the protected members.
 */
#pragma once

#include "AAX.h"
#include "AAX_CChunkDataParser.h"
#include "AAX_CPacketDispatcher.h"
#include "AAX_CParameter.h"
#include "AAX_CParameterManager.h"
#include "AAX_CString.h"
#include "AAX_Enums.h"
#include "AAX_Errors.h"
#include "AAX_IController.h"
#include "AAX_IEffectParameters.h"
#include "AAX_ITransport.h"

#include <atomic>
#include <set>
#include <string>

class AAX_IPageTable;
class AAX_VAutomationDelegate;
class AAX_VController;
class AAX_VTransport;

// Base of the effect object that the host drives: the parameter registry, the
// packets to the algorithm, the controls chunk and the host's instance proxies.
class AAX_CEffectParameters : public AAX_IEffectParameters
{
public:
    AAX_CEffectParameters();
    ~AAX_CEffectParameters() override;

    // Copying is refused because the private proxy pointers would otherwise be held by two
    // objects.
    AAX_CEffectParameters (const AAX_CEffectParameters&) = delete;
    AAX_CEffectParameters& operator= (const AAX_CEffectParameters&) = delete;

    // Answers the four effect-parameters interface IDs; others go to the component base.
    ACFRESULT InternalQueryInterface (const acfIID& riid, void** ppvObjOut) override;

    // Lifetime and notifications
    AAX_Result Initialize (IACFUnknown* iController) override;
    AAX_Result Uninitialize() override;
    // The notification data is untyped, and inNotificationDataSize is the only size given for
    // reading it.
    AAX_Result NotificationReceived (AAX_CTypeID inNotificationType, const void* inNotificationData, uint32_t inNotificationDataSize) override;

    // Parameters
    AAX_Result GetNumberOfParameters (int32_t* oNumControls) const override;
    AAX_Result GetMasterBypassParameter (AAX_IString* oIDString) const override;
    AAX_Result GetParameterIsAutomatable (AAX_CParamID iParameterID, AAX_CBoolean* oAutomatable) const override;
    AAX_Result GetParameterNumberOfSteps (AAX_CParamID iParameterID, int32_t* oNumSteps) const override;
    AAX_Result GetParameterName (AAX_CParamID iParameterID, AAX_IString* oName) const override;
    AAX_Result GetParameterNameOfLength (AAX_CParamID iParameterID, AAX_IString* oName, int32_t iNameLength) const override;
    AAX_Result GetParameterDefaultNormalizedValue (AAX_CParamID iParameterID, double* oValue) const override;
    AAX_Result SetParameterDefaultNormalizedValue (AAX_CParamID iParameterID, double iValue) override;
    AAX_Result GetParameterType (AAX_CParamID iParameterID, AAX_EParameterType* oParameterType) const override;
    AAX_Result GetParameterOrientation (AAX_CParamID iParameterID, AAX_EParameterOrientation* oParameterOrientation) const override;
    // This is the one parameter getter that is not const, because it hands out a non-const
    // AAX_IParameter through which the caller can change the parameter.
    AAX_Result GetParameter (AAX_CParamID iParameterID, AAX_IParameter** oParameter) override;
    AAX_Result GetParameterIndex (AAX_CParamID iParameterID, int32_t* oControlIndex) const override;
    AAX_Result GetParameterIDFromIndex (int32_t iControlIndex, AAX_IString* oParameterIDString) const override;
    AAX_Result GetParameterValueInfo (AAX_CParamID iParameterID, int32_t iSelector, int32_t* oValue) const override;
    AAX_Result GetParameterValueFromString (AAX_CParamID iParameterID, double* oValue, const AAX_IString& iValueString) const override;
    AAX_Result GetParameterStringFromValue (AAX_CParamID iParameterID, double iValue, AAX_IString* oValueString, int32_t iMaxLength) const override;
    AAX_Result GetParameterValueString (AAX_CParamID iParameterID, AAX_IString* oValueString, int32_t iMaxLength) const override;
    AAX_Result GetParameterNormalizedValue (AAX_CParamID iParameterID, double* oValuePtr) const override;
    // Values cross this interface as normalized doubles. Identifiers are const char* strings of at
    // most eParemeterDefaultMaxIdentifierSize bytes, including the terminating zero.
    AAX_Result SetParameterNormalizedValue (AAX_CParamID iParameterID, double iValue) override;
    AAX_Result SetParameterNormalizedRelative (AAX_CParamID iParameterID, double iValue) override;
    AAX_Result TouchParameter (AAX_CParamID iParameterID) override;
    AAX_Result ReleaseParameter (AAX_CParamID iParameterID) override;
    AAX_Result Reserved26() override;
    AAX_Result UpdateParameterNormalizedValue (AAX_CParamID iParameterID, double iValue, AAX_EUpdateSource iSource) override;
    AAX_Result UpdateParameterNormalizedRelative (AAX_CParamID iParameterID, double iValue) override;
    AAX_Result GenerateCoefficients() override;
    // inFieldIndex counts pointer-sized slots, as AAX_FIELD_INDEX computes it. For example, a
    // member at byte offset 24 of a context in a 64-bit build has index 24 / 8 = 3. inDataSize is
    // the size of the oData buffer.
    AAX_Result ResetFieldData (AAX_CFieldIndex inFieldIndex, void* oData, uint32_t inDataSize) const override;

    // Chunks
    AAX_Result GetNumberOfChunks (int32_t* oNumChunks) const override;
    // Chunks are addressed both by position and by type ID, and GetChunkIDFromIndex maps a
    // position, counted against GetNumberOfChunks, to its ID.
    AAX_Result GetChunkIDFromIndex (int32_t iIndex, AAX_CTypeID* oChunkID) const override;
    AAX_Result GetChunkSize (AAX_CTypeID iChunkID, uint32_t* oSize) const override;
    AAX_Result GetChunk (AAX_CTypeID iChunkID, AAX_SPlugInChunk* oChunk) const override;
    // SetChunk is the only chunk method that is not const. The size, content and comparison
    // queries are const and can update mChunkSize and mChunkParser only because those members are
    // mutable.
    AAX_Result SetChunk (AAX_CTypeID iChunkID, const AAX_SPlugInChunk* iChunk) override;
    AAX_Result CompareActiveChunk (const AAX_SPlugInChunk* iChunkP, AAX_CBoolean* oIsEqual) const override;
    AAX_Result GetNumberOfChanges (int32_t* oNumChanges) const override;

    // Further host operations
    AAX_Result Reserved38() override;
    AAX_Result GetCurveData (AAX_CTypeID iCurveType, const float* iValues, uint32_t iNumValues, float* oValues) const override;
    AAX_Result GetCustomData (AAX_CTypeID iDataBlockID, uint32_t inDataSize, void* oData, uint32_t* oDataWritten) const override;
    AAX_Result Reserved41() override;
    AAX_Result Reserved42() override;
    AAX_Result Reserved43() override;
    AAX_Result Reserved44() override;
    AAX_Result Reserved45() override;
    AAX_Result GetCurveDataMeterIds (AAX_CTypeID iCurveType, uint32_t* oXMeterId, uint32_t* oYMeterId) const override;
    AAX_Result GetCurveDataDisplayRange (AAX_CTypeID iCurveType, float* oXMin, float* oXMax, float* oYMin, float* oYMax) const override;
    // This override shares its name with the typed hook below. A derived class that overrides only
    // one of them hides the other unless it adds a using-declaration.
    AAX_Result UpdatePageTable (uint32_t inTableType, int32_t inTablePageSize, IACFUnknown* iHostUnknown, IACFUnknown* ioPageTableUnknown) const override;

    // Hook for a derived effect that fills page tables; none here.
    virtual AAX_Result UpdatePageTable (uint32_t inTableType, int32_t inTablePageSize, AAX_IPageTable& ioPageTable) const;

    // Hook for the derived effect's own set-up, called by Initialize once the proxies exist.
    virtual AAX_Result EffectInit();

    // The identifier's value stays out of the controls chunk.
    void FilterParameterIDOnSave (AAX_CParamID iParameterID);
    // Rebuilds the parser's records from the current parameter values.
    void BuildChunkData() const;

    AAX_IController* Controller();
    const AAX_IController* Controller() const;
    AAX_ITransport* Transport();
    const AAX_ITransport* Transport() const;

protected:
    // Raised by host updates and by the derived effect from its own threads.
    std::atomic<int32_t> mNumPlugInChanges { 0 };
    // mutable, like the parser, because the const BuildChunkData and the const chunk queries must
    // change them.
    mutable int32_t mChunkSize = 0;
    mutable AAX_CChunkDataParser mChunkParser;
    int32_t mNumChunkedParameters = 0;
    AAX_CPacketDispatcher mPacketDispatcher;
    AAX_CParameterManager mParameterManager;
    // Identifiers are kept as std::string copies in a sorted set, so the caller's char buffer need
    // not outlive the call, and a repeated request keeps a single entry.
    std::set<std::string> mFilteredParameters;

private:
    // Position of the first controls-chunk record whose value its parameter cannot take, or -1.
    int32_t FirstUnusableRecord() const;

    // Held as the concrete proxy classes but exposed by Controller and Transport only through
    // AAX_IController and AAX_ITransport. Each starts null.
    AAX_VController* mController = nullptr;
    AAX_VTransport* mTransport = nullptr;
    AAX_VAutomationDelegate* mAutomationDelegate = nullptr;
};
