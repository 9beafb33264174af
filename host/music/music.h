// The music module as the host sees it: the MCI layer, the CD player and the file player over one
// platform. Settings and results travel through the host state (BgmKind, RepeatTrack, BgmFile,
// CdPollActive, ApiResult).
#pragma once

#include "host/host_state.h"
#include "host/music/cd_player.h"
#include "host/music/file_player.h"
#include "host/music/mci_layer.h"
#include "host/music/music_platform.h"

struct MusicModule {
  MusicModule(MusicPlatform& platform, HostState& state)
      : mci(platform, state), cd(mci, state), file(mci, state) {}
  MusicModule(const MusicModule&) = delete;
  MusicModule& operator=(const MusicModule&) = delete;

  MciLayer mci;
  CdPlayer cd;
  FilePlayer file;
};
