// The window titles by which the programs find one another: the renderer's window, whose end tells
// the host that the screensaver is over, and the settings dialog's caption, by which a second
// start of the host sees that a dialog is open. UTF-8; shown through the wide entry points.
#pragma once

namespace velmora {

inline constexpr char kRendererWindowTitle[] = "Orvane_VC";
inline constexpr char kDialogCaption[] = "\u25A0Velmora\u25A0";  // "■Velmora■"

}  // namespace velmora
