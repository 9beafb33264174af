// The texts a person reads, from the string table of the user's interface language in this
// program's resources (the English table where that language has none of its own).
#pragma once

#include <string>

namespace user_texts {

std::wstring Text(int id);
std::string TextUtf8(int id);
// A text that holds a whole number (the font's size and character set); 0 when it holds none.
int Number(int id);

}  // namespace user_texts
