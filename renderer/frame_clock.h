// The renderer's clock and window-size globals, the viewport that follows the window, and the step
// that advances the clock and draws one frame. Shared by the Windows shell, the X11 shell and the
// native off-screen tools.
#pragma once

#include <cstdint>

extern std::int32_t window_width;   // current client width, 1024 until the shell sets it
extern std::int32_t window_height;  // current client height, 768 until the shell sets it
extern std::uint32_t elapsed_ms;    // whole milliseconds since the clock started
extern float frame_time;            // seconds since the clock started, at the current frame
extern float frame_delta;           // frame_time of this frame minus that of the previous one

// ((now - start) * 1000) / frequency in signed 64-bit arithmetic, the low 32 bits kept; 0 for a
// frequency of 0 (the Windows shell then counts the system's milliseconds with a frequency of 1000).
std::uint32_t elapsed_ms_since(std::int64_t now, std::int64_t start, std::int64_t frequency);

// The clock reading of frame `frame` (1 for the first) at a fixed frame rate: the whole
// milliseconds of frame / fps seconds. For drawing a given frame sequence in place of the clock.
std::uint32_t fixed_rate_ms(int frame, double fps);

// The client size is now width x height: sets window_width and window_height and makes the
// viewport cover it (at least one row high). The projection is left as it is.
void resize_viewport(std::int32_t width, std::int32_t height);

// Advances frame_time and frame_delta from elapsed_ms, draws one frame through the scene and
// returns false once the scene has finished.
bool frame_step();
