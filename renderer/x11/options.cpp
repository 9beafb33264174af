// The X11 program's command line: its X-only options beside the shared table, their parsing
// (window ids, -geometry), and the size and place of its own window.
#include "renderer/x11/options.h"

#include <algorithm>

// Turns the program's arguments into an Options and later turns its Geometry into the own window's
// size and place, with no call to X. parse_options gives the shared parse_command_line a callback
// for the X-only options, and that callback leans on parse_window_id and parse_geometry, which
// both read their numbers through parse_digits. These two write their result only on success, so a
// refused text leaves the caller's value as it was. own_window_place then combines the geometry
// with the screen's size and its heads, fitting a default size where none was given.
const std::vector<OptionSpec>& x11_option_table() {
  static const std::vector<OptionSpec> table = {
      {"-window", nullptr, "draw in a window of its own (the default); Escape or q closes it"},
      {"-root", nullptr, "draw on the window in $XSCREENSAVER_WINDOW, or else on the root window"},
      {"-window-id", "ID", "draw on the window ID (decimal, or hexadecimal after 0x)"},
      {"-display", "DISPLAY", "the X server to use (default $DISPLAY)"},
      {"-geometry", "GEOMETRY", "size and place of its own window, WIDTHxHEIGHT{+-}X{+-}Y"},
      {"-visual", "default", "the visual of its own window: the one it chooses (the only choice)"},
  };
  return table;
}

std::string x11_usage() { return usage_text("velmora", x11_option_table()); }

namespace {

constexpr std::uint64_t kLargestCoordinate = 32767;  // X's window sizes and places are 16-bit

bool is_digit(char c) { return c >= '0' && c <= '9'; }

int hex_value(char c) {
  if (is_digit(c)) return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// Digits of `base` (10 or 16) from `text[from]` to the end, at least one, as a number of at most
// `limit`. False for anything else, a number above `limit` included.
bool parse_digits(const std::string& text, std::size_t from, int base, std::uint64_t limit,
                  std::uint64_t& value) {
  // Refuses an empty text, and also a bare "0x", where `from` is 2 and so is the size.
  if (from >= text.size()) return false;
  std::uint64_t v = 0;
  for (std::size_t i = from; i < text.size(); ++i) {
    const int digit = base == 16 ? hex_value(text[i]) : (is_digit(text[i]) ? text[i] - '0' : -1);
    if (digit < 0) return false;
    // v is at most `limit` here, so even with base 16 and a 32-bit limit the result stays far
    // below 2^64.
    v = v * static_cast<std::uint64_t>(base) + static_cast<std::uint64_t>(digit);
    if (v > limit) return false;  // checked at every digit, so v never wraps
  }
  value = v;
  return true;
}

// A run of decimal digits at text[pos], of at most `limit`; advances pos past it.
bool take_number(const std::string& text, std::size_t& pos, std::uint64_t limit,
                 std::uint64_t& value) {
  std::size_t end = pos;
  while (end < text.size() && is_digit(text[end])) ++end;
  // parse_digits insists on digits up to the end of its text, so the text is cut at `end`: in
  // "640x480" from 0 it sees "640". pos moves only on success.
  if (end == pos || !parse_digits(text.substr(0, end), pos, 10, limit, value)) return false;
  pos = end;
  return true;
}

// "+N" or "-N" at text[pos]; advances pos past it.
bool take_offset(const std::string& text, std::size_t& pos, int& offset, bool& negative) {
  if (pos >= text.size() || (text[pos] != '+' && text[pos] != '-')) return false;
  negative = text[pos] == '-';
  // pos stays past the sign even when no number follows; parse_geometry then gives up the whole
  // text.
  ++pos;
  std::uint64_t value = 0;
  if (!take_number(text, pos, kLargestCoordinate, value)) return false;
  offset = static_cast<int>(value);
  return true;
}

}  // namespace

bool parse_window_id(const std::string& text, std::uint32_t& id) {
  // Only the prefix selects the base: "0x1f" is 31, while "010" is decimal 10, not octal.
  const bool hex = text.size() >= 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X');
  std::uint64_t value = 0;
  if (!parse_digits(text, hex ? 2 : 0, hex ? 16 : 10, UINT32_MAX, value)) return false;
  id = static_cast<std::uint32_t>(value);
  return true;
}

// Reads left to right with pos as the cursor. "640x480-10+20" gives 640 by 480, then x 10 from the
// right edge and y 20 from the top, with pos at 13, the end.
bool parse_geometry(const std::string& text, Geometry& geometry) {
  Geometry g;
  std::size_t pos = text.size() > 0 && text[0] == '=' ? 1 : 0;
  if (pos < text.size() && is_digit(text[pos])) {
    std::uint64_t width = 0, height = 0;
    if (!take_number(text, pos, kLargestCoordinate, width) || pos >= text.size() ||
        (text[pos] != 'x' && text[pos] != 'X'))
      return false;
    ++pos;
    if (!take_number(text, pos, kLargestCoordinate, height) || width == 0 || height == 0)
      return false;
    g.has_size = true;
    g.width = static_cast<unsigned>(width);
    g.height = static_cast<unsigned>(height);
  }
  // Whatever follows the size must be exactly two offsets, so "640x480+10" is refused for want of
  // a y.
  if (pos < text.size()) {
    if (!take_offset(text, pos, g.x, g.x_from_right) ||
        !take_offset(text, pos, g.y, g.y_from_bottom) || pos != text.size())
      return false;
    g.has_position = true;
  }
  // An empty text or a lone "=" gets this far with neither part.
  if (!g.has_size && !g.has_position) return false;
  geometry = g;
  return true;
}

ParseResult parse_options(const std::vector<std::string>& args, Options& options,
                          std::string& error) {
  // Answers yes, no or bad for the option `name` at args[i]. The options that choose a target
  // overwrite each other, so the last one handled wins.
  auto own = [&options](const std::string& name, const std::vector<std::string>& args,
                        std::size_t& i, std::string& error) {
    const bool has_value = i + 1 < args.size();
    const std::string value = has_value ? args[i + 1] : std::string();
    auto bad = [&error](const char* why) {
      error = why;
      return OptionTaken::bad;
    };
    if (name == "-window") {
      options.target = DrawTarget::own_window;
      return OptionTaken::yes;
    }
    if (name == "-root") {
      options.target = DrawTarget::root;
      return OptionTaken::yes;
    }
    if (name == "-window-id") {
      std::uint32_t id = 0;
      // Id 0 is refused because X uses it for no window.
      if (!has_value || !parse_window_id(value, id) || id == 0)
        return bad("-window-id needs a window id: decimal, or 0x and hexadecimal, below 2^32");
      options.window_id = id;
      options.target = DrawTarget::window_id;
    } else if (name == "-display") {
      // An empty name is refused because an empty options.display stands for $DISPLAY.
      if (!has_value || value.empty()) return bad("-display needs the name of an X display");
      options.display = value;
    } else if (name == "-geometry") {
      if (!has_value || !parse_geometry(value, options.geometry))
        return bad("-geometry needs WIDTHxHEIGHT, {+-}X{+-}Y or both");
    } else if (name == "-visual") {
      if (!has_value || value != "default") return bad("-visual: only default is known");
    } else {
      // Leaves i alone, as no value has been consumed.
      return OptionTaken::no;
    }
    ++i;  // past the value
    return OptionTaken::yes;
  };
  return parse_command_line(args, options, error, own);
}

namespace {

// The default size where room_width x room_height is free: 1024x768, or smaller, 4:3.
void fit_default_size(int room_width, int room_height, WindowPlace& place) {
  constexpr long kDefaultWidth = 1024, kDefaultHeight = 768;
  // A tenth of each side is held back, and the floor of 1 keeps the room from being empty.
  const long room_w = std::max(1, room_width - room_width / 10);
  const long room_h = std::max(1, room_height - room_height / 10);
  long width = kDefaultWidth, height = kDefaultHeight;
  if (width > room_w || height > room_h) {
    // Cross-multiplying compares the room's shape with 4:3 without rounding. A 1280x800 area
    // leaves 1152x720, wider than 4:3, so the height binds and the window is 960x720. A 1080x1920
    // area leaves 972x1728, so the width binds and gives 972x729.
    if (room_w * kDefaultHeight >= room_h * kDefaultWidth) {
      height = room_h;
      width = room_h * kDefaultWidth / kDefaultHeight;
    } else {
      width = room_w;
      height = room_w * kDefaultHeight / kDefaultWidth;
    }
  }
  // Integer division can reach 0: a room one pixel wide gives a height of 768 / 1024.
  place.width = static_cast<unsigned>(std::max(1L, width));
  place.height = static_cast<unsigned>(std::max(1L, height));
}

// Needs place.width and place.height set first, since offsets from the far edges depend on them:
// on a 1920 wide screen, a 640 wide window at "-10" gets x = 1270.
void place_by_geometry(const Geometry& geometry, int screen_width, int screen_height,
                       WindowPlace& place) {
  if (!geometry.has_position) return;
  const int width = static_cast<int>(place.width), height = static_cast<int>(place.height);
  place.x = geometry.x_from_right ? screen_width - width - geometry.x : geometry.x;
  place.y = geometry.y_from_bottom ? screen_height - height - geometry.y : geometry.y;
}

}  // namespace

WindowPlace own_window_place(const Geometry& geometry, int screen_width, int screen_height,
                             const std::vector<ScreenRect>& heads) {
  WindowPlace place;
  // A size the user gave is kept as it is, whatever the heads can hold.
  if (geometry.has_size) {
    place.width = geometry.width;
    place.height = geometry.height;
    place_by_geometry(geometry, screen_width, screen_height, place);
    return place;
  }
  // This first fit, against the whole screen, only supplies a corner for finding the head; it
  // stands as the answer when there are no heads.
  fit_default_size(screen_width, screen_height, place);
  place_by_geometry(geometry, screen_width, screen_height, place);
  // The head under the window's top left corner (the first head when none is) sets the room.
  const ScreenRect* head = heads.empty() ? nullptr : &heads[0];
  for (const ScreenRect& h : heads) {
    // The right and bottom edges are exclusive, so a corner at x = 1920 belongs to the head
    // starting there, not to the one ending there.
    if (place.x >= h.left && place.x < h.left + h.width && place.y >= h.top &&
        place.y < h.top + h.height) {
      head = &h;
      break;
    }
  }
  if (head) {
    // With an 800x600 head at the origin of a larger screen, 1024x768 shrinks to 720x540. The
    // place is worked out again because offsets from the right or bottom move with the new size.
    fit_default_size(head->width, head->height, place);
    place_by_geometry(geometry, screen_width, screen_height, place);
  }
  return place;
}
