// The MCI command layer used by the CD poll: send a command string and get back the device's reply
// or an error marker, and compose play commands. Works in the system code page's bytes.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <stdexcept>
#include <string>
#include <string_view>

#include "common/code_page.h"
#include "host/host_state.h"
#include "host/music/music_platform.h"

// A reply buffer without a NUL: its text has no end, so it cannot be read.
class MciBufferError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// A fixed-length text of N bytes, as handed to the A entry points. It always has its full length:
// a stored value is padded with blanks or cut. Where a call writes nothing, the old bytes stay.
template <std::size_t N>
class FixedText {
 public:
  FixedText() { bytes_.fill('\0'); }

  static constexpr std::size_t size() { return N; }
  char* data() { return bytes_.data(); }
  const char* data() const { return bytes_.data(); }

  void Store(std::string_view value) {
    const std::size_t kept = value.size() < N ? value.size() : N;
    value.copy(bytes_.data(), kept);
    for (std::size_t i = kept; i < N; ++i) bytes_[i] = ' ';
  }

  std::string_view Bytes() const { return std::string_view(bytes_.data(), N); }

  // The first count bytes, NULs included.
  std::string_view Prefix(std::size_t count) const {
    return std::string_view(bytes_.data(), count < N ? count : N);
  }

  // The text before the first NUL; a text without one cannot be read.
  std::string TextBeforeNul() const {
    const std::string_view all = Bytes();
    const std::size_t end = all.find('\0');
    if (end == std::string_view::npos) throw MciBufferError("reply buffer holds no NUL");
    return std::string(all.substr(0, end));
  }

 private:
  std::array<char, N> bytes_;
};

// Hands a copy of the buffer's bytes to a platform call that may write into it (as the A entry
// points get their own copy of a text) and stores what comes back. Returns the call's result.
template <std::size_t N, typename Call>
auto PassBuffer(FixedText<N>& buffer, Call call) {
  std::array<char, N> passed;
  buffer.Bytes().copy(passed.data(), N);
  const auto result = call(passed.data());
  buffer.Store(std::string_view(passed.data(), N));
  return result;
}

inline constexpr std::size_t kMciReplyBufferLength = 512;
inline constexpr std::size_t kMciErrorBufferLength = 256;

// The layer's two fixed messages, as code page 932 bytes (like the settings file's key names, the
// same bytes on every system). They end up in the reply text only; nothing shows them.
inline constexpr char kMciNoCommandText[] =  // "コマンド文字列が指定されていません"
    "\x83\x52\x83\x7D\x83\x93\x83\x68\x95\xB6\x8E\x9A\x97\xF1\x82\xAA\x8E\x77\x92\xE8"
    "\x82\xB3\x82\xEA\x82\xC4\x82\xA2\x82\xDC\x82\xB9\x82\xF1";
inline constexpr char kMciNoErrorText[] =  // "Error (文字列が取れません)"
    "Error (\x95\xB6\x8E\x9A\x97\xF1\x82\xAA\x8E\xE6\x82\xEA\x82\xDC\x82\xB9\x82\xF1)";

// The layer over one platform: its buffers live as long as it does, and the results of its calls
// go to the host state's ApiResult.
class MciLayer {
 public:
  MciLayer(MusicPlatform& platform, HostState& state) : platform_(platform), state_(state) {}
  MciLayer(const MciLayer&) = delete;
  MciLayer& operator=(const MciLayer&) = delete;

  MusicPlatform& Platform() { return platform_; }

  // Sends command through mciSendStringA with buffer as the reply buffer and reply_size (at most
  // N) as its size. Returns the MCI result.
  template <std::size_t N>
  std::int32_t SendMciCommand(const std::string& command, FixedText<N>& buffer,
                              std::uint32_t reply_size) {
    return PassBuffer(buffer, [&](char* reply) {
      return platform_.mciSendStringA(command.c_str(), reply, reply_size);
    });
  }
  // The same without a reply buffer (reply size 0).
  std::int32_t SendMciCommand(const std::string& command);

  // Sends one command. reply receives the device's reply, the MCI error text or a fixed message.
  // Returns 0, the MCI error code, or -1 for an empty command (nothing sent).
  // Throws MciBufferError when the buffer to be read holds no NUL.
  std::int32_t MciSend(const std::string& command, std::string& reply);

  // The device's reply, or "Error:" and MciSend's result in decimal.
  std::string MciQuery(const std::string& command);

  // Sends "play <device>" with " from <start>" and " to <end>" when given, unchanged.
  std::int32_t MciPlay(const std::string& device, const std::string& start, const std::string& end);

  // Reply or error text of the latest MciQuery / MciPlay.
  const std::string& MciReplyText() const { return reply_text_; }

 private:
  MusicPlatform& platform_;
  HostState& state_;
  FixedText<kMciReplyBufferLength> reply_buffer_;  // raw reply of every MciSend
  FixedText<kMciErrorBufferLength> error_buffer_;  // text written by mciGetErrorStringA
  std::string reply_text_;
};

// True when the reply, upper-cased, contains "ERR": how callers recognise a failed query.
// lead_byte tells the code page's double-byte characters, whose second byte is no letter.
bool ReplyHasErrorMarker(const std::string& reply, LeadBytePredicate lead_byte = ansi_lead_byte);
