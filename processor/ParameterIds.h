#pragma once

// The host IDs of the processor's parameters. Hosts keep automation and saved controls under
// these, so they never change. Free of dependencies: whatever stands in for the processor's
// registration takes the same list.
namespace ParameterIds
{
inline constexpr const char* onBypass = "ZBQX_000000";
inline constexpr const char* inputVol = "ZBQX_000010";
inline constexpr const char* channelType = "ZBQX_000100";
inline constexpr const char* cleanLevel = "ZBQX_000200";
inline constexpr const char* driveGain = "ZBQX_000300";
inline constexpr const char* driveLow = "ZBQX_000400";
inline constexpr const char* driveHigh = "ZBQX_000500";
inline constexpr const char* driveLevel = "ZBQX_000600";
inline constexpr const char* dryWet = "ZBQX_000800";
inline constexpr const char* oversampling = "ZBQX_000810";

// In parameter index order.
inline constexpr const char* inIndexOrder[] = { onBypass,  inputVol,   channelType, cleanLevel, driveGain,
                                                driveLow,  driveHigh,  driveLevel,  dryWet,     oversampling };
} // namespace ParameterIds
