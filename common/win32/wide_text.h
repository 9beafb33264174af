// Text between a Windows code page (CP_UTF8, CP_ACP, ...) and UTF-16, as the system converts it:
// all of the text, NULs included; a character the code page cannot spell becomes its default.
#pragma once

#include <string>
#include <string_view>

std::wstring to_wide(std::string_view text, unsigned int code_page);
std::string from_wide(std::wstring_view text, unsigned int code_page);
