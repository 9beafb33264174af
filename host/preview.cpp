#include "host/preview.h"

#include <cmath>
#include <limits>

#include "host/host_state.h"
#include "host/startup.h"

namespace {

bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\n'; }

// A whole 16-bit number of twips; false (value unchanged) when it does not fit.
bool ToTwips16(std::int64_t value, std::int32_t& out) {
  if (value < std::numeric_limits<std::int16_t>::min() ||
      value > std::numeric_limits<std::int16_t>::max())
    return false;
  out = static_cast<std::int32_t>(value);
  return true;
}

}  // namespace

std::int32_t PreviewParentHandle(const std::string& arguments) {
  const std::string text = FromCharacter(arguments, 4);
  std::size_t i = 0;
  auto skip_blanks = [&] {
    while (i < text.size() && IsBlank(text[i])) ++i;
  };
  skip_blanks();
  bool negative = false;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
  double value = 0;
  double scale = 0;  // 0 before the decimal point, then the weight of the next digit
  for (;; ++i) {
    skip_blanks();
    if (i >= text.size()) break;
    char c = text[i];
    if (c >= '0' && c <= '9') {
      if (scale == 0) {
        value = value * 10 + (c - '0');
      } else {
        value += (c - '0') * scale;
        scale /= 10;
      }
    } else if (c == '.' && scale == 0) {
      scale = 0.1;
    } else {
      break;
    }
  }
  if (negative) value = -value;
  double whole = std::nearbyint(value);  // halves to the even number
  if (whole < std::numeric_limits<std::int32_t>::min() ||
      whole > std::numeric_limits<std::int32_t>::max())
    return 0;
  return static_cast<std::int32_t>(whole);
}

void BuildPreview(HostPlatform& platform, const std::string& arguments) {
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

  platform.LoadPreviewWindow();
  const std::int32_t style = platform.GetPreviewStyle();
  ApiResult = platform.SetPreviewStyle(style | kWindowStyleChild);
  ApiResult = platform.SetPreviewParent(parent);
  platform.MovePreviewWindow(left, top, width, height);
  if (twips_x != 0 && twips_y != 0)
    platform.PlacePreviewImage(0, 0, width / twips_x, height / twips_y);
  platform.ShowPreviewWindow();
}

void OrvaneR_Unload(HostPlatform& platform) { ApiResult = platform.PostCloseToPreview(); }
