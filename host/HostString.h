/*
 * Declares a string object that keeps its text in a std::string; the plug-in writes through Set or
 * assignment, and the host reads the result with str().
 */
#pragma once

#include "AAX_IString.h"

#include <string>

// The host's own string object, handed to the plug-in wherever it writes a text back.
class HostString final : public AAX_IString
{
public:
    HostString() = default;
    explicit HostString (std::string initial) : text (std::move (initial)) {}

    uint32_t Length() const override { return static_cast<uint32_t> (text.size()); }
    uint32_t MaxLength() const override { return 0xFFFFFFFEu; }
    const char* Get() const override { return text.c_str(); }
    // Null clears the text rather than building a std::string from a null pointer.
    void Set (const char* value) override { text = value != nullptr ? value : ""; }

    AAX_IString& operator= (const char* value) override
    {
        Set (value);
        return *this;
    }

    AAX_IString& operator= (const AAX_IString& other) override
    {
        // Copies through Get, so any AAX_IString can be assigned here, not only a HostString.
        Set (other.Get());
        return *this;
    }

    // Valid only until the next Set or assignment changes the text.
    const std::string& str() const noexcept { return text; }

private:
    std::string text;
};
