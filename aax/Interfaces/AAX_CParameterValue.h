// The typed value of a parameter; of the typed reads only the one of its own type succeeds.
#pragma once

#include <cstring>
#include <type_traits>

#include "AAX_Assert.h"
#include "AAX_IParameterValue.h"

// The identifier lives in a fixed inline buffer next to the value. Clone builds a fresh object
// from both through the constructor.
template <typename T>
class AAX_CParameterValue : public AAX_IParameterValue
{
public:
    // Only float compiles, so GetValueAsFloat is the one typed read that answers true. The other
    // reads return false and leave their argument untouched.
    static_assert (std::is_same<T, float>::value, "parameters of this layer hold float values");

    // Assert raised when an identifier does not fit.
    static constexpr int32_t kIdentifierTooLongLine = 194;

    explicit AAX_CParameterValue (AAX_CParamID identifier, T value = T()) : mValue (value) { SetIdentifier (identifier); }
    ~AAX_CParameterValue() override = default;

    AAX_IParameterValue* Clone() const override { return new AAX_CParameterValue (mIdentifier, mValue); }
    AAX_CParamID Identifier() const override { return mIdentifier; }
    bool GetValueAsBool (bool*) const override { return false; }
    bool GetValueAsInt32 (int32_t*) const override { return false; }
    bool GetValueAsFloat (float* value) const override
    {
        *value = mValue;
        return true;
    }
    bool GetValueAsDouble (double*) const override { return false; }
    bool GetValueAsString (AAX_IString*) const override { return false; }

    // Longer identifiers are cut to the buffer, zero-terminated.
    void SetIdentifier (AAX_CParamID identifier)
    {
        // A null identifier counts as length zero and leaves an empty identifier.
        const size_t len = identifier != nullptr ? std::strlen (identifier) : 0;

        // The assert fires at a length equal to the buffer size or more, since one byte is needed
        // for the terminating zero. The copy still goes on after it.
        if (! (len < static_cast<size_t> (eParemeterDefaultMaxIdentifierSize)))
            AAX_CHostServices::Assert (kAAX_ParameterHeaderPath, kIdentifierTooLongLine,
                                       "len < eParemeterDefaultMaxIdentifierSize", kAAX_AssertFlags);

        // With a buffer of N bytes, an identifier of N or more characters keeps its first N - 1.
        // Shorter ones are copied whole.
        const size_t kept = len < sizeof (mIdentifier) ? len : sizeof (mIdentifier) - 1;
        if (kept > 0)
            std::memcpy (mIdentifier, identifier, kept);
        mIdentifier[kept] = '\0';
    }

    const T& Get() const noexcept { return mValue; }
    void Set (const T& value) noexcept { mValue = value; }

private:
    // Zero-filled, so the buffer is terminated even before SetIdentifier writes it.
    char mIdentifier[eParemeterDefaultMaxIdentifierSize] = {};
    T mValue;
};
