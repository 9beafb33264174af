// The settings dialog's font in the user's language, as its string table names it, and the face
// of it that the system has.
#pragma once

#include <windows.h>

#include <string>
#include <vector>

namespace settings_dialog_window {

// The dialog's font in the user's language, as its string table gives it.
struct DialogFont {
  std::wstring face;
  std::vector<std::wstring> fallbacks;  // tried in order when the face is missing
  double points = 0, combo_points = 0;  // labels and buttons; the track box
  BYTE charset = DEFAULT_CHARSET;
};

DialogFont FontOfTable();
// The first face of the font that is present: the table's own face first.
std::wstring PresentFace(const DialogFont& font);
HFONT CreateDialogFont(const DialogFont& font, const std::wstring& face, double points, int dpi_y);

}  // namespace settings_dialog_window
