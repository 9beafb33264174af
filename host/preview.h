// The preview window Orvane_R: the host's window turned into a child of the window whose handle
// follows the preview switch, showing the still of the scene.
#pragma once

#include <cstdint>
#include <string>

#include "host/host_platform.h"

inline constexpr std::int32_t kWindowStyleChild = 0x40000000;  // WS_CHILD

// The parent handle: the decimal number at the start of the argument string's fourth character on
// (blanks ignored, reading stops at the first character that cannot continue it), rounded to a
// whole 32-bit number; 0 when there is none or it does not fit.
std::int32_t PreviewParentHandle(const std::string& arguments);

// The preview branch of Main: builds and shows the preview inside the parent. A handle that names
// no window ends the program.
void BuildPreview(HostPlatform& platform, const std::string& arguments);

// Unload handler of Orvane_R: posts a close request to the window itself.
void OrvaneR_Unload(HostPlatform& platform);
