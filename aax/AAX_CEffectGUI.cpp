/*
 * Base effect GUI object handed to the host. Initialize wraps the host controller in controller
 * and transport proxies, keeps one reference to the effect-parameters interface when the
 * controller offers it, and calls CreateViewContents. SetViewContainer attaches or detaches the
 * host view through an AAX_VViewContainer proxy: it calls CreateViewContainer and
 * UpdateAllParameters on attach, and DeleteViewContainer on detach. Uninitialize detaches any view
 * before dropping the parameters reference and the proxies, so the view hooks still find them.
 */
#include "AAX_CEffectGUI.h"

#include "AAX_CString.h"
#include "AAX_UIDs.h"
#include "AAX_VController.h"
#include "AAX_VTransport.h"
#include "AAX_VViewContainer.h"

AAX_CEffectGUI::AAX_CEffectGUI() = default;

AAX_CEffectGUI::~AAX_CEffectGUI()
{
    // The derived class that could detach the view is gone by now, so only the proxy
    // goes; a host detaches the view before it lets go of the GUI object.
    delete mViewContainer;
    ReleaseEffectParameters();
    delete mController;
    delete mTransport;
}

ACFRESULT AAX_CEffectGUI::InternalQueryInterface (const acfIID& riid, void** ppvObjOut)
{
    // A null out pointer goes to the base, which refuses it.
    if (ppvObjOut != nullptr && riid == IID_IAAXEffectGUIV1)
    {
        *ppvObjOut = static_cast<AAX_IACFEffectGUI*> (this);
        AddRef();
        return ACF_OK;
    }

    return CACFUnknown::InternalQueryInterface (riid, ppvObjOut);
}

AAX_Result AAX_CEffectGUI::Initialize (IACFUnknown* iController)
{
    // Fails before any proxy is created, leaving the object as it was.
    if (iController == nullptr)
        return AAX_ERROR_NOT_INITIALIZED;

    mController = new AAX_VController (iController);

    void* effect = nullptr;

    // QueryInterface hands back a counted reference, which ReleaseEffectParameters later gives up.
    // Without the interface, mEffectParameters is not assigned here.
    if (iController->QueryInterface (IID_IAAXEffectParametersV1, &effect) == ACF_OK)
        mEffectParameters = static_cast<AAX_IACFEffectParameters*> (effect);

    mTransport = new AAX_VTransport (iController);
    CreateViewContents();
    return AAX_SUCCESS;
}

AAX_Result AAX_CEffectGUI::Uninitialize()
{
    if (mViewContainer != nullptr)
        SetViewContainer (nullptr);

    ReleaseEffectParameters();
    delete mController;
    mController = nullptr;
    delete mTransport;
    mTransport = nullptr;
    return AAX_SUCCESS;
}

AAX_Result AAX_CEffectGUI::Reserved3() { return AAX_SUCCESS; }

AAX_Result AAX_CEffectGUI::SetViewContainer (IACFUnknown* iViewContainer)
{
    if (iViewContainer == nullptr)
    {
        // DeleteViewContainer runs while mViewContainer still exists, so it can detach from the
        // view before the proxy goes.
        DeleteViewContainer();
        delete mViewContainer;
        mViewContainer = nullptr;
        return AAX_SUCCESS;
    }

    // The new proxy is built before the old one is deleted. CreateViewContainer then runs, and
    // UpdateAllParameters pushes every current parameter to the new view.
    auto* viewContainer = new AAX_VViewContainer (iViewContainer);
    delete mViewContainer;
    mViewContainer = viewContainer;

    CreateViewContainer();
    UpdateAllParameters();
    return AAX_SUCCESS;
}

AAX_Result AAX_CEffectGUI::GetViewSize (AAX_Point*) const { return AAX_SUCCESS; }
AAX_Result AAX_CEffectGUI::Reserved6() { return AAX_SUCCESS; }
AAX_Result AAX_CEffectGUI::Reserved7() { return AAX_SUCCESS; }
AAX_Result AAX_CEffectGUI::ParameterUpdated (AAX_CParamID) { return AAX_SUCCESS; }
AAX_Result AAX_CEffectGUI::GetCustomLabel (int32_t, AAX_IString*) const { return AAX_ERROR_NULL_OBJECT; }

AAX_Result AAX_CEffectGUI::SetControlHighlightInfo (AAX_CParamID, AAX_CBoolean, AAX_EHighlightColor)
{
    return AAX_SUCCESS;
}

// Calls ParameterUpdated with each parameter ID in index order. Indices whose ID lookup fails are
// skipped, and a missing interface or a failed count does nothing.
void AAX_CEffectGUI::UpdateAllParameters()
{
    if (mEffectParameters == nullptr)
        return;

    int32_t numParameters = 0;

    if (mEffectParameters->GetNumberOfParameters (&numParameters) != AAX_SUCCESS)
        return;

    for (int32_t i = 0; i < numParameters; ++i)
    {
        AAX_CString identifier;

        if (mEffectParameters->GetParameterIDFromIndex (i, &identifier) == AAX_SUCCESS)
            ParameterUpdated (identifier.Get());
    }
}

// Null when the object behind the interface is not also an AAX_IEffectParameters.
AAX_IEffectParameters* AAX_CEffectGUI::GetEffectParameters()
{
    return dynamic_cast<AAX_IEffectParameters*> (mEffectParameters);
}

const AAX_IEffectParameters* AAX_CEffectGUI::GetEffectParameters() const
{
    return dynamic_cast<const AAX_IEffectParameters*> (mEffectParameters);
}

AAX_IViewContainer* AAX_CEffectGUI::GetViewContainer() { return mViewContainer; }
const AAX_IViewContainer* AAX_CEffectGUI::GetViewContainer() const { return mViewContainer; }

AAX_EViewContainer_Type AAX_CEffectGUI::GetViewContainerType()
{
    // Gives AAX_eViewContainer_Type_NULL when no view is attached.
    return mViewContainer != nullptr ? static_cast<AAX_EViewContainer_Type> (mViewContainer->GetType())
                                     : AAX_eViewContainer_Type_NULL;
}

void* AAX_CEffectGUI::GetViewContainerPtr()
{
    return mViewContainer != nullptr ? mViewContainer->GetPtr() : nullptr;
}

// Nulls the pointer after releasing it, so a second call, as from the destructor after
// Uninitialize, releases nothing.
void AAX_CEffectGUI::ReleaseEffectParameters()
{
    if (mEffectParameters != nullptr)
        mEffectParameters->Release();

    mEffectParameters = nullptr;
}
