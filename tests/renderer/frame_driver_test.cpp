// The frame driver: the tick conversion at any counter frequency, the live clock's steps over
// tables of readings (backwards, suspended, held, across the scene's 32-bit wrap), and the pause
// and fixed frame rate each frame is drawn at. The scene is the recording one of
// frame_clock_test.cpp.
#include "renderer/shell/frame_driver.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "renderer/scene.h"

namespace {

constexpr std::uint64_t kTop = (std::uint64_t(1) << 63) - 1;  // the largest signed counter

TEST(TicksToMs, ExactWithoutOverflowAtAnyFrequency) {
  struct Case {
    std::uint64_t ticks, frequency, expected_ms;
  };
  const Case cases[] = {
      {0, 1000, 0},
      {2, 3, 666},                                          // truncated, not rounded
      {12345678, 10000000, 1234},                           // a 10 MHz counter
      {kTop, kTop, 1000},                                   // one second at 2^63 - 1 Hz
      {kTop - 1, kTop, 999},                                // a tick short of it
      {kTop, std::uint64_t(1) << 62, 1999},                 // ticks * 1000 is far past 2^64
      {40ULL * 86400 * 3000000000, 3000000000, 3456000000},    // 40 days at 3 GHz
      {123456789012345, 3000000007, 41152262},              // a frequency of no round figure
      {(3ULL * 86400 * 10000000) + 12345, 10000000, 259200001},
      {7, 0, 0},                                            // no frequency: nothing to divide by
  };
  for (const Case& c : cases)
    EXPECT_EQ(ticks_to_ms(c.ticks, c.frequency), c.expected_ms)
        << c.ticks << " ticks at " << c.frequency << " Hz";
}

// The source in milliseconds (frequency 1000), so that each reading reads as a time.
struct ReadingsCase {
  const char* name;
  long delay_us;
  std::vector<std::int64_t> source;    // the source's readings, from a start at 0
  std::vector<std::uint32_t> scene;    // the scene's reading at each
};

TEST(LiveClock, StepsForwardNeverBackNorByDays) {
  const std::int64_t day = 86400 * 1000;
  const ReadingsCase cases[] = {
      {"ordinary frames", 0, {16, 33, 50, 50}, {16, 33, 50, 50}},
      {"a reading 1 ms behind is a step of 0", 0, {500, 499, 516}, {500, 500, 517}},
      {"far behind, then on from there", 0, {900, 100, 117}, {900, 900, 917}},
      {"a 3-day suspend is one ordinary frame", 0,
       {100, 117, 117 + 3 * day, 117 + 3 * day + 17}, {100, 117, 134, 151}},
      {"a debugger's pause of 5 s", 0, {16, 40, 5040, 5056}, {16, 40, 64, 80}},
      {"a step of a second is still a frame", 0, {1000, 2000}, {1000, 2000}},
      {"one millisecond more is not", 0, {1000, 2001}, {1000, 2000}},
      {"a late first frame is a usual frame", 0, {4000, 4017}, {16, 33}},
      {"-delay 60 s: its own frames are ordinary", 60000000,
       {60005, 120011, 181011, 10 * day}, {60005, 120011, 181011, 242011}},
  };
  for (const ReadingsCase& c : cases) {
    LiveClock clock = live_clock_start(0, 1000, c.delay_us);
    for (std::size_t i = 0; i < c.source.size(); ++i)
      EXPECT_EQ(live_clock_read(clock, c.source[i]), c.scene[i]) << c.name << ", reading " << i;
  }
}

TEST(LiveClock, BehindItsStartCountsFromThere) {
  LiveClock clock = live_clock_start(1000, 1000);
  EXPECT_EQ(live_clock_read(clock, 900), 0u);
  EXPECT_EQ(live_clock_read(clock, 917), 17u);
}

TEST(LiveClock, ASignedCounterFromFarBelowZeroToFarAbove) {
  const std::int64_t frequency = 10000000;  // 10 MHz
  LiveClock clock = live_clock_start(-(std::int64_t(1) << 62), frequency);
  // 0.8 s later, then 2^62 ticks on (about 14,600 years: taken as one ordinary frame).
  EXPECT_EQ(live_clock_read(clock, -(std::int64_t(1) << 62) + 8000000), 800u);
  EXPECT_EQ(live_clock_read(clock, (std::int64_t(1) << 62) - 1), 1600u);
}

TEST(LiveClock, TheTimeHeldNeverReachesTheScene) {
  LiveClock clock = live_clock_start(0, 1000);
  EXPECT_EQ(live_clock_read(clock, 100), 100u);
  live_clock_hold(clock, true, 150);
  EXPECT_EQ(live_clock_read(clock, 3000), 100u);
  live_clock_hold(clock, true, 4000);  // held already: still from 150
  live_clock_hold(clock, false, 9150);
  live_clock_hold(clock, false, 9160);  // running already
  EXPECT_EQ(live_clock_read(clock, 9167), 167u);  // 17 ms since the hold, none of the 9 s held
}

TEST(LiveClock, SetGoesOnFromTheReadingGivenAndAcrossTheWrap) {
  LiveClock clock = live_clock_start(0, 1000);
  live_clock_read(clock, 50);
  live_clock_set(clock, 0xFFFFFFF0u, 2000);
  EXPECT_EQ(live_clock_read(clock, 2032), 0x10u);  // 32 ms on, past 2^32
  live_clock_hold(clock, true, 3000);
  live_clock_set(clock, 5000, 3500);  // while held: from the moment it was held
  live_clock_hold(clock, false, 4000);
  EXPECT_EQ(live_clock_read(clock, 4020), 5020u);
}

TEST(FrameDriver, PausesAfterEachFrameShown) {
  FrameDriver driver = frame_driver_start(FixedRate{}, 10000, 1000000);
  SceneState scene;
  SceneView view;
  EXPECT_EQ(frame_wait_us(driver, 1000000), 0);
  ASSERT_TRUE(frame_draw(driver, scene, &view, 1, 1004000));
  EXPECT_EQ(driver.scene_clock.reading_ms, 4u);
  frame_shown(driver, 1006000);
  EXPECT_EQ(frame_wait_us(driver, 1007500), 8500);
  EXPECT_EQ(frame_wait_us(driver, 1016000), 0);
  EXPECT_DOUBLE_EQ(driver_seconds(driver, 3500000), 2.5);
}

// The fixed rate takes no notice of the live clock: frames far apart in time (or none) are the
// same frames, however slow the rate; after the last frame none is due.
TEST(FrameDriver, FixedRateFramesAreTheirOwnReadingsUpToTheLast) {
  struct Case {
    FixedRate fixed;
    std::vector<std::uint32_t> readings;
  };
  const Case cases[] = {
      {{60, 3}, {16, 33, 50}},
      {{0.5, 2}, {2000, 4000}},  // steps of 2 s, never taken for a suspend
      {{1000, 0}, {1, 2, 3, 4}},
  };
  for (const Case& c : cases) {
    FrameDriver driver = frame_driver_start(c.fixed, 0, 0);
    SceneState scene;
    SceneView view;
    std::int64_t now = 0;
    for (std::uint32_t reading : c.readings) {
      ASSERT_EQ(frame_wait_us(driver, now), 0);
      ASSERT_TRUE(frame_draw(driver, scene, &view, 1, now));
      EXPECT_EQ(driver.scene_clock.reading_ms, reading) << "at " << c.fixed.fps << " fps";
      frame_shown(driver, now);
      now += 7 * 86400 * 1000000LL;  // a week between frames changes nothing
    }
    EXPECT_EQ(frame_wait_us(driver, now), c.fixed.last_frame > 0 ? kIdleWaitUs : 0);
  }
}

TEST(FrameDriver, TheEnvironmentSetsTheFixedRate) {
  setenv("VELMORA_FRAME_RATE", "30", 1);
  setenv("VELMORA_LAST_FRAME", "12", 1);
  const FixedRate set = fixed_rate_from_environment();
  unsetenv("VELMORA_FRAME_RATE");
  unsetenv("VELMORA_LAST_FRAME");
  const FixedRate unset = fixed_rate_from_environment();
  EXPECT_EQ(set.fps, 30);
  EXPECT_EQ(set.last_frame, 12);
  EXPECT_EQ(unset.fps, 0);
  EXPECT_EQ(unset.last_frame, 0);
}

TEST(StepFixedFrames, StopsAtTheFrameTheSceneEnds) {
  std::vector<int> frames;
  EXPECT_FALSE(step_fixed_frames(3, 9, 60, [&](std::uint32_t reading_ms, int frame) {
    EXPECT_EQ(reading_ms, fixed_rate_ms(frame, 60));
    frames.push_back(frame);
    return frame < 5;
  }));
  EXPECT_EQ(frames, (std::vector<int>{3, 4, 5}));
}

}  // namespace
