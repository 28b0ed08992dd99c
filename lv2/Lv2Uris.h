#pragma once

// The URIs of the bundle. The plug-ins' URIs are in saved sessions: they never change.
namespace Lv2Uris
{
inline constexpr const char* stereoPlugin = ZBQX_LV2_URI;
inline constexpr const char* monoPlugin = ZBQX_LV2_URI "#mono";
inline constexpr const char* ui = ZBQX_LV2_URI "#ui";
// The processor's state document, as the LV2 state stores it.
inline constexpr const char* stateKey = ZBQX_LV2_URI "#state";
// Program n (from 1) as a preset: the prefix and the number in two digits.
inline constexpr const char* presetPrefix = ZBQX_LV2_URI "#preset";
} // namespace Lv2Uris
