// The seat's keyboard and pointer for velmora-wayland (see wayland_input.h).
#include "renderer/wayland/wayland_input.h"

#include <sys/mman.h>
#include <unistd.h>
#include <wayland-client.h>
#include <xkbcommon/xkbcommon.h>

#include <algorithm>

namespace {

// Turns the events of one seat into a single flag, escape_pressed, and keeps the cursor hidden
// over the surfaces. Binding the seat starts a chain of listeners: its capabilities create the
// keyboard and pointer objects, the keyboard's keymap builds the xkb state, and key presses are
// looked up in that state. The handlers that keep anything write to the SeatInput passed as
// listener data, so it must stay at one address from input_bind_seat until input_release.
constexpr std::uint32_t kSeatVersion = 5;  // release requests (3), pointer frames (5)
constexpr std::uint32_t kXkbKeycodeOffset = 8;  // xkb's key codes are the evdev ones plus 8

// Leaves both pointers null, so on_key and on_modifiers ignore events until on_keymap has built a
// new state.
void drop_keymap(SeatInput& input) {
  if (input.key_state) xkb_state_unref(input.key_state);
  if (input.keymap) xkb_keymap_unref(input.keymap);
  input.key_state = nullptr;
  input.keymap = nullptr;
}

// --- the keyboard ---

void on_keymap(void* data, wl_keyboard*, std::uint32_t format, std::int32_t fd,
               std::uint32_t size) {
  auto& input = *static_cast<SeatInput*>(data);
  drop_keymap(input);
  // Another format, a size of 0, a failed mapping or text that does not compile leaves no key
  // state, and key presses are then ignored.
  if (format == WL_KEYBOARD_KEYMAP_FORMAT_XKB_V1 && size > 0) {
    void* text = mmap(nullptr, size, PROT_READ, MAP_PRIVATE, fd, 0);
    if (text != MAP_FAILED) {
      // The text ends with a NUL within `size`; reading it as a string up to there is safe.
      input.keymap = xkb_keymap_new_from_string(input.keys, static_cast<const char*>(text),
                                                XKB_KEYMAP_FORMAT_TEXT_V1,
                                                XKB_KEYMAP_COMPILE_NO_FLAGS);
      munmap(text, size);
    }
    if (input.keymap) input.key_state = xkb_state_new(input.keymap);
  }
  // The received descriptor belongs to this client, so it is closed on every path, even when the
  // keymap could not be used.
  close(fd);
}

// libwayland aborts on an event whose listener entry is null, so events of no interest get empty
// handlers.
void on_keyboard_enter(void*, wl_keyboard*, std::uint32_t, wl_surface*, wl_array*) {}
void on_keyboard_leave(void*, wl_keyboard*, std::uint32_t, wl_surface*) {}

void on_key(void* data, wl_keyboard*, std::uint32_t, std::uint32_t, std::uint32_t key,
            std::uint32_t state) {
  auto& input = *static_cast<SeatInput*>(data);
  if (state != WL_KEYBOARD_KEY_STATE_PRESSED || !input.key_state) return;
  // The evdev code of Escape is 1, so it is looked up as 9; a keymap that puts Escape on another
  // key works too, since the symbol decides.
  if (xkb_state_key_get_one_sym(input.key_state, key + kXkbKeycodeOffset) == XKB_KEY_Escape)
    input.escape_pressed = true;
}

void on_modifiers(void* data, wl_keyboard*, std::uint32_t, std::uint32_t depressed,
                  std::uint32_t latched, std::uint32_t locked, std::uint32_t group) {
  auto& input = *static_cast<SeatInput*>(data);
  // The group is passed as the locked layout, with zeros for the depressed and latched ones;
  // without this update on_key would look symbols up as if no modifier or layout switch were in
  // force.
  if (input.key_state) xkb_state_update_mask(input.key_state, depressed, latched, locked, 0, 0, group);
}

void on_repeat_info(void*, wl_keyboard*, std::int32_t, std::int32_t) {}

const wl_keyboard_listener keyboard_listener = {on_keymap,    on_keyboard_enter, on_keyboard_leave,
                                                on_key,       on_modifiers,      on_repeat_info};

// --- the pointer: hidden whenever it comes over a surface ---

void on_pointer_enter(void*, wl_pointer* pointer, std::uint32_t serial, wl_surface*, wl_fixed_t,
                      wl_fixed_t) {
  // A null surface hides the cursor. The request must carry the serial of this enter event, and is
  // needed again at each entry.
  wl_pointer_set_cursor(pointer, serial, nullptr, 0, 0);
}
void on_pointer_leave(void*, wl_pointer*, std::uint32_t, wl_surface*) {}
void on_motion(void*, wl_pointer*, std::uint32_t, wl_fixed_t, wl_fixed_t) {}
void on_button(void*, wl_pointer*, std::uint32_t, std::uint32_t, std::uint32_t, std::uint32_t) {}
void on_axis(void*, wl_pointer*, std::uint32_t, std::uint32_t, wl_fixed_t) {}
void on_frame(void*, wl_pointer*) {}
void on_axis_source(void*, wl_pointer*, std::uint32_t) {}
void on_axis_stop(void*, wl_pointer*, std::uint32_t, std::uint32_t) {}
void on_axis_discrete(void*, wl_pointer*, std::uint32_t, std::int32_t) {}
void on_axis_value120(void*, wl_pointer*, std::uint32_t, std::int32_t) {}

const wl_pointer_listener pointer_listener = {
    on_pointer_enter, on_pointer_leave, on_motion,        on_button,       on_axis,
    on_frame,         on_axis_source,   on_axis_stop,     on_axis_discrete, on_axis_value120};

void release_keyboard(SeatInput& input) {
  if (!input.keyboard) return;
  // Below version 3 there is no release request, so just the client's side of the object is
  // destroyed.
  if (wl_keyboard_get_version(input.keyboard) >= WL_KEYBOARD_RELEASE_SINCE_VERSION)
    wl_keyboard_release(input.keyboard);
  else
    wl_keyboard_destroy(input.keyboard);
  input.keyboard = nullptr;
  drop_keymap(input);
}

void release_pointer(SeatInput& input) {
  if (!input.pointer) return;
  if (wl_pointer_get_version(input.pointer) >= WL_POINTER_RELEASE_SINCE_VERSION)
    wl_pointer_release(input.pointer);
  else
    wl_pointer_destroy(input.pointer);
  input.pointer = nullptr;
}

// The keyboard is taken afresh at every change of the seat's devices: a virtual keyboard that
// comes and goes brings a keymap of its own, and a keyboard object kept from before may never
// hear of it.
void on_capabilities(void* data, wl_seat* seat, std::uint32_t capabilities) {
  auto& input = *static_cast<SeatInput*>(data);
  // With capabilities 3 (pointer 1, keyboard 2) both devices are taken; a later 2 replaces the
  // keyboard and releases the pointer, while a repeated 3 keeps the pointer already held.
  release_keyboard(input);
  if (capabilities & WL_SEAT_CAPABILITY_KEYBOARD) {
    input.keyboard = wl_seat_get_keyboard(seat);
    wl_keyboard_add_listener(input.keyboard, &keyboard_listener, &input);
  }
  const bool has_pointer = capabilities & WL_SEAT_CAPABILITY_POINTER;
  if (has_pointer && !input.pointer) {
    input.pointer = wl_seat_get_pointer(seat);
    wl_pointer_add_listener(input.pointer, &pointer_listener, &input);
  } else if (!has_pointer) {
    release_pointer(input);
  }
}

void on_seat_name(void*, wl_seat*, const char*) {}

const wl_seat_listener seat_listener = {on_capabilities, on_seat_name};

}  // namespace

void input_bind_seat(SeatInput& input, wl_registry* registry, std::uint32_t name,
                     std::uint32_t version) {
  if (input.seat) return;  // one seat is enough to hear Escape
  if (!input.keys) input.keys = xkb_context_new(XKB_CONTEXT_NO_FLAGS);
  // Binding above the announced version is a protocol error: a seat announced at 9 is bound at 5,
  // one announced at 2 stays at 2.
  input.seat = static_cast<wl_seat*>(
      wl_registry_bind(registry, name, &wl_seat_interface, std::min(version, kSeatVersion)));
  wl_seat_add_listener(input.seat, &seat_listener, &input);
}

void input_release(SeatInput& input) {
  release_keyboard(input);
  release_pointer(input);
  if (input.seat) {
    if (wl_seat_get_version(input.seat) >= WL_SEAT_RELEASE_SINCE_VERSION)
      wl_seat_release(input.seat);
    else
      wl_seat_destroy(input.seat);
  }
  if (input.keys) xkb_context_unref(input.keys);
  // Clears escape_pressed along with the pointers, so a second call finds nothing to release.
  input = SeatInput();
}
