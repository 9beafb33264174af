// The CD player over the MCI layer: opens "cdaudio", polls its track and mode, and plays the
// repeat track again whenever it has stopped.
#include "host/music/cd_player.h"

#include <cctype>
#include <charconv>

namespace {

constexpr char kDevice[] = "cdaudio";
constexpr std::string_view kStoppedMode = "stopped";

class CdPollFailed : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

std::string QueryOrFail(MciLayer& mci, const std::string& command) {
  std::string reply = mci.MciQuery(command);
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
  // The whole trimmed text must be used up: " +2 " gives 2, while "3 x" throws.
  if (error != std::errc() || stop != end) throw CdTrackNotNumber(reply);
  return negative ? -value : value;
}

void CdPlayer::CdOpen() {
  state_.ApiResult = mci_.SendMciCommand("open cdaudio");
  // Needs the device already open. With tmsf, positions are in track, minute, second and frame,
  // the form CdPoll hands on to MciPlay.
  state_.ApiResult = mci_.SendMciCommand("set cdaudio time format tmsf");
}

void CdPlayer::CdPoll() {
  state_.CdPollActive = true;
  try {
    const std::string current_track = QueryOrFail(mci_, "status cdaudio current track");
    // The reply itself is dropped; the query matters only because its failure ends the poll.
    QueryOrFail(mci_, "status cdaudio number of tracks");

    state_.ApiResult = mci_.SendMciCommand("status cdaudio mode", mode_buffer_, kCdModeReplySize);
    const bool stopped = mode_buffer_.Prefix(kStoppedMode.size()) == kStoppedMode;

    if (state_.RepeatTrack == 0) {
      if (stopped) mci_.MciPlay(kDevice, "", "");
      return;
    }
    // Both conditions are evaluated: an unreadable track fails the poll even when stopped.
    const bool other_track = ReadTrackNumber(current_track) != state_.RepeatTrack;
    // With RepeatTrack 3 and a reply of "4", the start of track 3 is looked up and played from
    // there.
    if (other_track || stopped) {
      const std::string track_start =
          mci_.MciQuery("status cdaudio position track " + std::to_string(state_.RepeatTrack));
      mci_.MciPlay(kDevice, track_start, "");
    }
  } catch (const std::exception&) {
    state_.CdPollActive = false;
  }
}

void CdPlayer::CdStop() {
  state_.ApiResult = mci_.SendMciCommand("stop cdaudio");
  state_.ApiResult = mci_.SendMciCommand("close cdaudio");
}
