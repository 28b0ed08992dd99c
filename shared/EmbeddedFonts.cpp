#include "SharedConstants.h"

#include <juce_gui_basics/juce_gui_basics.h>

// The Open Sans files, embedded when the library is built.
extern "C" const unsigned char zbqxOpenSansRegular[];
extern "C" const unsigned long zbqxOpenSansRegular_size;
extern "C" const unsigned char zbqxOpenSansSemibold[];
extern "C" const unsigned long zbqxOpenSansSemibold_size;
extern "C" const unsigned char zbqxOpenSansBold[];
extern "C" const unsigned long zbqxOpenSansBold_size;

namespace Fonts
{
// The embedded data is constant from the moment the library is mapped, so the faces can be made
// while the library's statics are built.
const juce::Typeface::Ptr openSansMedium (juce::Typeface::createSystemTypefaceFor (zbqxOpenSansRegular, (size_t) zbqxOpenSansRegular_size));
const juce::Typeface::Ptr openSansRegular (juce::Typeface::createSystemTypefaceFor (zbqxOpenSansRegular, (size_t) zbqxOpenSansRegular_size));
const juce::Typeface::Ptr openSansSemiBold (juce::Typeface::createSystemTypefaceFor (zbqxOpenSansSemibold, (size_t) zbqxOpenSansSemibold_size));
const juce::Typeface::Ptr openSansBold (juce::Typeface::createSystemTypefaceFor (zbqxOpenSansBold, (size_t) zbqxOpenSansBold_size));
} // namespace Fonts

namespace
{
// Making the faces builds the framework's font list before any user of the framework exists.
// A library that is loaded and unloaded without ever being used (a host that only scans it) has
// nobody to shut the framework down, so the list would stay behind: at unload, an initialiser
// of our own is the last one and shuts the framework down. After a normal run it only starts
// and stops the framework once more. Defined after the faces, it is destroyed before them.
struct FrameworkShutdownAtUnload
{
    FrameworkShutdownAtUnload() = default;
    ~FrameworkShutdownAtUnload() { const juce::ScopedJuceInitialiser_GUI last; }
};

const FrameworkShutdownAtUnload frameworkShutdownAtUnload;
} // namespace
