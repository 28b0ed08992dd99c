/*
 * Animates a vertical filmstrip on a 24 Hz timer, moving forward to the last frame, holding it,
 * then stepping back to frame 1; a press opens the link.
 */
#include "TovrikAnimationStrip.h"

#include "LaunchSeam.h"

namespace Tovrik::Animation
{
Strip::Strip (juce::Image image, const int& height)
    : filmstrip (std::move (image)),
      frameWidth (filmstrip.getWidth()),
      frameHeight (height),
      numFrames (filmstrip.getHeight() / frameHeight)
{
    startTimerHz (timerHz);
}

Strip::~Strip()
{
    stopTimer();
}

void Strip::setLinkUrl (const juce::String& url)
{
    linkUrl = url;
}

void Strip::setLinkUrl (const char* url)
{
    linkUrl = juce::String (url);
}

void Strip::setHoldSeconds (const int& seconds)
{
    holdSeconds = seconds;
}

void Strip::mouseDown (const juce::MouseEvent&)
{
    if (linkUrl.isNotEmpty())
        LaunchSeam::openUrl (juce::URL (linkUrl));
}

void Strip::paint (juce::Graphics& g)
{
    g.drawImage (filmstrip, 0, 0, getWidth(), getHeight(), 0, currentFrame * frameHeight, frameWidth, frameHeight);
}

void Strip::timerCallback()
{
    // Hold in ticks: the default 9 seconds at 24 Hz is 216, so the last frame stays for 216 ticks;
    // 0 rewinds on the next tick.
    const int hold = holdSeconds * timerHz;

    if (! rewinding)
    {
        ++currentFrame;
        holdCounter = 0;

        if (currentFrame >= numFrames - 1)
        {
            currentFrame = numFrames - 1;
            rewinding = true;
        }
    }
    else if (holdCounter + 1 < hold)
    {
        ++holdCounter;
    }
    else
    {
        // The last frame has been held long enough: play back to frame 1.
        holdCounter = hold;
        // holdCounter at hold keeps each later tick stepping back one frame, with no further wait.
        --currentFrame;

        if (currentFrame <= 1)
        {
            currentFrame = 1;
            rewinding = false;
        }
    }

    repaint();
}
} // namespace Tovrik::Animation
