// The CD player: plays the music CD through the MCI device "cdaudio" and keeps replaying
// RepeatTrack when it is set. CdOpen, CdPoll and CdStop are declared in music.h.
#pragma once

#include <string>

#include "host/music/mci_layer.h"
#include "host/music/music.h"

inline constexpr std::size_t kCdModeBufferLength = 256;
inline constexpr std::uint32_t kCdModeReplySize = 255;  // one less than the buffer

// Reply of "status cdaudio mode"; only its first 7 bytes are read. Kept between polls.
extern FixedText<kCdModeBufferLength> CdModeBuffer;

// Thrown when a track reply cannot be read as a number.
class CdTrackNotNumber : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// A device reply read as a number: optional blanks around an optional sign, digits, an optional
// fraction and exponent. Anything else throws CdTrackNotNumber.
double ReadTrackNumber(const std::string& reply);

// Puts CdModeBuffer back to its process-start state (for tests).
void ResetCdPlayer();
