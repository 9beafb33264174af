/*
 * Keeps one unowned platform pointer; until SetMusicPlatform stores a non-null one,
 * MusicPlatformInUse throws std::logic_error.
 */
#include "host/music/music_platform.h"

#include <stdexcept>

namespace {
MusicPlatform* platform_in_use = nullptr;
}

void SetMusicPlatform(MusicPlatform* platform) { platform_in_use = platform; }

MusicPlatform& MusicPlatformInUse() {
  if (platform_in_use == nullptr) throw std::logic_error("music platform not set");
  return *platform_in_use;
}
