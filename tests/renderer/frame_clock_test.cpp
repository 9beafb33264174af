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
  float time, delta;
  int view_x;
};
std::vector<Call> calls;
FrameClock seen_clock;
}  // namespace

void scene_advance(SceneState&, const FrameClock& clock) {
  seen_clock = clock;
  calls.push_back({'a', clock.time, clock.delta, -1});
}
void scene_draw(const SceneState&, const SceneView& view, bool only_view) {
  calls.push_back({only_view ? 'D' : 'd', seen_clock.time, seen_clock.delta, view.x});
}
void scene_end_frame(SceneState&, const FrameClock& clock) {
  calls.push_back({'e', clock.time, clock.delta, -1});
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
  EXPECT_FLOAT_EQ(clock.time, 0.25f);
  EXPECT_FLOAT_EQ(clock.delta, 0.25f);
  EXPECT_EQ(sequence(), "aDe");
  EXPECT_FLOAT_EQ(calls[0].time, 0.25f);  // the scene steps with the advanced clock
}

TEST_F(FrameStep, DeltaIsTheDifferenceOfTheStoredTimes) {
  step_at(250);
  step_at(266);
  EXPECT_FLOAT_EQ(clock.time, 0.266f);
  EXPECT_EQ(clock.delta, 0.266f - 0.25f);
  step_at(1266);
  EXPECT_EQ(clock.delta, 1.266f - 0.266f);
  EXPECT_EQ(sequence(), "aDeaDeaDe");
}

TEST_F(FrameStep, SameMillisecondTwiceGivesDeltaZero) {
  step_at(40);
  step_at(40);
  EXPECT_EQ(clock.delta, 0.0f);
  EXPECT_FLOAT_EQ(clock.time, 0.04f);
}

TEST_F(FrameStep, AFinishedSceneStillDrawsThatFrameAndReportsFalse) {
  EXPECT_TRUE(step_at(10));
  scene.finished = true;
  EXPECT_FALSE(step_at(20));
  EXPECT_EQ(sequence(), "aDeaDe");
  EXPECT_FLOAT_EQ(clock.time, 0.02f);
}

TEST_F(FrameStep, TimeUsesTheMillisecondsAsUnsigned) {
  step_at(0xFFFFFFF0u);  // would be -16 ms if taken as signed
  EXPECT_GT(clock.time, 4294967.0f);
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
      EXPECT_FLOAT_EQ(draw.time, frame == 0 ? 0.5f : 0.516f);
    }
  EXPECT_NEAR(calls[6].delta, 0.016f, 1e-6);  // one clock advance per frame, not one per view
}

}  // namespace
