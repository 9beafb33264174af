#include "common/code_page.h"

bool cp932_lead_byte(unsigned char byte) {
  return (byte >= 0x81 && byte <= 0x9F) || (byte >= 0xE0 && byte <= 0xFC);
}

bool no_lead_byte(unsigned char) { return false; }
