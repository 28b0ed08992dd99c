// The exception base class of the host layer.
#pragma once

#include <string>

namespace AAX
{
namespace Exception
{
    // Root of the layer's exceptions; its virtual destructor lets a derived exception be destroyed
    // through a pointer or reference to Any.
    class Any
    {
    public:
        // Function and line default to empty strings, and the line is kept as text rather than as
        // a number.
        explicit Any (std::string inDescription, std::string inFunction = std::string(), std::string inLine = std::string());
        Any (const Any&) = default;
        Any (Any&& other) noexcept;
        Any& operator= (const Any&) = default;
        Any& operator= (Any&&) = default;
        virtual ~Any();

        // Each accessor returns a reference into the object, so it stays valid only while the
        // exception lives.
        const std::string& What() const noexcept { return mWhat; }
        const std::string& Description() const noexcept { return mDescription; }
        const std::string& Function() const noexcept { return mFunction; }
        const std::string& Line() const noexcept { return mLine; }

    private:
        std::string mDescription;
        std::string mFunction;
        std::string mLine;
        std::string mWhat;
    };
}
}
