// The settings dialog's font: read from the string table of the user's language, its face looked
// up among the system's fonts, made at the screen's dots per inch.
#include "host/settings_dialog/win32/dialog_font.h"

#include <algorithm>
#include <cmath>

#include "host/texts/text_ids.h"
#include "host/texts/win32/user_texts.h"

namespace settings_dialog_window {

// Goes from string table to GDI font in three steps: the table's names, sizes and charset are
// read, the first face the system has is picked, and a font is made from it per point size.
DialogFont FontOfTable() {
  DialogFont font;
  font.face = user_texts::Text(IDS_FONT_FACE);
  const std::wstring fallbacks = user_texts::Text(IDS_FONT_FALLBACKS);
  // Without a further semicolon, find gives npos, which min cuts to the length, so the last name
  // is taken and the loop ends. "A;;B" gives A and B: the empty piece is skipped.
  for (size_t at = 0; at <= fallbacks.size();) {
    const size_t end = std::min(fallbacks.find(L';', at), fallbacks.size());
    if (end > at) font.fallbacks.push_back(fallbacks.substr(at, end - at));
    at = end + 1;
  }
  font.points = user_texts::Number(IDS_FONT_POINTS) / 100.0;  // stored in hundredths
  font.combo_points = user_texts::Number(IDS_COMBO_FONT_POINTS) / 100.0;
  font.charset = static_cast<BYTE>(user_texts::Number(IDS_FONT_CHARSET));
  return font;
}

std::wstring PresentFace(const DialogFont& font) {
  std::vector<std::wstring> candidates = {font.face};
  candidates.insert(candidates.end(), font.fallbacks.begin(), font.fallbacks.end());
  HDC dc = GetDC(nullptr);
  // Stays the answer when no candidate is present; GDI then substitutes a font.
  std::wstring found = candidates[0];
  for (const std::wstring& face : candidates) {
    LOGFONTW want = {};
    want.lfCharSet = font.charset;
    lstrcpynW(want.lfFaceName, face.c_str(), LF_FACESIZE);
    bool present = false;
    EnumFontFamiliesExW(
        dc, &want,
        [](const LOGFONTW*, const TEXTMETRICW*, DWORD, LPARAM seen) -> int {
          *reinterpret_cast<bool*>(seen) = true;
          // One match proves the face exists in this charset, so enumeration stops.
          return 0;
        },
        reinterpret_cast<LPARAM>(&present), 0);
    if (present) {
      found = face;
      break;
    }
  }
  ReleaseDC(nullptr, dc);
  return found;
}

HFONT CreateDialogFont(const DialogFont& font, const std::wstring& face, double points, int dpi_y) {
  // A negative height sets the character height, without internal leading: 9 points at 96 dpi give
  // -12.
  return CreateFontW(-static_cast<int>(std::lround(points * dpi_y / 72.0)), 0, 0, 0, FW_NORMAL, FALSE,
                     FALSE, FALSE, font.charset, OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS,
                     DEFAULT_QUALITY, DEFAULT_PITCH | FF_DONTCARE, face.c_str());
}

}  // namespace settings_dialog_window
