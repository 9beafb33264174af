// velmora-wayland's side of the compositor: the connection and its globals, the outputs as they
// come and go, and on each output one full-screen surface, a layer surface above everything where
// the compositor offers layer-shell and a full-screen window elsewhere. The compositor's events
// only record what they say; the tend_* procedures act on it between dispatches.
#pragma once

#include <EGL/egl.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "renderer/wayland/wayland_input.h"

struct wl_callback;
struct wl_compositor;
struct wl_display;
struct wl_egl_window;
struct wl_output;
struct wl_registry;
struct wl_surface;
struct xdg_surface;
struct xdg_toplevel;
struct xdg_wm_base;
struct zwlr_layer_shell_v1;
struct zwlr_layer_surface_v1;
struct EglContext;

// One output and the surface the scene is drawn on there.
struct Output {
  std::uint32_t global_name = 0;  // the registry's name of the output, to know it when it goes
  wl_output* output = nullptr;
  std::int32_t scale = 1;         // its buffer scale: pixels a surface unit
  std::int32_t mode_width = 0, mode_height = 0;  // its current mode, in pixels
  bool described = false;         // its first description is complete (the done event)

  wl_surface* surface = nullptr;
  zwlr_layer_surface_v1* layer = nullptr;  // with layer-shell
  xdg_surface* window = nullptr;           // without: a full-screen window
  xdg_toplevel* toplevel = nullptr;
  bool withdrawn = false;         // the compositor has closed its layer surface
  bool close_asked = false;       // its full-screen window was closed: the user asks it to end
  bool gone = false;              // the output has been removed

  // The size the compositor last asked for, in surface units, and whether it waits for an answer.
  std::int32_t asked_width = 0, asked_height = 0;
  std::uint32_t configure_serial = 0;
  bool configure_pending = false;
  bool configured = false;        // it has been configured once: it may be drawn on

  wl_egl_window* egl_window = nullptr;
  EGLSurface egl_surface = EGL_NO_SURFACE;
  bool swaps_set_up = false;
  int buffer_width = 0, buffer_height = 0;  // in pixels
  std::int32_t buffer_scale = 1;

  wl_callback* frame_callback = nullptr;  // the compositor has not yet asked for the next frame
  int shown_frame = 0;                    // the frame last presented on it (0: none)
};

struct WaylandSession {
  wl_display* display = nullptr;
  wl_registry* registry = nullptr;
  wl_compositor* compositor = nullptr;
  zwlr_layer_shell_v1* layer_shell = nullptr;
  xdg_wm_base* wm_base = nullptr;
  SeatInput input;
  std::vector<std::unique_ptr<Output>> outputs;  // held by pointer: the listeners keep them
};

// Connects to the compositor named by $WAYLAND_DISPLAY and learns its globals and outputs. False,
// with the reason in `problem`, without a compositor or without one that can show a surface.
bool session_connect(WaylandSession& session, std::string& problem);

// Disconnects, after every output's surface is gone (session_drop_surfaces).
void session_disconnect(WaylandSession& session);

// Gives every described output without a surface its surface (asked for, not yet configured),
// answers pending configures by fitting the surface's buffer to the asked size at the output's
// scale, and drops the surfaces the compositor has withdrawn. False when EGL cannot make a
// surface's buffer, with the reason in `problem`.
bool tend_surfaces(WaylandSession& session, const EglContext& egl, std::string& problem);

// Removes every surface (before the EGL context goes).
void session_drop_surfaces(WaylandSession& session, const EglContext& egl);

// Sends what is queued, waits at most `wait_us` for the compositor or for `wake_fd` (-1: none) to
// have something to read, and handles what the compositor has sent. False once the connection is
// lost.
bool session_wait(WaylandSession& session, int wake_fd, std::int64_t wait_us);

// Asks to be told when the compositor wants the output's next frame; to be called just before the
// buffer is presented. Until then the output is not drawn on again.
void request_frame_callback(Output& output);

// True when the output can take a frame now: configured, its buffer made, and no frame of it
// still waiting for the compositor.
bool ready_for_frame(const Output& output);
