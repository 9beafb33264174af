// The music module as the host sees it: the CD player and the file player.
// Settings and results travel through the host state (BgmKind, RepeatTrack, BgmFile, CdPollActive,
// ApiResult in host/host_state.h).
#pragma once

#include "host/host_state.h"
#include "host/music/music_platform.h"

// CD player over the MCI device "cdaudio". Call order: CdOpen once, then CdPoll on each tick of
// a 200 ms timer while CdPollActive stays true, then CdStop if the timer was still running.
void CdOpen();
void CdPoll();  // one poll; CdPollActive tells whether polling goes on
void CdStop();

// MP3 player over MCI "MPEGVideo" under the alias "MP3Play": Mp3Start once, Mp3KeepPlaying on each
// tick of a 1000 ms timer, Mp3Stop at the end.
void Mp3Start();
void Mp3KeepPlaying();
void Mp3Stop();

// WAV player over the system sound player, which loops the file by itself.
void WavStart();
void WavStop();
