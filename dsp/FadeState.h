#pragma once

// States of the preamp's fade machine: switching the effect on and off against the dry
// input, and fading to and from silence around an oversampling change.
enum class FadeState : int
{
    Off = 0,
    FadeInFromDry = 1,
    On = 2,
    FadeOutToDry = 3,
    FadeInFromSilence = 4,
    FadeOutToSilence = 5,
    Silent = 6
};
