// The host's fixed texts: what a person reads, and the window titles other programs look for.
// UTF-8; the window side shows them through the wide entry points.
#pragma once

namespace velmora::host_text {

// The application title, the caption of the host's message box.
inline constexpr char kAppTitle[] = "Velmora";
// Shown when the renderer is not beside the host: "Velmora.dll が同じﾌｫﾙﾀﾞに見つかりません！"
inline constexpr char kRendererMissing[] =
    "Velmora.dll \u304C\u540C\u3058\uFF8C\uFF6B\uFF99\uFF80\uFF9E\u306B\u898B\u3064\u304B\u308A"
    "\u307E\u305B\u3093\uFF01";

// Titles of top-level windows: the two single-instance marks, the renderer's window, the preview.
inline constexpr char kRunModeTitle[] = "Orvane_Main";
inline constexpr char kDialogTitle[] = "\u25A0Velmora\u25A0";  // "■Velmora■"
inline constexpr char kRendererTitle[] = "Orvane_VC";
inline constexpr char kPreviewCaption[] = "Preview Window";

// The renderer's file, beside the host.
inline constexpr char kRendererFile[] = "Velmora.dll";

}  // namespace velmora::host_text
