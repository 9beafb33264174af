// A fresh scene in an off-screen context, as at the renderer's start: a new clock and scene state
// and one view of the whole buffer, then scene_init.
#pragma once

#include <gtest/gtest.h>

#include <memory>

#include "renderer/frame_clock.h"
#include "renderer/oscillators.h"
#include "renderer/scene.h"
#include "renderer/scene_parts.h"
#include "tools/still/offscreen.h"

class SceneFixture : public ::testing::Test {
 protected:
  void start(int width, int height) {
    context_.reset();
    still_ = std::make_unique<Still>();
    context_ = std::make_unique<OffscreenContext>(width, height);
    ASSERT_TRUE(context_->ok());
    ASSERT_TRUE(still_start(*still_, width, height));
  }
  void TearDown() override { context_.reset(); }

  // One frame whose clock reads `ms`, as the shell draws it, into the views given or the one view.
  bool frame_at(std::uint32_t ms) { return frame_step(clock(), scene(), ms, &still_->view, 1); }

  SceneState& scene() { return still_->scene; }
  FrameClock& clock() { return still_->clock; }
  const OscillatorBank& oscillators() { return still_->scene.bank; }

  std::unique_ptr<OffscreenContext> context_;
  std::unique_ptr<Still> still_;
};
