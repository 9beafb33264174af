// The CD player: plays the music CD through the MCI device "cdaudio" and keeps replaying
// RepeatTrack when it is set. Call order: CdOpen once, then CdPoll on each tick of a 200 ms timer
// while CdPollActive stays true, then CdStop if the timer was still running.
#pragma once

#include <stdexcept>
#include <string>

#include "host/host_state.h"
#include "host/music/mci_layer.h"

inline constexpr std::size_t kCdModeBufferLength = 256;
inline constexpr std::uint32_t kCdModeReplySize = 255;  // one less than the buffer

// Thrown when a track reply cannot be read as a number.
class CdTrackNotNumber : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// A device reply read as a number: optional blanks around an optional sign, digits, an optional
// fraction and exponent. Anything else throws CdTrackNotNumber.
double ReadTrackNumber(const std::string& reply);

class CdPlayer {
 public:
  CdPlayer(MciLayer& mci, HostState& state) : mci_(mci), state_(state) {}

  void CdOpen();
  void CdPoll();  // one poll; CdPollActive tells whether polling goes on
  void CdStop();

 private:
  MciLayer& mci_;
  HostState& state_;
  // Reply of "status cdaudio mode"; only its first 7 bytes are read. Kept between polls.
  FixedText<kCdModeBufferLength> mode_buffer_;
};
