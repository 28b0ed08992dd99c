/*
 * Reference-counted base of the plug-in's component objects. A nested private unknown forwards
 * QueryInterface, AddRef and Release to the object's Internal methods, and the outer-unknown
 * pointer starts by pointing at it. A global atomic counts live objects across construction and
 * destruction. When Release brings the count to zero, FinalRelease runs and then FinalDelete
 * destroys the object.
 */
#include "CACFUnknown.h"

#include "AAX_UIDs.h"

std::atomic<int32_t> sLiveObjectCount { 0 };

CACFUnknown::CACFUnknown() : m_pUnkOuter (&m_UnkPrivate), m_UnkPrivate (this)
{
    sLiveObjectCount.fetch_add (1, std::memory_order_relaxed);
}

CACFUnknown::~CACFUnknown()
{
    sLiveObjectCount.fetch_sub (1, std::memory_order_acq_rel);
}

ACFRESULT CACFUnknown::FinalConstruct()
{
    return ACF_OK;
}

void CACFUnknown::FinalRelease()
{
}

void CACFUnknown::FinalDelete()
{
    delete this;
}

ACFRESULT CACFUnknown::InternalQueryInterface (const acfIID& riid, void** ppvObjOut)
{
    // A null output pointer is refused before anything is written. Otherwise the output is cleared
    // first, so a refused interface leaves it null.
    if (ppvObjOut == nullptr)
        return ACF_E_POINTER;

    *ppvObjOut = nullptr;

    if (IsEqualInterfaceID (riid, IID_IACFUnknown))
    {
        IACFUnknown* const inner = &m_UnkPrivate;
        *ppvObjOut = inner;
        inner->AddRef();
        return ACF_OK;
    }

    return ACF_E_NOINTERFACE;
}

acfUInt32 CACFUnknown::InternalAddRef()
{
    return static_cast<acfUInt32> (m_cRef.fetch_add (1, std::memory_order_relaxed) + 1);
}

acfUInt32 CACFUnknown::InternalRelease()
{
    const int32_t count = m_cRef.fetch_sub (1, std::memory_order_acq_rel) - 1;

    if (count == 0)
    {
        FinalRelease();
        FinalDelete();
    }

    return static_cast<acfUInt32> (count);
}

ACFRESULT CACFUnknown::PrivateUnknown::QueryInterface (const acfIID& riid, void** ppvObjOut)
{
    return m_This->InternalQueryInterface (riid, ppvObjOut);
}

acfUInt32 CACFUnknown::PrivateUnknown::AddRef()
{
    return m_This->InternalAddRef();
}

acfUInt32 CACFUnknown::PrivateUnknown::Release()
{
    return m_This->InternalRelease();
}
