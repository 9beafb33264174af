// The renderer's clock arithmetic and frame step, with a scene that records what it is asked.
#include "renderer/frame_clock.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "renderer/scene.h"

// A scene that records what the frame step asks of it: each step with its clock, each view drawn.
namespace {
struct Call {
  char kind;  // 'a' advance, 'D' draw of the only view, 'd' of one of several, 'e' end of frame
  std::uint64_t elapsed_ms;
  float delta;
  int view_x;
};
std::vector<Call> calls;
FrameClock seen_clock;
}  // namespace

void scene_advance(SceneState&, const FrameClock& clock) {
  seen_clock = clock;
  calls.push_back({'a', clock.elapsed_ms, clock.delta, -1});
}
void scene_draw(const SceneState&, const SceneView& view, bool only_view) {
  calls.push_back({only_view ? 'D' : 'd', seen_clock.elapsed_ms, seen_clock.delta, view.x});
}
void scene_end_frame(SceneState&, const FrameClock& clock) {
  calls.push_back({'e', clock.elapsed_ms, clock.delta, -1});
}

namespace {

struct ElapsedCase {
  std::int64_t now, start, frequency;
  std::uint32_t expected_ms;
};

TEST(ElapsedMsSince, MultipliesBeforeDividingAndKeepsTheLow32Bits) {
  const ElapsedCase cases[] = {
      {5000, 5000, 1000, 0},
      {6500, 5000, 1000, 1500},
      {12345678, 0, 10000000, 1234},  // truncated, not rounded
      {2, 0, 3, 666},                 // dividing first would give 0
      {std::int64_t(1) << 40, 0, std::int64_t(1) << 30, 1024000},  // overflows 32-bit products
      {50000000000000, 0, 10000000, 705032704},  // 5e9 ms: only the low 32 bits stay
      {1000, 2000, 1000, 4294966296u},           // a counter behind the start: -1000 ms
      {7, 3, 0, 0},                              // no frequency: no division
      {std::int64_t(40) * 86400 * 3000000000, 0, 3000000000, 3456000000u},  // 40 days at
                                                 // 3 GHz: ticks * 1000 is past 2^63
  };
  for (const ElapsedCase& c : cases)
    EXPECT_EQ(elapsed_ms_since(c.now, c.start, c.frequency), c.expected_ms)
        << "now " << c.now << " start " << c.start << " frequency " << c.frequency;
}

class FrameStep : public ::testing::Test {
 protected:
  void SetUp() override { calls.clear(); }
  bool step_at(std::uint32_t ms) { return frame_step(clock, scene, ms, &view, 1); }
  // The kinds of the calls made so far, in order: "aDe" for one frame of one view.
  static std::string sequence() {
    std::string kinds;
    for (const Call& c : calls) kinds += c.kind;
    return kinds;
  }

  FrameClock clock;
  SceneState scene;
  SceneView view;
};

TEST_F(FrameStep, FirstFrameDeltaIsItsTimeSinceStart) {
  EXPECT_TRUE(step_at(250));
  EXPECT_EQ(clock.elapsed_ms, 250u);
  EXPECT_EQ(clock.delta, 0.25f);
  EXPECT_EQ(sequence(), "aDe");
  EXPECT_EQ(calls[0].elapsed_ms, 250u);  // the scene steps with the advanced clock
}

TEST_F(FrameStep, SameMillisecondTwiceGivesDeltaZero) {
  step_at(40);
  step_at(40);
  EXPECT_EQ(clock.delta, 0.0f);
  EXPECT_EQ(clock.elapsed_ms, 40u);
}

TEST_F(FrameStep, AFinishedSceneStillDrawsThatFrameAndReportsFalse) {
  EXPECT_TRUE(step_at(10));
  scene.finished = true;
  EXPECT_FALSE(step_at(20));
  EXPECT_EQ(sequence(), "aDeaDe");
  EXPECT_EQ(clock.elapsed_ms, 20u);
}

// A night, a weekend, six weeks: ten seconds of a true 60 fps reading (whole milliseconds of
// n / 60 s) from a late start. Every delta is the step between the two readings, 16 or 17 ms, as
// exact as at the start; the clock's count of milliseconds is exact, also past the 32-bit wrap.
TEST_F(FrameStep, DeltasStayExactAtAnyRunLength) {
  struct LongRun {
    const char* name;
    std::uint64_t first_ms;  // the true time of the run's first frame
  };
  const std::uint64_t hour = 3600 * 1000;
  const LongRun runs[] = {
      {"start", 0},
      {"8 h", 8 * hour},
      {"40 h", 40 * hour},
      {"1,000 h", 1000 * hour},
      {"across the 32-bit wrap", (std::uint64_t(1) << 32) - 5000},
      {"a second wrap", (std::uint64_t(2) << 32) - 99},
  };
  for (const LongRun& run : runs) {
    FrameClock run_clock;
    run_clock.reading_ms = static_cast<std::uint32_t>(run.first_ms);  // as if it had run that long
    run_clock.elapsed_ms = run.first_ms;
    std::uint64_t previous = run.first_ms;
    for (int n = 1; n <= 600; ++n) {
      const std::uint64_t now = run.first_ms + std::uint64_t(n * 1000 / 60);
      ASSERT_TRUE(frame_step(run_clock, scene, static_cast<std::uint32_t>(now), &view, 1));
      const std::uint32_t step = static_cast<std::uint32_t>(now - previous);
      ASSERT_TRUE(step == 16 || step == 17);
      ASSERT_EQ(run_clock.delta, static_cast<float>(step) * 0.001f) << run.name << ", frame " << n;
      ASSERT_EQ(run_clock.elapsed_ms, now) << run.name << ", frame " << n;
      previous = now;
    }
  }
}

TEST_F(FrameStep, AReadingBehindTheLastIsAStepForwardAcrossTheWrap) {
  step_at(0xFFFFFFF0u);  // would be -16 ms if taken as signed
  EXPECT_EQ(clock.elapsed_ms, 0xFFFFFFF0u);
  step_at(0x00000010u);  // 32 ms later, the reading has wrapped
  EXPECT_EQ(clock.delta, 0.032f);
  EXPECT_EQ(clock.elapsed_ms, 0x100000010u);
}

// Several monitors: one step of the scene, then every view in order at that same moment.
TEST_F(FrameStep, OneStepThenEachViewInOrder) {
  SceneView views[3];
  for (int i = 0; i < 3; ++i) views[i].x = 100 * i;
  ASSERT_TRUE(frame_step(clock, scene, 500, views, 3));
  ASSERT_TRUE(frame_step(clock, scene, 516, views, 3));
  EXPECT_EQ(sequence(), "adddeaddde");
  for (int frame = 0; frame < 2; ++frame)
    for (int i = 0; i < 3; ++i) {
      const Call& draw = calls[frame * 5 + 1 + i];
      EXPECT_EQ(draw.view_x, 100 * i);
      EXPECT_EQ(draw.elapsed_ms, frame == 0 ? 500u : 516u);
    }
  EXPECT_NEAR(calls[6].delta, 0.016f, 1e-6);  // one clock advance per frame, not one per view
}

}  // namespace
