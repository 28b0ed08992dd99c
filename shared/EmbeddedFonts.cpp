#include "SharedConstants.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <mutex>
#include <vector>

// The Open Sans files, embedded when the library is built.
extern "C" const unsigned char zbqxOpenSansRegular[];
extern "C" const unsigned long zbqxOpenSansRegular_size;
extern "C" const unsigned char zbqxOpenSansSemibold[];
extern "C" const unsigned long zbqxOpenSansSemibold_size;
extern "C" const unsigned char zbqxOpenSansBold[];
extern "C" const unsigned long zbqxOpenSansBold_size;

namespace
{
// Holds the faces made until the library is unloaded. Making a face builds the framework's font
// list, perhaps while no user of the framework holds it up (a test that draws text without one).
// Nobody would then shut the framework down and the list would stay behind, so at unload this
// shuts the framework down first (after a normal run it only starts and stops it once more;
// when that fails for want of memory, the unload goes on without it). It is made after the
// first face, so it is destroyed before what making that face built.
class FacesMade
{
public:
    void add (juce::Typeface::Ptr face)
    {
        const std::lock_guard<std::mutex> lock (mutex);
        faces.push_back (std::move (face));
    }

    ~FacesMade()
    {
        try
        {
            const juce::ScopedJuceInitialiser_GUI last;
        }
        catch (const std::bad_alloc&)
        {
        }
    }

private:
    std::mutex mutex;
    std::vector<juce::Typeface::Ptr> faces;
};
} // namespace

namespace Fonts
{
juce::Typeface* EmbeddedTypeface::get() const
{
    std::call_once (made, [this]
    {
        const juce::Typeface::Ptr made = juce::Typeface::createSystemTypefaceFor (data, (size_t) *size);
        static FacesMade facesMade;
        facesMade.add (made);
        face = made.get();
    });

    return face;
}

// Addresses only: nothing of them runs while the library loads.
const EmbeddedTypeface openSansMedium (zbqxOpenSansRegular, &zbqxOpenSansRegular_size);
const EmbeddedTypeface openSansRegular (zbqxOpenSansRegular, &zbqxOpenSansRegular_size);
const EmbeddedTypeface openSansSemiBold (zbqxOpenSansSemibold, &zbqxOpenSansSemibold_size);
const EmbeddedTypeface openSansBold (zbqxOpenSansBold, &zbqxOpenSansBold_size);
} // namespace Fonts
