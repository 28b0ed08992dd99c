#pragma once

#include "IACFUnknown.h"

#include <atomic>

// Reference counting shared by every host object: it starts at 0, the first query takes it
// to 1, and the release that brings it back to 0 deletes the object.
template <typename Interface>
class HostObject : public Interface
{
public:
    acfUInt32 AddRef() override { return ++references; }

    acfUInt32 Release() override
    {
        const acfUInt32 remaining = --references;

        if (remaining == 0)
            delete this;

        return remaining;
    }

    virtual ~HostObject() = default;

protected:
    // Hands out this object under the interface asked for, with a reference for the caller.
    ACFRESULT answer (void* self, void** out)
    {
        *out = self;
        AddRef();
        return ACF_OK;
    }

    static ACFRESULT refuse (void** out)
    {
        if (out != nullptr)
            *out = nullptr;

        return ACF_E_NOINTERFACE;
    }

private:
    std::atomic<acfUInt32> references { 0 };
};
