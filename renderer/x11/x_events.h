// What velmora reads of the X server between frames: the own window's events (keys, size, close,
// destroy), a foreign window's size and the heads' changes, and the wait for either or a signal.
#pragma once

#include <X11/Xlib.h>

#include <cstdint>

#include "renderer/x11/x_heads.h"
#include "renderer/x11/x_window.h"

// Events of the own window. Returns false once it should close.
bool handle_own_window_events(Display* display, Target& target, Framing& framing);

// A foreign window is only looked at: gone, or resized.
bool follow_foreign_window(Display* display, const Target& target, Framing& framing);

// Waits up to `wait_us` for an X event or a stop signal.
void wait_for_events(Display* display, std::int64_t wait_us);
