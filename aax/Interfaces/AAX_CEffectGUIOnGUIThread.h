#pragma once

#include "AAX_IEffectGUI.h"

// What the host holds in place of the plug-in's own GUI object: every host call, the
// creation and the final release included, is carried out on the GUI thread
// (AAX_CGUIThread), whichever thread of the host makes it.
class AAX_CEffectGUIOnGUIThread final : public AAX_IEffectGUI
{
public:
    using CreateProc = AAX_IEffectGUI* (AAX_CALLBACK*) ();

    // The plug-in's own creation routine, as the effect's description registered it.
    static void SetPluginCreateProc (CreateProc proc) noexcept;

    // The routine the host is given instead: creates the plug-in's GUI object on the GUI
    // thread and wraps it. Null when there is no routine or the object offers no GUI interface.
    static AAX_IEffectGUI* AAX_CALLBACK Create();

    ACFRESULT InternalQueryInterface (const acfIID& riid, void** ppvObjOut) override;

    AAX_Result Initialize (IACFUnknown* iController) override;
    AAX_Result Uninitialize() override;
    AAX_Result Reserved3() override;
    AAX_Result SetViewContainer (IACFUnknown* iViewContainer) override;
    AAX_Result GetViewSize (AAX_Point* oViewSize) const override;
    AAX_Result Reserved6() override;
    AAX_Result Reserved7() override;
    AAX_Result ParameterUpdated (AAX_CParamID inParamID) override;
    AAX_Result GetCustomLabel (int32_t iSelector, AAX_IString* oString) const override;
    AAX_Result SetControlHighlightInfo (AAX_CParamID iParameterID, AAX_CBoolean iIsHighlighted,
                                        AAX_EHighlightColor iColor) override;

private:
    explicit AAX_CEffectGUIOnGUIThread (AAX_IACFEffectGUI* inner) noexcept : mInner (inner) {}
    ~AAX_CEffectGUIOnGUIThread() override;

    template <typename Call>
    AAX_Result Forward (Call&& call) const;

    AAX_IACFEffectGUI* mInner; // one reference, let go of on the GUI thread
};
