/*
 * Stores an AAX string as a std::string and treats a null C string as empty in the constructors,
 * Set and comparison. Numbers are formatted and parsed with the classic locale, so the decimal
 * point stays '.' whatever locale the process uses.
 */
#include "AAX_CString.h"

#include <cstring>
#include <iomanip>
#include <locale>
#include <sstream>
#include <stdexcept>

AAX_CString::AAX_CString (const char* iString) : mString (iString != nullptr ? iString : "")
{
}

AAX_CString::AAX_CString (const std::string& iString) : mString (iString)
{
}

AAX_CString::AAX_CString (const AAX_IString& iOther) : mString (iOther.Get())
{
}

AAX_CString::AAX_CString (const AAX_CString& iOther) : AAX_IString(), mString (iOther.mString)
{
}

uint32_t AAX_CString::Length() const
{
    return static_cast<uint32_t> (mString.length());
}

uint32_t AAX_CString::MaxLength() const
{
    return 0xFFFFFFFEu;
}

const char* AAX_CString::Get() const
{
    return mString.c_str();
}

void AAX_CString::Set (const char* iString)
{
    mString = iString != nullptr ? iString : "";
}

AAX_IString& AAX_CString::operator= (const char* iString)
{
    Set (iString);
    return *this;
}

AAX_IString& AAX_CString::operator= (const AAX_IString& iOther)
{
    // The self-check skips a needless copy when an object is assigned to itself.
    if (&iOther != this)
        Set (iOther.Get());

    return *this;
}

AAX_CString& AAX_CString::operator= (const AAX_CString& iOther)
{
    if (&iOther != this)
        mString = iOther.mString;

    return *this;
}

AAX_CString& AAX_CString::Clear()
{
    mString.clear();
    return *this;
}

AAX_CString& AAX_CString::Erase (uint32_t pos, uint32_t n)
{
    // A pos equal to the length is allowed and erases nothing.
    if (pos > mString.length())
        throw std::out_of_range ("invalid string position");

    // A count that runs past the end stops at the end.
    mString.erase (pos, n);
    return *this;
}

AAX_CString& AAX_CString::AppendNumber (double number, int32_t precision)
{
    std::ostringstream stream;
    stream.imbue (std::locale::classic());
    // Uses fixed notation, so AppendNumber(3.14159, 2) appends "3.14".
    stream << std::fixed << std::setprecision (precision) << number;
    mString += stream.str();
    return *this;
}

bool AAX_CString::ToNumber (double* oNumber) const
{
    std::istringstream stream (mString);
    stream.imbue (std::locale::classic());

    double value = 0.0;

    // Reads only the leading number: "2.5dB" gives 2.5 and true, while "dB" gives false and sets
    // the output to 0. oNumber must not be null.
    if (! (stream >> value))
    {
        *oNumber = 0.0;
        return false;
    }

    *oNumber = value;
    return true;
}

bool AAX_CString::operator!= (const char* iString) const
{
    return std::strcmp (mString.c_str(), iString != nullptr ? iString : "") != 0;
}

char& AAX_CString::operator[] (uint32_t index)
{
    // No bounds check is done; index must lie within the string.
    return mString[index];
}

const char& AAX_CString::operator[] (uint32_t index) const
{
    return mString[index];
}
