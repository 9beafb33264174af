// A fresh scene in an off-screen context, as at the renderer's start: the random source, the bank,
// the clock and the scene's level and flags back to their initial values, then scene_init.
#pragma once

#include <gtest/gtest.h>

#include <memory>

#include "renderer/frame_clock.h"
#include "renderer/oscillators.h"
#include "renderer/scene.h"
#include "renderer/scene_parts.h"
#include "tools/still/offscreen.h"

inline void reset_scene_state() {
  oscillators_reset_for_tests();
  elapsed_ms = 0;
  frame_time = 0;
  frame_delta = 0;
  scene_level = 1.0f;
  scene_finished = false;
  scene_fade = 0;
}

class SceneFixture : public ::testing::Test {
 protected:
  void start(int width, int height) {
    reset_scene_state();
    context_.reset();
    context_ = std::make_unique<OffscreenContext>(width, height);
    ASSERT_TRUE(context_->ok());
    ASSERT_TRUE(still_start(width, height));
  }
  void TearDown() override {
    context_.reset();
    reset_scene_state();
  }

  // One frame whose clock reads `ms`, as the shell draws it.
  static bool frame_at(std::uint32_t ms) {
    elapsed_ms = ms;
    return frame_step();
  }

  std::unique_ptr<OffscreenContext> context_;
};
