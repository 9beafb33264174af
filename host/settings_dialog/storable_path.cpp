// Turns the music file the user chose into a path the system code page can spell: as chosen, or
// else its short form.
#include "host/settings_dialog/storable_path.h"

std::optional<std::string> StorablePath(const std::string& chosen_utf8, PathSpelling& system) {
  if (std::optional<std::string> as_chosen = system.InCodePage(chosen_utf8)) return as_chosen;
  const std::optional<std::string> short_form = system.ShortForm(chosen_utf8);
  if (!short_form) return std::nullopt;
  return system.InCodePage(*short_form);
}
