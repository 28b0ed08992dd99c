// How fast the timed parts move. The tick tests (AnimationsTest, EditorStripsTest) say what one
// tick does; the rate each part ticks at from its construction turns that into a speed: the
// credits scroll 12 pixels a second at scale 1, the logo animation plays 24 frames a second and
// holds its last frame 9 seconds, the editor follows its parameters within 1/24 s.
#include "EditorParts.h"
#include "SharedConstants.h"
#include "TovrikAnimationScrollingString.h"
#include "TovrikAnimationStrip.h"

namespace
{
class TickRates : public GuiTest::EditorFixture
{
};

struct TimedPart
{
    const char* name;
    std::function<std::unique_ptr<juce::Timer> (ZemplarBrosnaQXAudioProcessor&)> make;
    int ticksPerSecond;
};

TEST_F (TickRates, EachTimedPartTicksAtItsRateFromTheStart)
{
    const TimedPart parts[] {
        { "logo animation", [] (ZemplarBrosnaQXAudioProcessor&)
          { return std::make_unique<Tovrik::Animation::Strip> (GuiTest::solidFilmstrip (37, 4, 4), 4); }, 24 },
        { "scrolling credits", [] (ZemplarBrosnaQXAudioProcessor&)
          { return std::make_unique<Tovrik::Animation::ScrollingString> (&creditNames); }, 12 },
        { "editor", [] (ZemplarBrosnaQXAudioProcessor& p) { return std::make_unique<GuiTest::Editor> (p); }, 24 },
    };

    for (const auto& part : parts)
    {
        SCOPED_TRACE (part.name);
        const auto timer = part.make (processor);
        EXPECT_TRUE (timer->isTimerRunning());
        EXPECT_EQ (timer->getTimerInterval(), 1000 / part.ticksPerSecond);
    }
}
} // namespace
