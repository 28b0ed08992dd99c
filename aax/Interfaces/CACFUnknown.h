// The reference-counted base of every object that the host holds.
#pragma once

#include <atomic>
#include <cstdint>

#include "IACFUnknown.h"

// Number of live CACFUnknown objects; the library may be unloaded when it is 0.
extern std::atomic<int32_t> sLiveObjectCount;

class CACFUnknown
{
public:
    CACFUnknown();
    virtual ~CACFUnknown();

    virtual ACFRESULT FinalConstruct();
    virtual void FinalRelease();
    virtual void FinalDelete();
    virtual ACFRESULT InternalQueryInterface (const acfIID& riid, void** ppvObjOut);
    virtual acfUInt32 InternalAddRef();
    virtual acfUInt32 InternalRelease();

protected:
    // Where the object's exposed interfaces send QueryInterface, AddRef and Release.
    IACFUnknown* GetOuterIUnknown() const noexcept { return m_pUnkOuter; }
    // The inner interface, handed out for the base interface ID.
    IACFUnknown* GetPrivateIUnknown() noexcept { return &m_UnkPrivate; }

private:
    class PrivateUnknown : public IACFUnknown
    {
    public:
        explicit PrivateUnknown (CACFUnknown* owner) noexcept : m_This (owner) {}
        ACFRESULT QueryInterface (const acfIID& riid, void** ppvObjOut) override;
        acfUInt32 AddRef() override;
        acfUInt32 Release() override;
        virtual ~PrivateUnknown() = default;

    private:
        CACFUnknown* m_This;
    };

    std::atomic<int32_t> m_cRef { 0 };
    IACFUnknown* m_pUnkOuter;
    PrivateUnknown m_UnkPrivate;

    CACFUnknown (const CACFUnknown&) = delete;
    CACFUnknown& operator= (const CACFUnknown&) = delete;
};
