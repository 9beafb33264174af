#include <windows.h>

#include "common/code_page.h"

bool ansi_lead_byte(unsigned char byte) { return IsDBCSLeadByte(byte) != 0; }
