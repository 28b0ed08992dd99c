/*
 * Maps a knob position to a resistance share; position 0 gives 0, position 1 gives 1.
 */
#include "AudioTaper.h"

#include <cmath>

double audioTaper (float position)
{
    const float power = std::pow (81.0f, position);
    const float shifted = power - 1.0f;
    const float t = shifted * 0.0125f;
    return (double) t;
}
