// The host's command line as start-up, the run-mode window and the preview read it: the switch
// letter and the preview's parent handle.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

// The switch letter: the second character of the upper-cased argument string (UTF-8), or "" when
// the string is shorter than two characters.
std::string SwitchLetter(const std::string& arguments);

// The argument string from its `n`th character on (1-based, UTF-8 characters).
std::string FromCharacter(const std::string& text, std::size_t n);

// The preview's parent handle: the decimal number at the start of the argument string's fourth
// character on (blanks ignored, reading stops at the first character that cannot continue it),
// rounded to a whole number, halves to the even one. A number from 2^31 to 2^32 - 1 is the
// unsigned spelling of a 32-bit handle and gives that handle; 0 when there is no number or it
// does not fit 32 bits.
std::int32_t PreviewParentHandle(const std::string& arguments);
