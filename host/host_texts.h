// The host's texts that are the same in every language: its title and the window titles other
// programs look for. UTF-8; the window side shows them through the wide entry points. The texts
// in the user's language are in the string tables (host/texts/text_ids.h).
#pragma once

namespace velmora::host_text {

// The application title, the caption of the host's message box.
inline constexpr char kAppTitle[] = "Velmora";

// Titles of top-level windows: the two single-instance marks, the renderer's window, the preview.
inline constexpr char kRunModeTitle[] = "Orvane_Main";
inline constexpr char kDialogTitle[] = "\u25A0Velmora\u25A0";  // "■Velmora■"
inline constexpr char kRendererTitle[] = "Orvane_VC";
inline constexpr char kPreviewCaption[] = "Preview Window";

// The renderer's file, beside the host.
inline constexpr char kRendererFile[] = "Velmora.dll";

}  // namespace velmora::host_text
