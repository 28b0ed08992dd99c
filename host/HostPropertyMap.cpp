/*
 * Implements the property map in two modes. A map built with HostState registers its record under
 * its own pointer, so descriptors can look it up and copy it, and it stores values and pointers by
 * property ID. A map from withFixedAnswer has no HostState and stays unregistered. It answers
 * every GetProperty with its one value and refuses additions.
 */
#include "HostPropertyMap.h"

#include "AAX_Errors.h"
#include "AAX_UIDs.h"

HostPropertyMap::HostPropertyMap (std::shared_ptr<HostState> s) : state (std::move (s))
{
    std::lock_guard<std::mutex> lock (state->mutex);
    state->propertyMaps[this] = &record;
}

HostPropertyMap* HostPropertyMap::withFixedAnswer (AAX_CPropertyValue answer)
{
    // The private default constructor leaves state null, and the destructor relies on that to skip
    // the registry.
    auto* map = new HostPropertyMap();
    map->fixed = true;
    map->fixedAnswer = answer;
    return map;
}

HostPropertyMap::~HostPropertyMap()
{
    // Null only for fixed maps, which were never registered.
    if (state != nullptr)
    {
        std::lock_guard<std::mutex> lock (state->mutex);
        state->propertyMaps.erase (this);
    }
}

ACFRESULT HostPropertyMap::QueryInterface (const acfIID& iid, void** out)
{
    if (out == nullptr)
        return ACF_E_POINTER;

    if (iid == IID_IACFUnknown || iid == IID_IAAXPropertyMapV1 || iid == IID_IAAXPropertyMapV2
        || iid == IID_IAAXPropertyMapV3)
        return answer (static_cast<AAX_IACFPropertyMap_V3*> (this), out);

    return refuse (out);
}

AAX_CBoolean HostPropertyMap::GetProperty (AAX_EProperty id, AAX_CPropertyValue* value)
{
    if (value == nullptr)
        return 0;

    // Any ID, stored or not, yields the fixed value and true.
    if (fixed)
    {
        *value = fixedAnswer;
        return 1;
    }

    // record.get fills value and reports whether the ID was stored; for an unknown ID the result
    // is 0.
    return record.get (id, *value) ? 1 : 0;
}

AAX_Result HostPropertyMap::AddProperty (AAX_EProperty id, AAX_CPropertyValue value)
{
    if (fixed)
        return AAX_ERROR_UNIMPLEMENTED;

    // A repeated ID overwrites the earlier value.
    record.values[id] = value;
    return AAX_SUCCESS;
}

AAX_Result HostPropertyMap::RemoveProperty (AAX_EProperty id)
{
    // Also runs on fixed maps, whose record stays empty, so there it changes nothing and still
    // succeeds.
    record.values.erase (id);
    record.pointers.erase (id);
    return AAX_SUCCESS;
}

// ID arrays are not kept: adding one fails, and reading one finds nothing.
AAX_Result HostPropertyMap::AddPropertyWithIDArray (AAX_EProperty, const AAX_SPlugInIdentifierTriad*, uint32_t)
{
    return AAX_ERROR_UNIMPLEMENTED;
}

AAX_CBoolean HostPropertyMap::GetPropertyWithIDArray (AAX_EProperty, const AAX_SPlugInIdentifierTriad**, uint32_t*)
{
    return 0;
}

AAX_CBoolean HostPropertyMap::GetPointerProperty (AAX_EProperty id, const void** value)
{
    // Fixed maps look here too, and because they refuse additions, they always report false.
    auto it = record.pointers.find (id);

    if (value == nullptr || it == record.pointers.end())
        return 0;

    *value = it->second;
    return 1;
}

AAX_Result HostPropertyMap::AddPointerProperty (AAX_EProperty id, const void* value)
{
    if (fixed)
        return AAX_ERROR_UNIMPLEMENTED;

    record.pointers[id] = value;
    return AAX_SUCCESS;
}
