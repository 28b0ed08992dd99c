/*
 * Wraps the host's view container, the host window that holds the effect's GUI. The constructor
 * queries versions 1 and 2 independently. Methods for a single parameter need version 1, and those
 * taking an array of parameter IDs need version 2. Each method answers a fixed fallback when its
 * version is missing, so the GUI can call any of them whether or not a container exists.
 */
#include "AAX_VViewContainer.h"

#include "ACFQuery.h"
#include "AAX_Enums.h"
#include "AAX_Errors.h"
#include "AAX_IACFViewContainer.h"
#include "AAX_UIDs.h"

AAX_VViewContainer::AAX_VViewContainer (IACFUnknown* pUnknown)
{
    // QueryInto clears each target before asking, so a null pUnknown or a refused version leaves
    // that pointer null.
    QueryInto (pUnknown, IID_IAAXViewContainerV1, mIViewContainer);
    QueryInto (pUnknown, IID_IAAXViewContainerV2, mIViewContainerV2);
}

// The host keeps the view container alive as long as it shows the view; the proxy lets go of
// its pointers without releasing them.
AAX_VViewContainer::~AAX_VViewContainer()
{
    mIViewContainerV2 = nullptr;
    mIViewContainer = nullptr;
}

int32_t AAX_VViewContainer::GetType ()
{
    // Without a container the type is AAX_eViewContainer_Type_NULL and GetPtr gives null, so GUI
    // code can test either one to learn whether a host window exists.
    if (mIViewContainer == nullptr)
        return AAX_eViewContainer_Type_NULL;

    return mIViewContainer->GetType ();
}

void* AAX_VViewContainer::GetPtr ()
{
    if (mIViewContainer == nullptr)
        return nullptr;

    return mIViewContainer->GetPtr ();
}

AAX_Result AAX_VViewContainer::GetModifiers (uint32_t* outModifiers)
{
    if (mIViewContainer == nullptr)
        return AAX_ERROR_UNIMPLEMENTED;

    return mIViewContainer->GetModifiers (outModifiers);
}

AAX_Result AAX_VViewContainer::SetViewSize (AAX_Point& inSize)
{
    // A resize with no container is reported as done rather than as an error, so a view that
    // resizes while detached sees no failure.
    if (mIViewContainer == nullptr)
        return AAX_SUCCESS;

    return mIViewContainer->SetViewSize (inSize);
}

AAX_Result AAX_VViewContainer::HandleParameterMouseDown (AAX_CParamID inParamID, uint32_t inModifiers)
{
    if (mIViewContainer == nullptr)
        return AAX_ERROR_UNIMPLEMENTED;

    return mIViewContainer->HandleParameterMouseDown (inParamID, inModifiers);
}

AAX_Result AAX_VViewContainer::HandleParameterMouseDrag (AAX_CParamID inParamID, uint32_t inModifiers)
{
    if (mIViewContainer == nullptr)
        return AAX_ERROR_UNIMPLEMENTED;

    return mIViewContainer->HandleParameterMouseDrag (inParamID, inModifiers);
}

AAX_Result AAX_VViewContainer::HandleParameterMouseUp (AAX_CParamID inParamID, uint32_t inModifiers)
{
    if (mIViewContainer == nullptr)
        return AAX_ERROR_UNIMPLEMENTED;

    return mIViewContainer->HandleParameterMouseUp (inParamID, inModifiers);
}

AAX_Result AAX_VViewContainer::HandleMultipleParametersMouseDown (const AAX_CParamID* inParamIDs, uint32_t inNumOfParams, uint32_t inModifiers)
{
    // Multi-parameter gestures have no version-1 fallback. Without version 2 they answer
    // AAX_ERROR_UNIMPLEMENTED rather than being split into single-parameter calls.
    if (mIViewContainerV2 == nullptr)
        return AAX_ERROR_UNIMPLEMENTED;

    return mIViewContainerV2->HandleMultipleParametersMouseDown (inParamIDs, inNumOfParams, inModifiers);
}

AAX_Result AAX_VViewContainer::HandleMultipleParametersMouseDrag (const AAX_CParamID* inParamIDs, uint32_t inNumOfParams, uint32_t inModifiers)
{
    if (mIViewContainerV2 == nullptr)
        return AAX_ERROR_UNIMPLEMENTED;

    return mIViewContainerV2->HandleMultipleParametersMouseDrag (inParamIDs, inNumOfParams, inModifiers);
}

AAX_Result AAX_VViewContainer::HandleMultipleParametersMouseUp (const AAX_CParamID* inParamIDs, uint32_t inNumOfParams, uint32_t inModifiers)
{
    if (mIViewContainerV2 == nullptr)
        return AAX_ERROR_UNIMPLEMENTED;

    return mIViewContainerV2->HandleMultipleParametersMouseUp (inParamIDs, inNumOfParams, inModifiers);
}
