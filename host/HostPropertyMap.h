#pragma once

#include "AAX_IACFPropertyMap.h"
#include "HostObject.h"
#include "HostState.h"

#include <memory>

// A property map the plug-in fills while it describes itself. With a fixed answer it is the
// read-only map of a host feature: every property asked for exists with that value.
class HostPropertyMap final : public HostObject<AAX_IACFPropertyMap_V3>
{
public:
    explicit HostPropertyMap (std::shared_ptr<HostState> state);
    static HostPropertyMap* withFixedAnswer (AAX_CPropertyValue answer);
    ~HostPropertyMap() override;

    ACFRESULT QueryInterface (const acfIID& iid, void** out) override;

    AAX_CBoolean GetProperty (AAX_EProperty id, AAX_CPropertyValue* value) override;
    AAX_Result AddProperty (AAX_EProperty id, AAX_CPropertyValue value) override;
    AAX_Result RemoveProperty (AAX_EProperty id) override;
    AAX_Result AddPropertyWithIDArray (AAX_EProperty id, const AAX_SPlugInIdentifierTriad* ids, uint32_t count) override;
    AAX_CBoolean GetPropertyWithIDArray (AAX_EProperty id, const AAX_SPlugInIdentifierTriad** ids, uint32_t* count) override;
    AAX_CBoolean GetPointerProperty (AAX_EProperty id, const void** value) override;
    AAX_Result AddPointerProperty (AAX_EProperty id, const void* value) override;

private:
    HostPropertyMap() = default;

    std::shared_ptr<HostState> state;
    PropertyRecord record;
    bool fixed = false;
    AAX_CPropertyValue fixedAnswer = 0;
};
