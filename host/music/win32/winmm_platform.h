// The music module's platform on Windows: the real winmm calls.
#pragma once

#include "host/music/music_platform.h"

// The one winmm platform of the process; hand it to SetMusicPlatform at start.
MusicPlatform& WinmmMusicPlatform();
