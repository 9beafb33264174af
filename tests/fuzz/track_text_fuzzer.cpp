// libFuzzer target over the two readers of a track number: the CD's reply to "status cdaudio
// current track" (through a whole poll over a scripted device) and the track typed into the
// settings dialog. Input: the repeated track, the device's mode, then the text.
#include <cerrno>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "host/host_state.h"
#include "host/music/cd_player.h"
#include "host/music/mci_layer.h"
#include "host/settings_dialog/number_text.h"
#include "tests/music/fake_music_platform.h"

namespace {

void check(bool ok) {
  if (!ok) std::abort();
}

bool is_blank(char c) { return c == ' ' || c == '\t'; }

std::string trimmed(const std::string& text) {
  std::size_t first = 0, last = text.size();
  while (first < last && is_blank(text[first])) ++first;
  while (last > first && is_blank(text[last - 1])) --last;
  return text.substr(first, last - first);
}

// The C library's reading of the whole text: true when it takes all of it, in range. A number
// below the smallest normal one is still in range when it reads as a subnormal one (strtod then
// sets ERANGE all the same); out of range are only those that come out as zero or infinity.
bool c_library_number(const std::string& text, double& value) {
  const std::string number = trimmed(text);
  if (number.empty() || number.find_first_not_of("0123456789+-.eE") != std::string::npos)
    return false;  // strtod also reads hexadecimal, "inf" and "nan"; neither reader does
  char* end = nullptr;
  errno = 0;
  value = std::strtod(number.c_str(), &end);
  const bool in_range = errno == 0 || (errno == ERANGE && value != 0 && std::isfinite(value));
  return end == number.c_str() + number.size() && in_range;
}

// The device's reply as the poll reads it, or false when it cannot be read as a number.
bool reply_number(const std::string& reply, double& value) {
  try {
    value = ReadTrackNumber(reply);
    return true;
  } catch (const CdTrackNotNumber&) {
    return false;
  }
}

void check_readers(const std::string& text) {
  double c_value = 0;
  const bool c_reads = c_library_number(text, c_value);
  double reply_value = 0;
  const bool reply_reads = reply_number(text, reply_value);
  double typed_value = 0;
  const bool typed_reads = ParseNumber(text, '.', typed_value);
  if (reply_reads) check(c_reads && reply_value == c_value);
  if (typed_reads && c_reads) check(typed_value == c_value);
  if (c_reads) check(reply_reads && typed_reads);

  // The typed track: the number to the nearest whole one when it fits 16 bits, else 0.
  const std::int16_t track = TrackFromText(text, '.');
  if (!typed_reads) check(track == 0);
  if (typed_reads && std::fabs(typed_value) < 32767.5) check(std::fabs(track - typed_value) <= 0.5);
  if (typed_reads && !(std::fabs(typed_value) <= 32768.5)) check(track == 0);
  // With a comma as the locale's separator, the same text with commas reads the same.
  if (text.find(',') == std::string::npos) {
    std::string with_comma = text;
    for (char& c : with_comma)
      if (c == '.') c = ',';
    check(TrackFromText(with_comma, ',') == track);
  }
}

bool has_error_marker(const std::string& text) {
  std::string upper = text;
  for (char& c : upper)
    if (c >= 'a' && c <= 'z') c -= 'a' - 'A';
  return upper.find("ERR") != std::string::npos;
}

// One poll over a device that answers the current-track query with the text.
void check_poll(std::int16_t repeat, bool stopped, const std::string& text) {
  ResetHostState();
  ResetMciLayer();
  ResetCdPlayer();
  FakeMusicPlatform device;
  device.answers["status cdaudio current track"] = {0, text};
  device.answers["status cdaudio number of tracks"] = {0, "12"};
  device.answers["status cdaudio mode"] = {0, stopped ? "stopped" : "playing"};
  const std::string position = "status cdaudio position track " + std::to_string(repeat);
  device.answers[position] = {0, "01:00:00:00"};
  SetMusicPlatform(&device);
  RepeatTrack = repeat;
  CdPoll();
  SetMusicPlatform(nullptr);

  // What the device wrote into the 512-byte reply buffer, up to its NUL.
  const std::size_t nul = text.find('\0');
  const bool readable = nul != std::string::npos ? nul < kMciReplyBufferLength
                                                 : text.size() < kMciReplyBufferLength;
  const std::string reply = text.substr(0, nul);
  double value = 0;
  bool active = readable && !has_error_marker(reply);
  bool plays = active && stopped;
  if (active && repeat != 0) {
    active = reply_number(reply, value);
    plays = active && (stopped || value != repeat);
  }
  check(CdPollActive == active);
  const std::vector<std::string> sent = device.Commands();
  const std::string play = repeat == 0 ? "play cdaudio" : "play cdaudio from 01:00:00:00";
  check((!sent.empty() && sent.back() == play) == plays);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 2) return 0;
  const std::int16_t repeat = static_cast<std::int16_t>(data[0] % 40 - 4);
  const bool stopped = data[1] % 2 == 0;
  const std::string text(reinterpret_cast<const char*>(data) + 2, size - 2);
  check_readers(text.substr(0, text.find('\0')));
  check_poll(repeat, stopped, text);
  return 0;
}
