// The host's texts that are the same in every language: its title and its windows' titles. UTF-8; the window side shows them through the wide entry points. The texts
// in the user's language are in the string tables (host/texts/text_ids.h).
#pragma once

namespace velmora::host_text {

// The application title, the caption of the host's message box.
inline constexpr char kAppTitle[] = "Velmora";

// Titles of the host's own top-level windows: the run-mode mark and the preview. Those other
// programs look for too are in common/window_titles.h.
inline constexpr char kRunModeTitle[] = "Orvane_Main";
inline constexpr char kPreviewCaption[] = "Preview Window";

// The renderer's file, beside the host.
inline constexpr char kRendererFile[] = "Velmora.dll";

}  // namespace velmora::host_text
