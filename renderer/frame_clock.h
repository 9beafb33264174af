// The renderer's frame clock and its frame step, shared by every shell (Windows, X11, browser) and
// the native off-screen tools. The shell owns the clock and the scene, reads its own time source,
// and hands each frame's reading in whole milliseconds to frame_step with the views to draw.
#pragma once

#include <cstdint>

struct SceneState;
struct SceneView;

// The readings are whole milliseconds in 32 bits, which wrap after 49.7 days; the clock keeps the
// step between two readings as an integer, so a frame's delta is exact at any run length and the
// wrap is one ordinary step.
struct FrameClock {
  std::uint32_t reading_ms = 0;  // the reading of the current frame (0 before the first)
  std::uint64_t elapsed_ms = 0;  // milliseconds since the clock started, across the wraps
  float delta = 0.0f;            // seconds from the previous frame's reading (the first: from 0)
};

// Whole milliseconds in `ticks` of a counter running at `frequency` ticks a second, truncated.
// Exact for any count and any frequency up to 2^64 - 1: the product ticks * 1000 is never formed,
// so nothing overflows short of a result past 2^64 ms (half a billion years). 0 for a frequency
// of 0.
std::uint64_t ticks_to_ms(std::uint64_t ticks, std::uint64_t frequency);

// ((now - start) * 1000) / frequency, truncated towards zero, the low 32 bits kept (a counter
// behind the start gives the negative count modulo 2^32); 0 for a frequency of 0.
std::uint32_t elapsed_ms_since(std::int64_t now, std::int64_t start, std::int64_t frequency);

// The clock reading of frame `frame` (1 for the first) at a fixed frame rate: the whole
// milliseconds of frame / fps seconds. For drawing a given frame sequence in place of the clock.
std::uint32_t fixed_rate_ms(int frame, double fps);

// Moves the clock to the reading `elapsed_ms` (taken as unsigned, modulo 2^32) since its start.
void clock_advance(FrameClock& clock, std::uint32_t elapsed_ms);

// One frame at the reading `elapsed_ms`: the clock advances, the scene takes one step (the same
// moment for every view), is drawn into each of the `view_count` views in order and ends its
// frame. Returns false once the scene has finished; the shell then does not present that frame.
bool frame_step(FrameClock& clock, SceneState& scene, std::uint32_t elapsed_ms,
                const SceneView* views, int view_count);
