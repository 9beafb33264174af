// The renderer's clock arithmetic and frame step, with a scene that only counts its frames.
#include "renderer/frame_clock.h"

#include <gtest/gtest.h>

#include <cstdint>

#include "renderer/scene.h"

bool scene_finished = false;
static int frames_drawn = 0;
bool scene_init() { return true; }
void scene_frame() { ++frames_drawn; }
void scene_shutdown() {}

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
  void SetUp() override {
    elapsed_ms = 0;
    frame_time = 0.0f;
    frame_delta = 0.0f;
    scene_finished = false;
    frames_drawn = 0;
  }
  bool step_at(std::uint32_t ms) {
    elapsed_ms = ms;
    return frame_step();
  }
};

TEST_F(FrameStep, FirstFrameDeltaIsItsTimeSinceStart) {
  EXPECT_TRUE(step_at(250));
  EXPECT_FLOAT_EQ(frame_time, 0.25f);
  EXPECT_FLOAT_EQ(frame_delta, 0.25f);
  EXPECT_EQ(frames_drawn, 1);
}

TEST_F(FrameStep, DeltaIsTheDifferenceOfTheStoredTimes) {
  step_at(250);
  step_at(266);
  EXPECT_FLOAT_EQ(frame_time, 0.266f);
  EXPECT_EQ(frame_delta, 0.266f - 0.25f);
  step_at(1266);
  EXPECT_EQ(frame_delta, 1.266f - 0.266f);
  EXPECT_EQ(frames_drawn, 3);
}

TEST_F(FrameStep, SameMillisecondTwiceGivesDeltaZero) {
  step_at(40);
  step_at(40);
  EXPECT_EQ(frame_delta, 0.0f);
  EXPECT_FLOAT_EQ(frame_time, 0.04f);
}

TEST_F(FrameStep, AFinishedSceneStillDrawsThatFrameAndReportsFalse) {
  EXPECT_TRUE(step_at(10));
  scene_finished = true;
  EXPECT_FALSE(step_at(20));
  EXPECT_EQ(frames_drawn, 2);
  EXPECT_FLOAT_EQ(frame_time, 0.02f);
}

TEST_F(FrameStep, TimeUsesTheMillisecondsAsUnsigned) {
  step_at(0xFFFFFFF0u);  // would be -16 ms if taken as signed
  EXPECT_GT(frame_time, 4294967.0f);
}

}  // namespace
