/*
 * Owns the plugin's parameters in insertion order and also indexes them by identifier for lookup.
 * AddParameter hands each parameter the automation delegate stored by Initialize, so Initialize
 * must run first for parameters to receive it. The destructor frees every parameter.
 */
#include "AAX_CParameterManager.h"

#include "AAX_IParameter.h"

AAX_CParameterManager::AAX_CParameterManager() = default;

AAX_CParameterManager::~AAX_CParameterManager()
{
    RemoveAllParameters();
}

void AAX_CParameterManager::Initialize (AAX_IAutomationDelegate* iAutomationDelegate)
{
    mAutomationDelegate = iAutomationDelegate;
}

void AAX_CParameterManager::AddParameter (AAX_IParameter* iParameter)
{
    // Null parameters and duplicate identifiers are dropped, and the caller keeps ownership of any
    // parameter that is not added.
    if (iParameter == nullptr || mParametersByID.count (iParameter->Identifier()) != 0)
        return;

    iParameter->SetAutomationDelegate (mAutomationDelegate);
    mParameters.emplace_back (iParameter);
    // The map holds raw pointers to objects owned by mParameters, so the two containers must be
    // filled and cleared together.
    mParametersByID.emplace (iParameter->Identifier(), iParameter);
}

void AAX_CParameterManager::RemoveAllParameters()
{
    for (auto& parameter : mParameters)
        parameter.reset();

    mParameters.clear();
    mParametersByID.clear();
}

int32_t AAX_CParameterManager::NumParameters() const
{
    return static_cast<int32_t> (mParameters.size());
}

AAX_IParameter* AAX_CParameterManager::GetParameter (int32_t iIndex)
{
    // Any out-of-range index, including a negative one, gives null.
    return iIndex >= 0 && iIndex < NumParameters() ? mParameters[static_cast<size_t> (iIndex)].get() : nullptr;
}

const AAX_IParameter* AAX_CParameterManager::GetParameter (int32_t iIndex) const
{
    return iIndex >= 0 && iIndex < NumParameters() ? mParameters[static_cast<size_t> (iIndex)].get() : nullptr;
}

AAX_IParameter* AAX_CParameterManager::GetParameterByID (AAX_CParamID iIdentifier)
{
    if (iIdentifier == nullptr)
        return nullptr;

    const auto found = mParametersByID.find (iIdentifier);
    return found != mParametersByID.end() ? found->second : nullptr;
}

const AAX_IParameter* AAX_CParameterManager::GetParameterByID (AAX_CParamID iIdentifier) const
{
    // Reuses the non-const lookup, which changes no member.
    return const_cast<AAX_CParameterManager*> (this)->GetParameterByID (iIdentifier);
}
