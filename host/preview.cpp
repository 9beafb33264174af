// The preview's handlers: the host's window made a child of the window named on the command
// line, sized to it in twips and showing the still, and its unload.
#include "host/preview.h"

#include <limits>

#include "host/command_line.h"

namespace {

// A whole 16-bit number of twips; false (value unchanged) when it does not fit.
bool ToTwips16(std::int64_t value, std::int32_t& out) {
  if (value < std::numeric_limits<std::int16_t>::min() ||
      value > std::numeric_limits<std::int16_t>::max())
    return false;
  out = static_cast<std::int32_t>(value);
  return true;
}

}  // namespace

void BuildPreview(HostPlatform& platform, HostState& state, const std::string& arguments) {
  const std::int32_t parent = PreviewParentHandle(arguments);
  PixelRect rect;
  if (!platform.GetWindowRect(parent, rect)) {
    // No such window: a preview there would be a window without a parent that nobody ends.
    platform.EndProgram();
    return;
  }
  const std::int32_t left = 0;
  const std::int32_t top = 0;
  const std::int32_t twips_x = platform.TwipsPerPixelX();
  const std::int32_t twips_y = platform.TwipsPerPixelY();
  std::int32_t width = 0;
  std::int32_t height = 0;
  ToTwips16(static_cast<std::int64_t>(rect.right - rect.left) * twips_x, width);
  ToTwips16(static_cast<std::int64_t>(rect.bottom - rect.top) * twips_y, height);

  if (!platform.LoadPreviewWindow()) {
    platform.EndProgram();
    return;
  }
  const std::int32_t style = platform.GetPreviewStyle();
  state.ApiResult = platform.SetPreviewStyle(style | kWindowStyleChild);
  state.ApiResult = platform.SetPreviewParent(parent);
  if (state.ApiResult == 0) {
    // The parent went away after GetWindowRect: the window would stay on without one.
    platform.EndProgram();
    return;
  }
  platform.MovePreviewWindow(left, top, width, height);
  if (twips_x != 0 && twips_y != 0)
    platform.PlacePreviewImage(0, 0, width / twips_x, height / twips_y);
  platform.ShowPreviewWindow();
}

void PreviewUnload(HostPlatform& platform, HostState& state) {
  state.ApiResult = platform.PostCloseToPreview();
}
