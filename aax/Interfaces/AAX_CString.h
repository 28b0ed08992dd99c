// The layer's string: 8-bit text held in a std::string.
#pragma once

#include <string>

#include "AAX_IString.h"

// Converts implicitly from const char* and from any AAX_IString, so both can be passed where an
// AAX_CString is taken. AAX_CParameter::SetValueWithString relies on this.
class AAX_CString : public AAX_IString
{
public:
    AAX_CString() = default;
    AAX_CString (const char* iString);
    // Explicit, so a std::string must be wrapped on purpose.
    explicit AAX_CString (const std::string& iString);
    AAX_CString (const AAX_IString& iOther);
    AAX_CString (const AAX_CString& iOther);
    ~AAX_CString() override = default;

    uint32_t Length() const override;
    uint32_t MaxLength() const override;
    const char* Get() const override;
    void Set (const char* iString) override;
    AAX_IString& operator= (const char* iString) override;
    AAX_IString& operator= (const AAX_IString& iOther) override;
    // Returns the own type so that Clear, Erase and AppendNumber can be chained after it. The
    // AAX_IString overloads return only the base.
    AAX_CString& operator= (const AAX_CString& iOther);

    AAX_CString& Clear();
    // Erases n characters from pos. AAX_CNumberDisplayDelegate uses this to cut its text to a
    // limit.
    AAX_CString& Erase (uint32_t pos, uint32_t n);
    AAX_CString& AppendNumber (double number, int32_t precision);
    bool ToNumber (double* oNumber) const;
    bool operator!= (const char* iString) const;
    char& operator[] (uint32_t index);
    const char& operator[] (uint32_t index) const;

private:
    std::string mString;
};
