// Shows a value as a number in fixed notation with Precision decimals.
#pragma once

#include "AAX_CString.h"
#include "AAX_IDisplayDelegate.h"

template <typename T, int32_t Precision, int32_t SpaceAfter = 0>
class AAX_CNumberDisplayDelegate : public AAX_IDisplayDelegate<T>
{
public:
    AAX_CNumberDisplayDelegate* Clone() const override { return new AAX_CNumberDisplayDelegate (*this); }

    // The full text cut to the limit; a point left standing at the cut end is dropped.
    bool ValueToString (T value, int32_t maxNumChars, AAX_CString* valueString) const override
    {
        ValueToString (value, valueString);

        const uint32_t limit = maxNumChars > 0 ? static_cast<uint32_t> (maxNumChars) : 0u;
        const uint32_t length = valueString->Length();

        if (length > limit)
            valueString->Erase (limit, length - limit);

        if (limit > 0 && valueString->Length() == limit && (*valueString)[limit - 1] == '.')
            valueString->Erase (limit - 1, 1);

        return true;
    }

    bool ValueToString (T value, AAX_CString* valueString) const override
    {
        valueString->Clear();
        valueString->AppendNumber (static_cast<double> (value), Precision);
        return true;
    }

    bool StringToValue (const AAX_CString& valueString, T* value) const override
    {
        double number = 0.0;

        if (! valueString.ToNumber (&number))
        {
            *value = 0;
            return false;
        }

        *value = static_cast<T> (number);
        return true;
    }
};
