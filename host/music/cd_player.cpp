#include "host/music/cd_player.h"

#include <cctype>
#include <charconv>

FixedText<kCdModeBufferLength> CdModeBuffer;

namespace {

constexpr char kDevice[] = "cdaudio";
constexpr std::string_view kStoppedMode = "stopped";

class CdPollFailed : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

std::string QueryOrFail(const std::string& command) {
  std::string reply = MciQuery(command);
  if (ReplyHasErrorMarker(reply)) throw CdPollFailed(command);
  return reply;
}

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

}  // namespace

double ReadTrackNumber(const std::string& reply) {
  std::size_t first = 0;
  std::size_t last = reply.size();
  while (first < last && IsBlank(reply[first])) ++first;
  while (last > first && IsBlank(reply[last - 1])) --last;
  bool negative = false;
  if (first < last && (reply[first] == '+' || reply[first] == '-')) {
    negative = reply[first] == '-';
    ++first;
  }
  // from_chars also takes "inf" and "nan": a number here starts with a digit or a point.
  if (first == last || !(std::isdigit(static_cast<unsigned char>(reply[first])) || reply[first] == '.')) {
    throw CdTrackNotNumber(reply);
  }
  double value = 0;
  const char* begin = reply.data() + first;
  const char* end = reply.data() + last;
  const auto [stop, error] = std::from_chars(begin, end, value, std::chars_format::general);
  if (error != std::errc() || stop != end) throw CdTrackNotNumber(reply);
  return negative ? -value : value;
}

void CdOpen() {
  ApiResult = SendMciCommand("open cdaudio");
  ApiResult = SendMciCommand("set cdaudio time format tmsf");
}

void CdPoll() {
  CdPollActive = true;
  try {
    const std::string current_track = QueryOrFail("status cdaudio current track");
    QueryOrFail("status cdaudio number of tracks");

    ApiResult = SendMciCommand("status cdaudio mode", CdModeBuffer, kCdModeReplySize);
    const bool stopped = CdModeBuffer.Prefix(kStoppedMode.size()) == kStoppedMode;

    if (RepeatTrack == 0) {
      if (stopped) MciPlay(kDevice, "", "");
      return;
    }
    // Both conditions are evaluated: an unreadable track fails the poll even when stopped.
    const bool other_track = ReadTrackNumber(current_track) != RepeatTrack;
    if (other_track || stopped) {
      const std::string track_start =
          MciQuery("status cdaudio position track " + std::to_string(RepeatTrack));
      MciPlay(kDevice, track_start, "");
    }
  } catch (const std::exception&) {
    CdPollActive = false;
  }
}

void CdStop() {
  ApiResult = SendMciCommand("stop cdaudio");
  ApiResult = SendMciCommand("close cdaudio");
}

void ResetCdPlayer() { CdModeBuffer = {}; }
