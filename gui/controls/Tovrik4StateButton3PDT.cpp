/*
 * Picks a footswitch frame: toggle state adds 2, a press adds 1; hover is ignored, and without
 * toggling frame 0 stays.
 */
#include "Tovrik4StateButton3PDT.h"

void Tovrik4StateButton3PDT::paintButton (juce::Graphics& g, bool, bool shouldDrawButtonAsDown)
{
    if (! filmstrip.isValid())
        return;

    int frame = 0;

    if (getClickingTogglesState())
        frame = (getToggleState() ? 2 : 0) + (shouldDrawButtonAsDown ? 1 : 0);

    drawFrame (g, frame);
}
