// The MCI command layer: sends command strings through the music platform, keeps the reply buffer
// and the last result, and composes the play commands.
#include "host/music/mci_layer.h"

std::int32_t MciLayer::SendMciCommand(const std::string& command) {
  return platform_.mciSendStringA(command.c_str(), nullptr, 0);
}

std::int32_t MciLayer::MciSend(const std::string& command, std::string& reply) {
  if (command.empty()) {
    reply = kMciNoCommandText;
    return -1;
  }
  state_.ApiResult = SendMciCommand(command, reply_buffer_, kMciReplyBufferLength);
  if (state_.ApiResult != 0) {
    const std::int32_t found = PassBuffer(error_buffer_, [this](char* text) {
      return platform_.mciGetErrorStringA(state_.ApiResult, text, kMciErrorBufferLength);
    });
    if (found == 0) {
      reply = kMciNoErrorText;
    } else {
      reply = error_buffer_.TextBeforeNul();
    }
    return state_.ApiResult;
  }
  reply = reply_buffer_.TextBeforeNul();
  return 0;
}

std::string MciLayer::MciQuery(const std::string& command) {
  // For an empty command MciSend returns -1 without touching ApiResult; this assignment stores it,
  // and the caller gets "Error:-1".
  state_.ApiResult = MciSend(command, reply_text_);
  if (state_.ApiResult != 0) return "Error:" + std::to_string(state_.ApiResult);
  return reply_text_;
}

std::int32_t MciLayer::MciPlay(const std::string& device, const std::string& start,
                               const std::string& end) {
  std::string command = "play " + device;
  if (!start.empty()) command += " from " + start;
  if (!end.empty()) command += " to " + end;
  return MciSend(command, reply_text_);
}

bool ReplyHasErrorMarker(const std::string& reply, LeadBytePredicate lead_byte) {
  // Upper-case ASCII letters only, and never the second byte of a double-byte character.
  std::string upper = reply;
  for (std::size_t i = 0; i < upper.size(); ++i) {
    const unsigned char byte = static_cast<unsigned char>(upper[i]);
    if (lead_byte(byte)) {
      // Steps over the second byte; after a lead byte at the very end this simply ends the loop.
      ++i;
    } else if (byte >= 'a' && byte <= 'z') {
      upper[i] = static_cast<char>(byte - 'a' + 'A');
    }
  }
  return upper.find("ERR") != std::string::npos;
}
