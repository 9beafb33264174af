// How a music file the user chose becomes BgmFile, a path in the system ANSI code page that the
// sound player and MCI open: the chosen path as it is when the code page spells it, else its short
// (8.3) form, which a volume that keeps short names makes of plain characters the code page spells.
// The dialog shows the long name all the same: the one the user chose.
#pragma once

#include <optional>
#include <string>

// What the rule needs of the system.
class PathSpelling {
 public:
  virtual ~PathSpelling() = default;
  // The path in the system code page, exactly (no stand-in or nearest character); nothing when
  // some character has no spelling there.
  virtual std::optional<std::string> InCodePage(const std::string& path_utf8) = 0;
  // The short form of the path of an existing file (GetShortPathName), UTF-8; nothing when the
  // call fails. A volume without short names gives the long path back.
  virtual std::optional<std::string> ShortForm(const std::string& path_utf8) = 0;
  // A stored path (system code page) as the user reads it, UTF-8: the long form of an existing
  // file (GetLongPathName), which undoes the short form; the path itself otherwise.
  virtual std::string LongForm(const std::string& path_ansi) = 0;
};

// The ANSI path to store for a chosen one (UTF-8); nothing when neither it nor its short form can
// be spelled in the code page.
std::optional<std::string> StorablePath(const std::string& chosen_utf8, PathSpelling& system);
