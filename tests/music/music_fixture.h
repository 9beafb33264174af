// Every music test starts from a fresh host state and a fresh music module over the fake platform.
#pragma once

#include <gtest/gtest.h>

#include <optional>

#include "host/host_state.h"
#include "host/music/music.h"
#include "tests/music/fake_music_platform.h"

class MusicTest : public ::testing::Test {
 protected:
  MusicTest() { music.emplace(platform, state); }

  // A fresh process and a fresh platform, for each row of a table.
  void Restart() {
    platform = FakeMusicPlatform();
    state = HostState();
    music.emplace(platform, state);
  }

  MciLayer& mci() { return music->mci; }
  CdPlayer& cd() { return music->cd; }
  FilePlayer& file() { return music->file; }

  FakeMusicPlatform platform;
  HostState state;
  std::optional<MusicModule> music;
};
