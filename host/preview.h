// The preview window: the host's window turned into a child of the window whose handle
// follows the preview switch, showing the still of the scene.
#pragma once

#include <cstdint>
#include <string>

#include "host/host_platform.h"

inline constexpr std::int32_t kWindowStyleChild = 0x40000000;  // WS_CHILD

// The preview branch of Main: builds and shows the preview inside the parent (the handle is
// PreviewParentHandle of the command line). A handle that names no window, a preview window that
// cannot be created and a parent that has gone before it could take the window end the program.
void BuildPreview(HostPlatform& platform, const std::string& arguments);

// Unload handler of the preview window: posts a close request to the window itself.
void PreviewUnload(HostPlatform& platform);
