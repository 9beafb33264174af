#include "host/music/mci_layer.h"

#include "host/host_state.h"

FixedText<kMciReplyBufferLength> MciReplyBuffer;
FixedText<kMciErrorBufferLength> MciErrorBuffer;
std::string MciReplyText;

std::int32_t SendMciCommand(const std::string& command) {
  return MusicPlatformInUse().mciSendStringA(command.c_str(), nullptr, 0);
}

std::int32_t MciSend(const std::string& command, std::string& reply) {
  if (command.empty()) {
    reply = kMciNoCommandText;
    return -1;
  }
  ApiResult = SendMciCommand(command, MciReplyBuffer, kMciReplyBufferLength);
  if (ApiResult != 0) {
    const std::int32_t found = PassBuffer(MciErrorBuffer, [](char* text) {
      return MusicPlatformInUse().mciGetErrorStringA(ApiResult, text, kMciErrorBufferLength);
    });
    if (found == 0) {
      reply = kMciNoErrorText;
    } else {
      reply = MciErrorBuffer.TextBeforeNul();
    }
    return ApiResult;
  }
  reply = MciReplyBuffer.TextBeforeNul();
  return 0;
}

std::string MciQuery(const std::string& command) {
  ApiResult = MciSend(command, MciReplyText);
  if (ApiResult != 0) return "Error:" + std::to_string(ApiResult);
  return MciReplyText;
}

std::int32_t MciPlay(const std::string& device, const std::string& start, const std::string& end) {
  std::string command = "play " + device;
  if (!start.empty()) command += " from " + start;
  if (!end.empty()) command += " to " + end;
  return MciSend(command, MciReplyText);
}

bool ReplyHasErrorMarker(const std::string& reply, LeadBytePredicate lead_byte) {
  // Upper-case ASCII letters only, and never the second byte of a double-byte character.
  std::string upper = reply;
  for (std::size_t i = 0; i < upper.size(); ++i) {
    const unsigned char byte = static_cast<unsigned char>(upper[i]);
    if (lead_byte(byte)) {
      ++i;
    } else if (byte >= 'a' && byte <= 'z') {
      upper[i] = static_cast<char>(byte - 'a' + 'A');
    }
  }
  return upper.find("ERR") != std::string::npos;
}

void ResetMciLayer() {
  MciReplyBuffer = {};
  MciErrorBuffer = {};
  MciReplyText.clear();
}
