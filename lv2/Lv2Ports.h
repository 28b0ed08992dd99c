#pragma once

// The LV2 plug-ins' ports. Hosts save sessions and presets by symbol and automate by index, so
// neither changes.
namespace Lv2Ports
{
// The ten parameter controls, in the processor's parameter index order, then the host's bypass.
inline constexpr int firstParameter = 0;
inline constexpr int numParameters = 10;
inline constexpr int enabled = 10;
// Audio ports follow the controls.
inline constexpr int firstAudio = 11;
inline constexpr int stereoInLeft = 11, stereoInRight = 12, stereoOutLeft = 13, stereoOutRight = 14;
inline constexpr int monoIn = 11, monoOut = 12;
// The host's free-wheeling indication (a bounce) follows the audio ports.
inline constexpr int stereoFreeWheeling = 15, monoFreeWheeling = 13;
inline constexpr int numStereoPorts = 16, numMonoPorts = 14;

inline constexpr const char* parameterSymbols[numParameters] = {
    "onBypass", "inputVol", "channelType", "cleanLevel", "driveGain",
    "driveLow", "driveHigh", "driveLevel", "dryWet", "oversampling" };
} // namespace Lv2Ports
