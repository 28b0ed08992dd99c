/*
 * Implements the host-facing effect-parameters interface over a parameter manager, a packet
 * dispatcher and one saved-state chunk. Initialize builds controller, automation and transport
 * proxies, wires the manager and dispatcher to them, runs the EffectInit hook and excludes the
 * master bypass from saved state; Uninitialize and the destructor undo this. Most queries look a
 * parameter up by ID and report AAX_ERROR_INVALID_PARAMETER_ID when it is absent. The chunk
 * methods share mChunkParser and mChunkSize: GetChunkSize rebuilds the data and records its size,
 * GetChunk must follow it with unchanged values, and SetChunk and CompareActiveChunk reload the
 * parser from a host chunk.
 */
#include "AAX_CEffectParameters.h"

#include "AAX_CHostServices.h"
#include "AAX_IParameter.h"
#include "AAX_UIDs.h"
#include "AAX_VAutomationDelegate.h"
#include "AAX_VController.h"
#include "AAX_VPageTable.h"
#include "AAX_VTransport.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

namespace
{
// The only chunk this class saves, restores or compares; GetChunkIDFromIndex reports it at index
// 0.
constexpr AAX_CTypeID kControlsChunkID = 0x656C636B; // 'elck'
constexpr const char* kControlsChunkName = "Complete Controls State";
// Parameter that NotificationReceived sets from preview-state notifications; nothing happens when
// no parameter has this ID.
constexpr const char* kPreviewParameterID = "PreviewID";
constexpr const char* kSourceFile = "AAX_CEffectParameters";
constexpr int32_t kAssertFlags = 1;

bool isControlsChunk (AAX_CTypeID chunkID) { return chunkID == kControlsChunkID; }

// Keeps relative changes in range: a current value of 0.9 moved by 0.25 gives 1.0, and 0.1 moved
// by -0.3 gives 0.0.
double clampToUnit (double value) { return std::max (0.0, std::min (1.0, value)); }
} // namespace

AAX_CEffectParameters::AAX_CEffectParameters() = default;

AAX_CEffectParameters::~AAX_CEffectParameters()
{
    // A host that never uninitialised the effect leaves the proxies here; the parameters
    // go first, since they unregister through the automation delegate.
    mParameterManager.RemoveAllParameters();
    delete mController;
    delete mAutomationDelegate;
    delete mTransport;
}

//==============================================================================
ACFRESULT AAX_CEffectParameters::InternalQueryInterface (const acfIID& riid, void** ppvObjOut)
{
    // A null out pointer goes to the base, which refuses it.
    if (ppvObjOut != nullptr
        && (riid == IID_IAAXEffectParametersV1 || riid == IID_IAAXEffectParametersV2 || riid == IID_IAAXEffectParametersV3
            || riid == IID_IAAXEffectParametersV4))
    {
        *ppvObjOut = static_cast<AAX_IACFEffectParameters*> (this);
        AddRef();
        return ACF_OK;
    }

    return CACFUnknown::InternalQueryInterface (riid, ppvObjOut);
}

AAX_Result AAX_CEffectParameters::Initialize (IACFUnknown* iController)
{
    // Initialised again without Uninitialize: end the first life before starting the next,
    // so neither its parameters nor its proxies are left behind.
    if (mController != nullptr || mAutomationDelegate != nullptr || mTransport != nullptr)
        Uninitialize();

    mController = new AAX_VController (iController);
    mAutomationDelegate = new AAX_VAutomationDelegate (iController);
    mTransport = new AAX_VTransport (iController);

    // The manager and dispatcher are wired to the new proxies before the EffectInit hook runs, so
    // whatever the hook does with them finds them ready.
    mParameterManager.Initialize (mAutomationDelegate);
    mPacketDispatcher.Initialize (mController, this);

    // A failing EffectInit returns at once with the proxies kept; a later Uninitialize or the
    // destructor removes them.
    if (const AAX_Result result = EffectInit(); result != AAX_SUCCESS)
        return result;

    // The bypass ID is filtered from saved state, so saving, restoring and comparing chunks all
    // leave it alone.
    AAX_CString bypassID;
    GetMasterBypassParameter (&bypassID);
    FilterParameterIDOnSave (bypassID.Get());

    int32_t numParameters = 0;

    if (GetNumberOfParameters (&numParameters) == AAX_SUCCESS && numParameters > 0)
    {
        // Counts the parameters that go into chunks: 10 parameters with the bypass filtered give
        // 9.
        mNumChunkedParameters = numParameters - static_cast<int32_t> (mFilteredParameters.size());

        if (mNumChunkedParameters < 0)
            AAX_CHostServices::Assert (kSourceFile, 128, "mNumChunkedParameters >= 0", kAssertFlags);
    }

    return AAX_SUCCESS;
}

AAX_Result AAX_CEffectParameters::Uninitialize()
{
    // Parameters go before the automation delegate is deleted, since they unregister through it.
    // The manager and dispatcher are then detached, so neither keeps the freed proxies.
    mParameterManager.RemoveAllParameters();
    mParameterManager.Initialize (nullptr);
    mPacketDispatcher.Initialize (nullptr, this);

    delete mController;
    mController = nullptr;
    delete mAutomationDelegate;
    mAutomationDelegate = nullptr;
    delete mTransport;
    mTransport = nullptr;
    return AAX_SUCCESS;
}

AAX_Result AAX_CEffectParameters::NotificationReceived (AAX_CTypeID inNotificationType, const void* inNotificationData,
                                                        uint32_t inNotificationDataSize)
{
    // Needs at least four bytes of data. memcpy reads them without assuming the pointer is
    // aligned, and any nonzero state turns the preview parameter on. Other notifications are
    // ignored and still succeed.
    if (inNotificationType == AAX_eNotificationEvent_ASPreviewState && inNotificationData != nullptr
        && inNotificationDataSize >= sizeof (int32_t))
    {
        if (auto* preview = mParameterManager.GetParameterByID (kPreviewParameterID))
        {
            int32_t state = 0;
            std::memcpy (&state, inNotificationData, sizeof (state));
            preview->SetValueWithBool (state != 0);
        }
    }

    return AAX_SUCCESS;
}

//==============================================================================
AAX_Result AAX_CEffectParameters::GetNumberOfParameters (int32_t* oNumControls) const
{
    *oNumControls = mParameterManager.NumParameters();
    return AAX_SUCCESS;
}

AAX_Result AAX_CEffectParameters::GetMasterBypassParameter (AAX_IString* oIDString) const
{
    // The default bypass ID is reported only when such a parameter exists; otherwise the ID is
    // empty.
    oIDString->Set (mParameterManager.GetParameterByID (cDefaultMasterBypassID) != nullptr ? cDefaultMasterBypassID : "");
    return AAX_SUCCESS;
}

AAX_Result AAX_CEffectParameters::GetParameterIsAutomatable (AAX_CParamID iParameterID, AAX_CBoolean* oAutomatable) const
{
    *oAutomatable = false;
    // oAutomatable was already cleared, so an unknown ID reports false as well as the error.
    const auto* parameter = mParameterManager.GetParameterByID (iParameterID);

    if (parameter == nullptr)
        return AAX_ERROR_INVALID_PARAMETER_ID;

    *oAutomatable = parameter->Automatable();
    return AAX_SUCCESS;
}

AAX_Result AAX_CEffectParameters::GetParameterNumberOfSteps (AAX_CParamID iParameterID, int32_t* oNumSteps) const
{
    const auto* parameter = mParameterManager.GetParameterByID (iParameterID);

    if (parameter == nullptr)
        return AAX_ERROR_INVALID_PARAMETER_ID;

    const auto numSteps = static_cast<int32_t> (parameter->GetNumberOfSteps());

    // A count that turns negative in the int32_t cast is reported as an error instead of being
    // passed on.
    if (numSteps < 0)
        return AAX_ERROR_SIGNED_INT_OVERFLOW;

    *oNumSteps = numSteps;
    return AAX_SUCCESS;
}

AAX_Result AAX_CEffectParameters::GetParameterName (AAX_CParamID iParameterID, AAX_IString* oName) const
{
    const auto* parameter = mParameterManager.GetParameterByID (iParameterID);
    // An unknown ID yields an empty name and still succeeds.
    oName->Set (parameter != nullptr ? parameter->Name().Get() : "");
    return AAX_SUCCESS;
}

AAX_Result AAX_CEffectParameters::GetParameterNameOfLength (AAX_CParamID iParameterID, AAX_IString* oName, int32_t iNameLength) const
{
    if (oName == nullptr)
        return AAX_ERROR_INVALID_STRING_CONVERSION;

    const auto* parameter = mParameterManager.GetParameterByID (iParameterID);

    if (parameter == nullptr)
    {
        oName->Set ("");
        return AAX_SUCCESS;
    }

    // The shortened name is capped at 255 characters before it is split.
    const std::string shortened = std::string (parameter->ShortenedName (iNameLength).Get()).substr (0, 255);

    // The name may carry several variants separated by line feeds: take the longest
    // one that fits, the first of them when several are equally long.
    std::vector<std::string> pieces;
    // Example: the lines "Frequency", "Freq" and "F" with iNameLength 5 give pieces of 9, 4 and 1
    // characters, so "Freq" is chosen; with 3, "F" is chosen.
    size_t start = 0;

    while (start < shortened.size())
    {
        const size_t end = std::min (shortened.find ('\n', start), shortened.size());
        pieces.push_back (shortened.substr (start, end - start));
        start = end + 1;
    }

    // A trailing line feed adds an empty last piece, and empty pieces are never chosen.
    if (! shortened.empty() && shortened.back() == '\n')
        pieces.emplace_back();

    const std::string* best = nullptr;

    for (const auto& piece : pieces)
    {
        const auto length = static_cast<int64_t> (piece.size());

        // The length is widened, so a negative iNameLength fits no piece.
        if (length > 0 && length <= iNameLength && (best == nullptr || piece.size() > best->size()))
            best = &piece;
    }

    // When no piece fits, the whole shortened text is cut to iNameLength characters; "Frequency"
    // with 4 gives "Freq", and a length of 0 or less gives an empty name. An empty shortened name
    // gives no pieces and leaves oName untouched.
    if (best != nullptr)
        oName->Set (best->c_str());
    else if (! pieces.empty())
        oName->Set (iNameLength <= 0 ? "" : shortened.substr (0, static_cast<size_t> (iNameLength)).c_str());

    return AAX_SUCCESS;
}

AAX_Result AAX_CEffectParameters::GetParameterDefaultNormalizedValue (AAX_CParamID iParameterID, double* oValue) const
{
    const auto* parameter = mParameterManager.GetParameterByID (iParameterID);

    if (parameter == nullptr)
        return AAX_ERROR_INVALID_PARAMETER_ID;

    *oValue = parameter->GetNormalizedDefaultValue();
    return AAX_SUCCESS;
}

AAX_Result AAX_CEffectParameters::SetParameterDefaultNormalizedValue (AAX_CParamID iParameterID, double iValue)
{
    auto* parameter = mParameterManager.GetParameterByID (iParameterID);

    if (parameter == nullptr)
        return AAX_ERROR_INVALID_PARAMETER_ID;

    parameter->SetNormalizedDefaultValue (iValue);
    return AAX_SUCCESS;
}

AAX_Result AAX_CEffectParameters::GetParameterType (AAX_CParamID iParameterID, AAX_EParameterType* oParameterType) const
{
    const auto* parameter = mParameterManager.GetParameterByID (iParameterID);

    if (parameter == nullptr)
        return AAX_ERROR_INVALID_PARAMETER_ID;

    *oParameterType = parameter->GetType();
    return AAX_SUCCESS;
}

AAX_Result AAX_CEffectParameters::GetParameterOrientation (AAX_CParamID iParameterID, AAX_EParameterOrientation* oParameterOrientation) const
{
    const auto* parameter = mParameterManager.GetParameterByID (iParameterID);

    if (parameter == nullptr)
        return AAX_ERROR_INVALID_PARAMETER_ID;

    *oParameterOrientation = parameter->GetOrientation();
    return AAX_SUCCESS;
}

AAX_Result AAX_CEffectParameters::GetParameter (AAX_CParamID iParameterID, AAX_IParameter** oParameter)
{
    *oParameter = mParameterManager.GetParameterByID (iParameterID);
    // *oParameter is written before the check, so an unknown ID leaves it null.
    return *oParameter != nullptr ? AAX_SUCCESS : AAX_ERROR_INVALID_PARAMETER_ID;
}

AAX_Result AAX_CEffectParameters::GetParameterIndex (AAX_CParamID iParameterID, int32_t* oControlIndex) const
{
    *oControlIndex = -1;

    // Scans by index and returns the first parameter whose identifier matches exactly; the index
    // stays -1 on any failure.
    if (iParameterID == nullptr)
        return AAX_ERROR_INVALID_PARAMETER_ID;

    for (int32_t i = 0; i < mParameterManager.NumParameters(); ++i)
    {
        const auto* parameter = mParameterManager.GetParameter (i);

        if (parameter != nullptr && std::strcmp (parameter->Identifier(), iParameterID) == 0)
        {
            *oControlIndex = i;
            return AAX_SUCCESS;
        }
    }

    return AAX_ERROR_INVALID_PARAMETER_ID;
}

AAX_Result AAX_CEffectParameters::GetParameterIDFromIndex (int32_t iControlIndex, AAX_IString* oParameterIDString) const
{
    const auto* parameter = mParameterManager.GetParameter (iControlIndex);

    // An out-of-range index gives an empty ID along with the error.
    if (parameter == nullptr)
    {
        oParameterIDString->Set ("");
        return AAX_ERROR_INVALID_PARAMETER_ID;
    }

    oParameterIDString->Set (parameter->Identifier());
    return AAX_SUCCESS;
}

// Reports 0 with AAX_ERROR_UNIMPLEMENTED for every parameter and selector.
AAX_Result AAX_CEffectParameters::GetParameterValueInfo (AAX_CParamID, int32_t, int32_t* oValue) const
{
    *oValue = 0;
    return AAX_ERROR_UNIMPLEMENTED;
}

AAX_Result AAX_CEffectParameters::GetParameterValueFromString (AAX_CParamID iParameterID, double* oValue,
                                                               const AAX_IString& iValueString) const
{
    const auto* parameter = mParameterManager.GetParameterByID (iParameterID);

    if (parameter == nullptr)
        return AAX_ERROR_INVALID_PARAMETER_ID;

    // The parameter converts the text itself, and a text it cannot parse is reported as a
    // conversion error.
    return parameter->GetNormalizedValueFromString (AAX_CString (iValueString), oValue) ? AAX_SUCCESS
                                                                                         : AAX_ERROR_INVALID_STRING_CONVERSION;
}

AAX_Result AAX_CEffectParameters::GetParameterStringFromValue (AAX_CParamID iParameterID, double iValue,
                                                               AAX_IString* oValueString, int32_t iMaxLength) const
{
    const auto* parameter = mParameterManager.GetParameterByID (iParameterID);

    if (parameter == nullptr)
        return AAX_ERROR_INVALID_PARAMETER_ID;

    AAX_CString text;

    // Conversion to text is left to the parameter, limited to iMaxLength; a refusal leaves
    // oValueString unchanged.
    if (! parameter->GetStringFromNormalizedValue (iValue, iMaxLength, text))
        return AAX_ERROR_INVALID_STRING_CONVERSION;

    oValueString->Set (text.Get());
    return AAX_SUCCESS;
}

AAX_Result AAX_CEffectParameters::GetParameterValueString (AAX_CParamID iParameterID, AAX_IString* oValueString,
                                                           int32_t iMaxLength) const
{
    const auto* parameter = mParameterManager.GetParameterByID (iParameterID);

    if (parameter == nullptr)
        return AAX_ERROR_INVALID_PARAMETER_ID;

    AAX_CString text;
    parameter->GetValueString (iMaxLength, &text);
    oValueString->Set (text.Get());
    return AAX_SUCCESS;
}

AAX_Result AAX_CEffectParameters::GetParameterNormalizedValue (AAX_CParamID iParameterID, double* oValuePtr) const
{
    const auto* parameter = mParameterManager.GetParameterByID (iParameterID);

    if (parameter == nullptr)
        return AAX_ERROR_INVALID_PARAMETER_ID;

    *oValuePtr = parameter->GetNormalizedValue();
    return AAX_SUCCESS;
}

AAX_Result AAX_CEffectParameters::SetParameterNormalizedValue (AAX_CParamID iParameterID, double iValue)
{
    auto* parameter = mParameterManager.GetParameterByID (iParameterID);

    if (parameter == nullptr)
        return AAX_ERROR_INVALID_PARAMETER_ID;

    // NaN and infinities are refused after the ID lookup, so an unknown ID reports its own error
    // first.
    if (! std::isfinite (iValue))
        return AAX_ERROR_INVALID_ARGUMENT;

    parameter->SetNormalizedValue (iValue);
    return AAX_SUCCESS;
}

AAX_Result AAX_CEffectParameters::SetParameterNormalizedRelative (AAX_CParamID iParameterID, double iValue)
{
    double current = 0.0;

    if (const AAX_Result result = GetParameterNormalizedValue (iParameterID, &current); result != AAX_SUCCESS)
        return result;

    // Adds iValue to the current normalized value and clamps the sum, so 0.8 plus 0.5 sets 1.0.
    return SetParameterNormalizedValue (iParameterID, clampToUnit (current + iValue));
}

AAX_Result AAX_CEffectParameters::TouchParameter (AAX_CParamID iParameterID)
{
    auto* parameter = mParameterManager.GetParameterByID (iParameterID);

    if (parameter == nullptr)
        return AAX_ERROR_INVALID_PARAMETER_ID;

    parameter->Touch();
    return AAX_SUCCESS;
}

AAX_Result AAX_CEffectParameters::ReleaseParameter (AAX_CParamID iParameterID)
{
    auto* parameter = mParameterManager.GetParameterByID (iParameterID);

    if (parameter == nullptr)
        return AAX_ERROR_INVALID_PARAMETER_ID;

    parameter->Release();
    return AAX_SUCCESS;
}

AAX_Result AAX_CEffectParameters::Reserved26() { return AAX_SUCCESS; }

// Applies a value that the host sends, marks its packet dirty for the next GenerateCoefficients,
// and counts a change for GetNumberOfChanges.
AAX_Result AAX_CEffectParameters::UpdateParameterNormalizedValue (AAX_CParamID iParameterID, double iValue, AAX_EUpdateSource)
{
    auto* parameter = mParameterManager.GetParameterByID (iParameterID);

    if (parameter == nullptr)
        return AAX_ERROR_INVALID_PARAMETER_ID;

    // Read before the update, so the change test compares against the old value.
    const double previous = parameter->GetNormalizedValue();
    parameter->UpdateNormalizedValue (iValue);
    const AAX_Result result = mPacketDispatcher.SetDirty (iParameterID);

    // With this test, a NaN on either side counts as a change.
    if (! (iValue == previous))
        ++mNumPlugInChanges;

    return result;
}

AAX_Result AAX_CEffectParameters::UpdateParameterNormalizedRelative (AAX_CParamID iParameterID, double iValue)
{
    double current = 0.0;

    if (const AAX_Result result = GetParameterNormalizedValue (iParameterID, &current); result != AAX_SUCCESS)
        return result;

    // Goes through the update path rather than SetParameterNormalizedValue, so the packet is
    // marked dirty and the change is counted.
    return UpdateParameterNormalizedValue (iParameterID, clampToUnit (current + iValue), AAX_eUpdateSource_Unspecified);
}

AAX_Result AAX_CEffectParameters::GenerateCoefficients()
{
    // Sends the packets that UpdateParameterNormalizedValue marked dirty.
    return mPacketDispatcher.Dispatch();
}

AAX_Result AAX_CEffectParameters::ResetFieldData (AAX_CFieldIndex, void* oData, uint32_t inDataSize) const
{
    // Every field is reset to zeros, whatever its index.
    std::memset (oData, 0, inDataSize);
    return AAX_SUCCESS;
}

//==============================================================================
AAX_Result AAX_CEffectParameters::GetNumberOfChunks (int32_t* oNumChunks) const
{
    *oNumChunks = 1;
    return AAX_SUCCESS;
}

AAX_Result AAX_CEffectParameters::GetChunkIDFromIndex (int32_t iIndex, AAX_CTypeID* oChunkID) const
{
    // Only index 0 exists, matching the single chunk that GetNumberOfChunks reports.
    if (iIndex != 0)
    {
        *oChunkID = 0;
        return AAX_ERROR_INVALID_CHUNK_INDEX;
    }

    *oChunkID = kControlsChunkID;
    return AAX_SUCCESS;
}

AAX_Result AAX_CEffectParameters::GetChunkSize (AAX_CTypeID iChunkID, uint32_t* oSize) const
{
    if (oSize == nullptr)
        return AAX_ERROR_NULL_ARGUMENT;

    if (! isControlsChunk (iChunkID))
    {
        *oSize = 0;
        return AAX_ERROR_INVALID_CHUNK_ID;
    }

    // Rebuilds the chunk from current values and records its size in mChunkSize, which GetChunk
    // checks against.
    BuildChunkData();
    mChunkSize = mChunkParser.GetChunkDataSize();

    if (mChunkSize < 0)
        return AAX_ERROR_INCORRECT_CHUNK_SIZE;

    *oSize = static_cast<uint32_t> (mChunkSize);
    return AAX_SUCCESS;
}

AAX_Result AAX_CEffectParameters::GetChunk (AAX_CTypeID iChunkID, AAX_SPlugInChunk* oChunk) const
{
    if (oChunk == nullptr)
        return AAX_ERROR_NULL_ARGUMENT;

    if (! isControlsChunk (iChunkID))
        return AAX_ERROR_INVALID_CHUNK_ID;

    BuildChunkData();

    // The host sized the block from the last GetChunkSize; anything else would overrun it.
    if (mChunkSize == 0 || mChunkParser.GetChunkDataSize() != mChunkSize)
        return AAX_ERROR_INCORRECT_CHUNK_SIZE;

    oChunk->fVersion = mChunkParser.GetChunkVersion();
    // Zeroing first and copying one byte less keeps the name zero-terminated even when it has to
    // be cut.
    std::memset (oChunk->fName, 0, sizeof (oChunk->fName));
    std::strncpy (reinterpret_cast<char*> (oChunk->fName), kControlsChunkName, sizeof (oChunk->fName) - 1);
    // Writes the rebuilt records into oChunk->fData and sets fSize on success.
    return mChunkParser.GetChunkData (oChunk);
}

// Checks each saved float or double parameter whose record is present. The stored value is
// converted to normalized form and back, and a value that does not come back unchanged within a
// relative tolerance is unusable. Returns the record index, as FindName gives it, of the earliest
// unusable record, or -1 when there is none. Integer, boolean and string parameters never count as
// unusable, and neither do values missing from the chunk.
int32_t AAX_CEffectParameters::FirstUnusableRecord() const
{
    int32_t first = -1;

    for (int32_t i = 0; i < mParameterManager.NumParameters(); ++i)
    {
        const auto* parameter = mParameterManager.GetParameter (i);

        if (parameter == nullptr || mFilteredParameters.count (parameter->Identifier()) != 0)
            continue;

        const char* identifier = parameter->Identifier();
        float current = 0.0f;
        double stored = 0.0;
        bool usable = true;

        if (parameter->GetValueAsFloat (&current))
        {
            if (! mChunkParser.FindDouble (identifier, &stored))
                continue;

            // In range when the parameter takes the value as it is, without constraining it.
            double normalised = 0.0;
            float taken = 0.0f;
            // Float parameters were saved widened to double, so the stored value is narrowed back
            // before the check.
            const auto value = static_cast<float> (stored);
            // The tolerance scales with the value: for 1000.0f a difference up to 0.001 is
            // accepted, and for 0.5f up to 1e-6.
            usable = std::isfinite (value) && parameter->GetNormalizedValueFromFloat (value, &normalised)
                  && parameter->GetFloatFromNormalizedValue (normalised, &taken)
                  && std::abs (taken - value) <= 1.0e-6f * std::max (1.0f, std::abs (value));
        }
        else if (parameter->GetValueAsDouble (&stored))
        {
            // stored held the current value from GetValueAsDouble, and FindDouble overwrites it
            // with the saved one.
            if (! mChunkParser.FindDouble (identifier, &stored))
                continue;

            double normalised = 0.0;
            double taken = 0.0;
            usable = std::isfinite (stored) && parameter->GetNormalizedValueFromDouble (stored, &normalised)
                  && parameter->GetDoubleFromNormalizedValue (normalised, &taken)
                  && std::abs (taken - stored) <= 1.0e-12 * std::max (1.0, std::abs (stored));
        }

        if (! usable)
        {
            const auto position = mChunkParser.FindName (identifier);

            // Keeps the smallest record index among the unusable records.
            if (position >= 0 && (first < 0 || position < first))
                first = position;
        }
    }

    return first;
}

// Restores every non-filtered parameter whose value is in the chunk with a matching type;
// parameters without a record keep their values. Success is returned even when the chunk was
// malformed and was parsed only in part.
AAX_Result AAX_CEffectParameters::SetChunk (AAX_CTypeID iChunkID, const AAX_SPlugInChunk* iChunk)
{
    if (iChunk == nullptr)
        return AAX_ERROR_NULL_ARGUMENT;

    if (! isControlsChunk (iChunkID))
        return AAX_ERROR_INVALID_CHUNK_ID;

    mChunkParser.LoadChunk (iChunk);

    // A value no parameter can take ends the chunk there, as a record that does not fit does.
    const int32_t end = FirstUnusableRecord();

    for (int32_t i = 0; i < mParameterManager.NumParameters(); ++i)
    {
        auto* parameter = mParameterManager.GetParameter (i);

        if (parameter == nullptr || mFilteredParameters.count (parameter->Identifier()) != 0)
            continue;

        // With an unusable record at index end, only parameters whose records come earlier are
        // restored. For example, with records 0 to 5 and end 3, records 0, 1 and 2 are applied,
        // and the rest keep their current values.
        if (end >= 0)
        {
            const auto position = mChunkParser.FindName (parameter->Identifier());

            if (position < 0 || position >= end)
                continue;
        }

        const char* identifier = parameter->Identifier();
        float floatValue = 0.0f;
        int32_t intValue = 0;
        bool boolValue = false;
        double doubleValue = 0.0;
        AAX_CString text;

        // The first getter that succeeds fixes the type, in the same order as BuildChunkData, so
        // each value is read back as the kind it was written: floats from doubles, and booleans
        // from 32-bit 0 or 1.
        if (parameter->GetValueAsFloat (&floatValue))
        {
            if (mChunkParser.FindDouble (identifier, &doubleValue))
                parameter->SetValueWithFloat (static_cast<float> (doubleValue));
        }
        else if (parameter->GetValueAsInt32 (&intValue))
        {
            if (mChunkParser.FindInt32 (identifier, &intValue))
                parameter->SetValueWithInt32 (intValue);
        }
        else if (parameter->GetValueAsBool (&boolValue))
        {
            // Any nonzero stored integer restores the boolean as true.
            if (mChunkParser.FindInt32 (identifier, &intValue))
                parameter->SetValueWithBool (intValue != 0);
        }
        else if (parameter->GetValueAsDouble (&doubleValue))
        {
            if (mChunkParser.FindDouble (identifier, &doubleValue))
                parameter->SetValueWithDouble (doubleValue);
        }
        else if (parameter->GetValueAsString (&text))
        {
            if (mChunkParser.FindString (identifier, &text))
                parameter->SetValueWithString (text);
        }
    }

    return AAX_SUCCESS;
}

// Answers whether the current parameter values equal those in iChunkP. A chunk with another ID
// counts as equal. Otherwise each non-filtered parameter needs a stored value of its own type that
// matches, and the first mismatch or missing value answers false.
AAX_Result AAX_CEffectParameters::CompareActiveChunk (const AAX_SPlugInChunk* iChunkP, AAX_CBoolean* oIsEqual) const
{
    if (iChunkP == nullptr || oIsEqual == nullptr)
        return AAX_ERROR_NULL_ARGUMENT;

    if (! isControlsChunk (iChunkP->fChunkID))
    {
        *oIsEqual = true;
        return AAX_SUCCESS;
    }

    *oIsEqual = false;
    // Loading replaces the parser state that BuildChunkData left. GetChunkSize and GetChunk
    // rebuild that state before use, so they are not disturbed.
    mChunkParser.LoadChunk (iChunkP);

    for (int32_t i = 0; i < mParameterManager.NumParameters(); ++i)
    {
        const auto* parameter = mParameterManager.GetParameter (i);

        if (parameter == nullptr)
        {
            AAX_CHostServices::Assert (kSourceFile, 667, "NULL != parameter", kAssertFlags);
            continue;
        }

        const char* identifier = parameter->Identifier();

        if (mFilteredParameters.count (identifier) != 0)
            continue;

        float floatValue = 0.0f;
        int32_t intValue = 0;
        bool boolValue = false;
        double doubleValue = 0.0;
        AAX_CString text;
        bool equal = true;

        if (parameter->GetValueAsFloat (&floatValue))
        {
            double stored = 0.0;
            // Compared at float precision, since floats are saved widened to double.
            equal = mChunkParser.FindDouble (identifier, &stored) && static_cast<float> (stored) == floatValue;
        }
        else if (parameter->GetValueAsInt32 (&intValue))
        {
            int32_t stored = 0;
            equal = mChunkParser.FindInt32 (identifier, &stored) && stored == intValue;
        }
        else if (parameter->GetValueAsBool (&boolValue))
        {
            int32_t stored = 0;
            equal = mChunkParser.FindInt32 (identifier, &stored) && (stored != 0) == boolValue;
        }
        else if (parameter->GetValueAsDouble (&doubleValue))
        {
            double stored = 0.0;
            // Doubles are also compared at float precision, so 0.1 and 0.1 + 1e-12 count as equal.
            equal = mChunkParser.FindDouble (identifier, &stored)
                 && static_cast<float> (stored) == static_cast<float> (doubleValue);
        }
        else if (parameter->GetValueAsString (&text))
        {
            AAX_CString stored;
            equal = mChunkParser.FindString (identifier, &stored) && std::strcmp (stored.Get(), text.Get()) == 0;
        }

        if (! equal)
            return AAX_SUCCESS;
    }

    *oIsEqual = true;
    return AAX_SUCCESS;
}

AAX_Result AAX_CEffectParameters::GetNumberOfChanges (int32_t* oNumChanges) const
{
    // A negative count leaves *oNumChanges as the caller set it, and the call still succeeds.
    if (const int32_t changes = mNumPlugInChanges.load(); changes >= 0)
        *oNumChanges = changes;

    return AAX_SUCCESS;
}

//==============================================================================
AAX_Result AAX_CEffectParameters::Reserved38() { return AAX_SUCCESS; }

AAX_Result AAX_CEffectParameters::GetCurveData (AAX_CTypeID, const float*, uint32_t, float*) const
{
    return AAX_ERROR_UNIMPLEMENTED;
}

// Reports no custom data: zero bytes written, for any type.
AAX_Result AAX_CEffectParameters::GetCustomData (AAX_CTypeID, uint32_t, void*, uint32_t* oDataWritten) const
{
    *oDataWritten = 0;
    return AAX_SUCCESS;
}

AAX_Result AAX_CEffectParameters::Reserved41() { return AAX_SUCCESS; }
AAX_Result AAX_CEffectParameters::Reserved42() { return AAX_SUCCESS; }
AAX_Result AAX_CEffectParameters::Reserved43() { return AAX_ERROR_UNIMPLEMENTED; }
AAX_Result AAX_CEffectParameters::Reserved44() { return AAX_SUCCESS; }
AAX_Result AAX_CEffectParameters::Reserved45() { return AAX_SUCCESS; }

AAX_Result AAX_CEffectParameters::GetCurveDataMeterIds (AAX_CTypeID, uint32_t*, uint32_t*) const
{
    return AAX_ERROR_UNIMPLEMENTED;
}

AAX_Result AAX_CEffectParameters::GetCurveDataDisplayRange (AAX_CTypeID, float*, float*, float*, float*) const
{
    return AAX_ERROR_UNIMPLEMENTED;
}

AAX_Result AAX_CEffectParameters::UpdatePageTable (uint32_t inTableType, int32_t inTablePageSize, IACFUnknown*,
                                                   IACFUnknown* ioPageTableUnknown) const
{
    // A missing or unsupported page table means success with nothing done. Otherwise the overload
    // below fills the table, and by default that overload reports AAX_ERROR_UNIMPLEMENTED.
    if (ioPageTableUnknown == nullptr)
        return AAX_SUCCESS;

    AAX_VPageTable pageTable (ioPageTableUnknown);

    if (! pageTable.IsSupported())
        return AAX_SUCCESS;

    return UpdatePageTable (inTableType, inTablePageSize, pageTable);
}

AAX_Result AAX_CEffectParameters::UpdatePageTable (uint32_t, int32_t, AAX_IPageTable&) const
{
    return AAX_ERROR_UNIMPLEMENTED;
}

// Hook that Initialize runs after the proxies, manager and dispatcher are set up; Initialize
// returns its failure.
AAX_Result AAX_CEffectParameters::EffectInit()
{
    return AAX_SUCCESS;
}

//==============================================================================
void AAX_CEffectParameters::FilterParameterIDOnSave (AAX_CParamID iParameterID)
{
    if (iParameterID != nullptr)
        mFilteredParameters.insert (iParameterID);
}

// Refills mChunkParser with one record per non-filtered parameter, typed by the first of its value
// getters that succeeds. Floats are widened to double and booleans are saved as 32-bit 0 or 1;
// parameters that no getter accepts are left out.
void AAX_CEffectParameters::BuildChunkData() const
{
    // Clear also resets the FindName cursor, so later lookups start from the first record.
    mChunkParser.Clear();

    for (int32_t i = 0; i < mParameterManager.NumParameters(); ++i)
    {
        const auto* parameter = mParameterManager.GetParameter (i);

        if (parameter == nullptr)
        {
            AAX_CHostServices::Assert (kSourceFile, 815, "NULL != parameter", kAssertFlags);
            continue;
        }

        const char* identifier = parameter->Identifier();

        if (mFilteredParameters.count (identifier) != 0)
            continue;

        float floatValue = 0.0f;
        int32_t intValue = 0;
        bool boolValue = false;
        double doubleValue = 0.0;
        AAX_CString text;

        if (parameter->GetValueAsFloat (&floatValue))
            mChunkParser.AddDouble (identifier, static_cast<double> (floatValue));
        else if (parameter->GetValueAsInt32 (&intValue))
            mChunkParser.AddInt32 (identifier, intValue);
        else if (parameter->GetValueAsBool (&boolValue))
            mChunkParser.AddInt32 (identifier, boolValue ? 1 : 0);
        else if (parameter->GetValueAsDouble (&doubleValue))
            mChunkParser.AddDouble (identifier, doubleValue);
        else if (parameter->GetValueAsString (&text))
            mChunkParser.AddString (identifier, text);
    }
}

// The proxies are null before Initialize and after Uninitialize.
AAX_IController* AAX_CEffectParameters::Controller() { return mController; }
const AAX_IController* AAX_CEffectParameters::Controller() const { return mController; }
AAX_ITransport* AAX_CEffectParameters::Transport() { return mTransport; }
const AAX_ITransport* AAX_CEffectParameters::Transport() const { return mTransport; }
