// The seat of velmora-wayland: the keyboard read through its keymap (xkbcommon), so that Escape is
// known by its symbol whatever key code and keymap a keyboard sends, and the pointer, hidden over
// the surfaces. Any other key, a motion or a click is seen and leaves the program running.
#pragma once

#include <cstdint>

struct wl_keyboard;
struct wl_pointer;
struct wl_registry;
struct wl_seat;
struct xkb_context;
struct xkb_keymap;
struct xkb_state;

struct SeatInput {
  wl_seat* seat = nullptr;
  wl_keyboard* keyboard = nullptr;
  wl_pointer* pointer = nullptr;
  xkb_context* keys = nullptr;
  xkb_keymap* keymap = nullptr;
  xkb_state* key_state = nullptr;
  bool escape_pressed = false;
};

// Binds the seat announced as global `name` at `version` and starts listening to it.
void input_bind_seat(SeatInput& input, wl_registry* registry, std::uint32_t name,
                     std::uint32_t version);

// Releases the keyboard, the pointer, the keymap and the seat.
void input_release(SeatInput& input);
