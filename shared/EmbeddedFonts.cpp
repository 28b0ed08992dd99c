#include "SharedConstants.h"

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
