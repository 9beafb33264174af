// Every music test starts from a fresh process state with the fake platform installed.
#pragma once

#include <gtest/gtest.h>

#include "host/host_state.h"
#include "host/music/cd_player.h"
#include "host/music/file_player.h"
#include "host/music/mci_layer.h"
#include "tests/music/fake_music_platform.h"

class MusicTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ResetHostState();
    ResetMciLayer();
    ResetCdPlayer();
    ResetFilePlayer();
    SetMusicPlatform(&platform);
  }
  void TearDown() override { SetMusicPlatform(nullptr); }

  // A fresh process and a fresh platform, for each row of a table.
  void Restart() {
    platform = FakeMusicPlatform();
    SetUp();
  }

  FakeMusicPlatform platform;
};
