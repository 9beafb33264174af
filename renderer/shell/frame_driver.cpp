// The frame driver: the live clock's guarded steps, the fixed frame rate and the pause after each
// frame.
#include "renderer/shell/frame_driver.h"

#include <cstdlib>

#include "renderer/scene.h"

// Turns a shell's clock into the milliseconds the scene is drawn at, and tells the shell how long
// to wait between frames. A FrameDriver holds a FrameSource, which counts frames and takes each
// reading from the fixed rate or from the LiveClock, which adds up checked steps. The shell asks
// frame_wait_us, draws through frame_draw, then reports frame_shown, which sets when the next
// frame is due. With a delay of 16667 microseconds the longest step accepted is 16 + 1000 = 1016
// ms.
LiveClock live_clock_start(std::int64_t now, std::int64_t frequency, long delay_us) {
  LiveClock clock;
  clock.frequency = frequency;
  clock.base = now;
  clock.longest_step_ms = static_cast<std::uint32_t>(delay_us / 1000) + kLongestDrawingMs;
  clock.first_step_ms = kUsualFrameMs;
  return clock;
}

std::uint32_t live_clock_read(LiveClock& clock, std::int64_t now) {
  if (clock.held) return clock.reading_ms;
  // Tested before the subtraction below, which is unsigned and would turn a negative distance into
  // a huge one.
  if (now < clock.base) {  // behind the start itself: the clock counts from here
    clock.base = now;
    clock.source_ms = 0;
    return clock.reading_ms;
  }
  const std::uint64_t source_ms =
      ticks_to_ms(static_cast<std::uint64_t>(now) - static_cast<std::uint64_t>(clock.base),
                  static_cast<std::uint64_t>(clock.frequency));
  if (source_ms < clock.source_ms) {  // behind the last reading: no step, the next counts from it
    clock.source_ms = source_ms;
    return clock.reading_ms;
  }
  std::uint64_t step_ms = source_ms - clock.source_ms;
  // Moved on even when the step is then replaced, so the time left out is dropped for good and not
  // met again at the next reading.
  clock.source_ms = source_ms;
  // With a limit of 1016 and a last step of 17, a gap of 5000 ms adds 17. The replacement is not
  // recorded as a step.
  if (step_ms > clock.longest_step_ms) {
    step_ms = clock.stepped ? clock.last_step_ms : clock.first_step_ms;
  } else {
    clock.last_step_ms = static_cast<std::uint32_t>(step_ms);
    clock.stepped = true;
  }
  clock.reading_ms += static_cast<std::uint32_t>(step_ms);  // modulo 2^32, as the scene counts
  return clock.reading_ms;
}

void live_clock_hold(LiveClock& clock, bool hold, std::int64_t now) {
  if (hold && !clock.held) {
    clock.held = true;
    clock.held_at = now;
  } else if (!hold && clock.held) {
    clock.held = false;
    // Shifting the base hides the hold: base 0, held at 500 and released at 800 gives base 300,
    // and 800 - 300 is 500 again.
    if (now > clock.held_at) clock.base += now - clock.held_at;
  }
}

void live_clock_set(LiveClock& clock, std::uint32_t reading_ms, std::int64_t now) {
  // A held clock is based at held_at because the release adds the whole time since then; a base at
  // `now` would have part of the hold counted twice.
  const std::int64_t source_now = clock.held ? clock.held_at : now;
  clock.reading_ms = reading_ms;
  clock.base = source_now;
  clock.source_ms = 0;
}

namespace {

// A number from the environment; 0 when unset.
double env_number(const char* name) {
  // Text that does not start with a number also gives 0.
  const char* value = std::getenv(name);
  return value ? std::atof(value) : 0;
}

}  // namespace

FixedRate fixed_rate_from_environment() {
  FixedRate fixed;
  fixed.fps = env_number("VELMORA_FRAME_RATE");
  fixed.last_frame = env_number("VELMORA_LAST_FRAME");
  return fixed;
}

FrameSource frame_source_start(const FixedRate& fixed, std::int64_t now, std::int64_t frequency,
                               long delay_us) {
  FrameSource source;
  source.clock = live_clock_start(now, frequency, delay_us);
  source.fixed = fixed;
  return source;
}

bool frames_left(const FrameSource& source) {
  // The count is of frames already read: with a last frame of 3 this holds at 0, 1 and 2 and fails
  // at 3.
  return source.fixed.last_frame <= 0 || source.frame < source.fixed.last_frame;
}

std::uint32_t next_frame_reading(FrameSource& source, std::int64_t now) {
  // Counted before the reading, so the first fixed-rate frame is number 1, not 0.
  ++source.frame;
  return source.fixed.fps > 0 ? fixed_rate_ms(source.frame, source.fixed.fps)
                              : live_clock_read(source.clock, now);
}

FrameDriver frame_driver_start(const FixedRate& fixed, long delay_us, std::int64_t now_us) {
  FrameDriver driver;
  driver.source = frame_source_start(fixed, now_us, 1000000, delay_us);
  driver.delay_us = delay_us;
  driver.start_us = now_us;
  driver.next_frame_us = now_us;
  return driver;
}

std::int64_t frame_wait_us(const FrameDriver& driver, std::int64_t now_us) {
  // A wait of 0 here would tell the shell to draw past the last frame.
  if (!frames_left(driver.source)) return kIdleWaitUs;
  return now_us >= driver.next_frame_us ? 0 : driver.next_frame_us - now_us;
}

bool frame_draw(FrameDriver& driver, SceneState& scene, const SceneView* views, int view_count,
                std::int64_t now_us) {
  return frame_step(driver.scene_clock, scene, next_frame_reading(driver.source, now_us), views,
                    view_count);
}

void frame_shown(FrameDriver& driver, std::int64_t now_us) {
  // Counted from the showing, not from when the frame was due, so a slow frame is not followed by
  // a burst to catch up.
  driver.next_frame_us = now_us + driver.delay_us;
}

double driver_seconds(const FrameDriver& driver, std::int64_t now_us) {
  return static_cast<double>(now_us - driver.start_us) / 1e6;
}
