#include "common/code_page.h"

bool ansi_lead_byte(unsigned char) { return false; }
