// The music module's platform on Windows: the real winmm calls.
#pragma once

#include "host/music/music_platform.h"

// The one winmm platform of the process, for the music module that the program makes.
MusicPlatform& WinmmMusicPlatform();
