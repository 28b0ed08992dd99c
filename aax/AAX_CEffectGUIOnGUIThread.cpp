/*
 * Wraps a plug-in GUI object so that every call reaches it on the GUI thread. SetPluginCreateProc
 * stores the factory used by Create. Create runs that factory through AAX_CGUIThread::Run, keeps
 * the AAX_IACFEffectGUI reference obtained from the result, and wraps it in a new
 * AAX_CEffectGUIOnGUIThread. Each interface method then forwards through Forward, and the
 * destructor also releases the inner reference on the GUI thread.
 */
#include "AAX_CEffectGUIOnGUIThread.h"

#include "AAX_CGUIThread.h"
#include "AAX_Errors.h"
#include "AAX_UIDs.h"

#include <atomic>

namespace
{
// Shared by all wrappers; it is null until SetPluginCreateProc is called, and Create returns null
// while it is.
std::atomic<AAX_CEffectGUIOnGUIThread::CreateProc> pluginCreateProc { nullptr };
}

void AAX_CEffectGUIOnGUIThread::SetPluginCreateProc (CreateProc proc) noexcept
{
    // The release store pairs with the acquire load in Create, so a thread that sees the pointer
    // also sees what was written before it was stored.
    pluginCreateProc.store (proc, std::memory_order_release);
}

AAX_IEffectGUI* AAX_CALLBACK AAX_CEffectGUIOnGUIThread::Create()
{
    const auto proc = pluginCreateProc.load (std::memory_order_acquire);

    if (proc == nullptr)
        return nullptr;

    // Written inside the GUI-thread call and read after Run returns, so Create depends on Run
    // having finished the call by then.
    AAX_IACFEffectGUI* inner = nullptr;

    AAX_CGUIThread::Run ([&] {
        if (auto* created = proc())
        {
            void* gui = nullptr;

            // Only an object that answers the GUI interface with a non-null pointer is kept.
            if (created->QueryInterface (IID_IAAXEffectGUIV1, &gui) == ACF_OK && gui != nullptr)
            {
                inner = static_cast<AAX_IACFEffectGUI*> (gui);
            }
            else
            {
                // Nobody holds it: one reference and its release delete it.
                created->AddRef();
                created->Release();
            }
        }
    });

    // Null when no factory is set, when the factory returned null, or when the object lacks the
    // GUI interface.
    return inner != nullptr ? new AAX_CEffectGUIOnGUIThread (inner) : nullptr;
}

AAX_CEffectGUIOnGUIThread::~AAX_CEffectGUIOnGUIThread()
{
    // The inner object is released on the GUI thread, the same thread it was created on.
    AAX_CGUIThread::Run ([this] { mInner->Release(); });
}

ACFRESULT AAX_CEffectGUIOnGUIThread::InternalQueryInterface (const acfIID& riid, void** ppvObjOut)
{
    if (ppvObjOut != nullptr && riid == IID_IAAXEffectGUIV1)
    {
        *ppvObjOut = static_cast<AAX_IACFEffectGUI*> (this);
        AddRef();
        return ACF_OK;
    }

    return CACFUnknown::InternalQueryInterface (riid, ppvObjOut);
}

// Runs call against the inner GUI on the GUI thread and returns its result. call and result are
// captured by reference, so the call must have finished by the time Run returns; otherwise the
// initial AAX_SUCCESS would be returned.
template <typename Call>
AAX_Result AAX_CEffectGUIOnGUIThread::Forward (Call&& call) const
{
    AAX_Result result = AAX_SUCCESS;
    AAX_CGUIThread::Run ([&] { result = call (*mInner); });
    return result;
}

AAX_Result AAX_CEffectGUIOnGUIThread::Initialize (IACFUnknown* iController)
{
    return Forward ([&] (AAX_IACFEffectGUI& gui) { return gui.Initialize (iController); });
}

AAX_Result AAX_CEffectGUIOnGUIThread::Uninitialize()
{
    return Forward ([] (AAX_IACFEffectGUI& gui) { return gui.Uninitialize(); });
}

AAX_Result AAX_CEffectGUIOnGUIThread::Reserved3()
{
    return Forward ([] (AAX_IACFEffectGUI& gui) { return gui.Reserved3(); });
}

AAX_Result AAX_CEffectGUIOnGUIThread::SetViewContainer (IACFUnknown* iViewContainer)
{
    return Forward ([&] (AAX_IACFEffectGUI& gui) { return gui.SetViewContainer (iViewContainer); });
}

AAX_Result AAX_CEffectGUIOnGUIThread::GetViewSize (AAX_Point* oViewSize) const
{
    return Forward ([&] (AAX_IACFEffectGUI& gui) { return gui.GetViewSize (oViewSize); });
}

AAX_Result AAX_CEffectGUIOnGUIThread::Reserved6()
{
    return Forward ([] (AAX_IACFEffectGUI& gui) { return gui.Reserved6(); });
}

AAX_Result AAX_CEffectGUIOnGUIThread::Reserved7()
{
    return Forward ([] (AAX_IACFEffectGUI& gui) { return gui.Reserved7(); });
}

AAX_Result AAX_CEffectGUIOnGUIThread::ParameterUpdated (AAX_CParamID inParamID)
{
    return Forward ([&] (AAX_IACFEffectGUI& gui) { return gui.ParameterUpdated (inParamID); });
}

AAX_Result AAX_CEffectGUIOnGUIThread::GetCustomLabel (int32_t iSelector, AAX_IString* oString) const
{
    return Forward ([&] (AAX_IACFEffectGUI& gui) { return gui.GetCustomLabel (iSelector, oString); });
}

AAX_Result AAX_CEffectGUIOnGUIThread::SetControlHighlightInfo (AAX_CParamID iParameterID, AAX_CBoolean iIsHighlighted,
                                                               AAX_EHighlightColor iColor)
{
    return Forward ([&] (AAX_IACFEffectGUI& gui) {
        return gui.SetControlHighlightInfo (iParameterID, iIsHighlighted, iColor);
    });
}
