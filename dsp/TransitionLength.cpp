/*
 * Maps a rate to a ramp length that doubles from band to band.
 */
#include "TransitionLength.h"

int transitionLength (float sampleRate)
{
    if (sampleRate < 34050.0f)
        return 1024;
    if (sampleRate < 68000.0f)
        return 2048;
    if (sampleRate < 136000.0f)
        return 4096;
    return 8192;
}
