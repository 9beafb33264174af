// The frame driver every shell runs the scene with, free of any window system: the shell's clock
// readings turned into the scene's milliseconds (held while nobody watches, never backwards, never
// by days), the pause after each frame, and the fixed frame rate the tests and stills draw at.
//
// A shell is then its window, its events and its present:
//
//   FrameDriver driver = frame_driver_start(fixed_rate_from_environment(), delay_us, now_us());
//   while (...) {
//     handle the window's events;
//     const std::int64_t wait_us = frame_wait_us(driver, now_us());
//     if (wait_us > 0) { wait for events or a stop signal, at most wait_us; continue; }
//     if (!frame_draw(driver, scene, views, view_count, now_us())) break;  // the scene finished
//     present;
//     frame_shown(driver, now_us());
//   }
#pragma once

#include <cstdint>

#include "renderer/frame_clock.h"

struct SceneState;
struct SceneView;

// --- The live clock ---
// The scene's reading follows the shell's time source step by step, with two exceptions that keep
// the motion where it stood: a reading behind the last one is a step of 0 (the next step counts
// from it), and a step longer than `longest_step_ms` (a suspend, a debugger's pause, a stopped
// process) is taken as one ordinary frame: the last step the clock took, or `first_step_ms` before
// it has taken one.
struct LiveClock {
  std::int64_t frequency = 1000000;  // the source's ticks a second
  std::int64_t base = 0;             // the source's reading at the start, moved on by each hold
  std::uint64_t source_ms = 0;       // milliseconds from `base` to the last reading
  std::uint32_t reading_ms = 0;      // the scene's reading, modulo 2^32 as the scene takes it
  std::uint32_t last_step_ms = 0;    // the last step taken
  bool stepped = false;              // whether a step has been taken
  std::uint32_t longest_step_ms = 0;
  std::uint32_t first_step_ms = 0;
  bool held = false;
  std::int64_t held_at = 0;  // the source's reading when it was held
};

// A step longer than the pause after a frame and one more second is no frame's drawing: a frame
// of software OpenGL on a large window under load takes a few hundred milliseconds, while a
// suspend or a debugger's stop is seconds to days.
constexpr std::uint32_t kLongestDrawingMs = 1000;

// The step of a first frame that comes late: the usual frame of the display, 1/60 s.
constexpr std::uint32_t kUsualFrameMs = 16;

// A clock reading 0 at the source's reading `now` (`frequency` ticks a second), for a shell that
// pauses `delay_us` microseconds after each frame.
LiveClock live_clock_start(std::int64_t now, std::int64_t frequency, long delay_us = 0);

// The scene's reading at the source's reading `now` (held: the reading it was held at).
std::uint32_t live_clock_read(LiveClock& clock, std::int64_t now);

// Holds the clock at the source's reading `now` (`hold`), or lets it go on (not `hold`): the time
// it was held never reaches the scene. Holding a held clock, or releasing a running one, does
// nothing.
void live_clock_hold(LiveClock& clock, bool hold, std::int64_t now);

// The scene's reading is now `reading_ms` at the source's reading `now`, and goes on from there
// (after the shell drew frames of its own, at a fixed rate).
void live_clock_set(LiveClock& clock, std::uint32_t reading_ms, std::int64_t now);

// --- Fixed frame rate: frame n at the reading of n / fps seconds ---
struct FixedRate {
  double fps = 0;         // 0: the live clock
  double last_frame = 0;  // 0: no last frame; otherwise no frame after it is drawn
};

// The tests' fixed frame rate, from VELMORA_FRAME_RATE=F (frame n at n / F seconds) and
// VELMORA_LAST_FRAME=N (frame N is the last drawn, and stays shown); unset, the live clock.
FixedRate fixed_rate_from_environment();

// Steps frames `first` to `last` at `fps` through `step(reading_ms, frame)`, which returns false
// once the scene has finished; then this returns false at once.
template <typename Step>
bool step_fixed_frames(int first, int last, double fps, Step step);

// --- Where each frame's reading comes from: the fixed rate when set, else the live clock ---
struct FrameSource {
  LiveClock clock;
  FixedRate fixed;
  int frame = 0;  // frames read so far
};

// A source whose live clock reads 0 at `now` (`frequency` ticks a second) for a shell that pauses
// `delay_us` microseconds after each frame.
FrameSource frame_source_start(const FixedRate& fixed, std::int64_t now, std::int64_t frequency,
                               long delay_us = 0);

// False once the fixed rate's last frame has been read.
bool frames_left(const FrameSource& source);

// The reading of the next frame at the source's reading `now`; counts the frame.
std::uint32_t next_frame_reading(FrameSource& source, std::int64_t now);

// --- The driver: the frame source on the shell's monotonic microseconds, and the pause ---
struct FrameDriver {
  FrameClock scene_clock;       // the scene's own clock, stepped by frame_step
  FrameSource source;
  long delay_us = 0;            // the pause after each frame
  std::int64_t start_us = 0;    // the shell's microseconds at the start
  std::int64_t next_frame_us = 0;
};

// The longest wait frame_wait_us asks for when no frame is due at all (the fixed frames are done):
// the shell looks at its window again then.
constexpr std::int64_t kIdleWaitUs = 100000;

// A driver started at the shell's monotonic microseconds `now_us`.
FrameDriver frame_driver_start(const FixedRate& fixed, long delay_us, std::int64_t now_us);

// 0 when a frame is due at `now_us`; otherwise how long until it is, or kIdleWaitUs when no more
// frames are to be drawn.
std::int64_t frame_wait_us(const FrameDriver& driver, std::int64_t now_us);

// Draws the next frame at `now_us` (its reading from the fixed rate or the live clock) through
// frame_step into the views. False once the scene has finished: that frame is not to be shown.
bool frame_draw(FrameDriver& driver, SceneState& scene, const SceneView* views, int view_count,
                std::int64_t now_us);

// The frame drawn is shown at `now_us`: the pause runs from here.
void frame_shown(FrameDriver& driver, std::int64_t now_us);

// Seconds since the driver started, for the frame-rate readout.
double driver_seconds(const FrameDriver& driver, std::int64_t now_us);

template <typename Step>
bool step_fixed_frames(int first, int last, double fps, Step step) {
  for (int frame = first; frame <= last; ++frame)
    if (!step(fixed_rate_ms(frame, fps), frame)) return false;
  return true;
}
