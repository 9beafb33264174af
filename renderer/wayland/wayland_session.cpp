// The compositor's globals, the outputs and their surfaces for velmora-wayland (see
// wayland_session.h).
#include "renderer/wayland/wayland_session.h"

#include <poll.h>
#include <wayland-client.h>
#include <wayland-egl.h>

#include <algorithm>
#include <cerrno>

#include "renderer/wayland/egl_context.h"
// The protocol names an argument "namespace", a C++ keyword: renamed for the generated header.
#define namespace layer_namespace
#include "wlr-layer-shell-unstable-v1-client.h"
#undef namespace
#include "xdg-shell-client.h"

namespace {

// The versions bound: no higher than what is used, so that older compositors serve it too.
constexpr std::uint32_t kCompositorVersion = 4;  // wl_surface.set_buffer_scale (3)
constexpr std::uint32_t kOutputVersion = 3;      // scale and done (2), release (3)
constexpr std::uint32_t kLayerShellVersion = 1;  // everything used is in the first version
constexpr std::uint32_t kWmBaseVersion = 1;

// Sent with each layer surface, so the compositor can tell what kind of surface it is.
constexpr char kLayerNamespace[] = "velmora";

// --- an output's description ---

void on_geometry(void*, wl_output*, std::int32_t, std::int32_t, std::int32_t, std::int32_t,
                 std::int32_t, const char*, const char*, std::int32_t) {}

void on_mode(void* data, wl_output*, std::uint32_t flags, std::int32_t width, std::int32_t height,
             std::int32_t) {
  auto& output = *static_cast<Output*>(data);
  // An output may list several modes; the current one is kept, in hardware pixels, as the fallback
  // size in fit_buffer.
  if (!(flags & WL_OUTPUT_MODE_CURRENT)) return;
  output.mode_width = width;
  output.mode_height = height;
}

// Marks the end of a batch of properties. tend_surfaces waits for it before making the surface, so
// the mode and scale are known by then.
void on_output_done(void* data, wl_output*) { static_cast<Output*>(data)->described = true; }

void on_scale(void* data, wl_output*, std::int32_t factor) {
  // Clamped because a buffer scale below 1 is a protocol error. The new value takes effect when
  // tend_surfaces sees that it differs from buffer_scale.
  static_cast<Output*>(data)->scale = std::max(factor, 1);
}

// Name and description events came with version 4, above kOutputVersion, so these two just fill
// their listener entries.
void on_output_name(void*, wl_output*, const char*) {}
void on_output_description(void*, wl_output*, const char*) {}

const wl_output_listener output_listener = {on_geometry, on_mode,        on_output_done,
                                            on_scale,    on_output_name, on_output_description};

// --- the layer surface ---

void on_layer_configure(void* data, zwlr_layer_surface_v1*, std::uint32_t serial,
                        std::uint32_t width, std::uint32_t height) {
  // Only records the request; tend_surfaces acts on it. If several configures arrive before that,
  // the last size and serial win, and acknowledging the last serial covers the earlier ones.
  auto& output = *static_cast<Output*>(data);
  output.asked_width = static_cast<std::int32_t>(width);
  output.asked_height = static_cast<std::int32_t>(height);
  output.configure_serial = serial;
  output.configure_pending = true;
}

void on_layer_closed(void* data, zwlr_layer_surface_v1*) {
  // The next tend_surfaces drops the surface and makes no new one for this output, while the other
  // outputs go on. A closed xdg window, by contrast, ends the program.
  static_cast<Output*>(data)->withdrawn = true;
}

const zwlr_layer_surface_v1_listener layer_listener = {on_layer_configure, on_layer_closed};

// --- the full-screen window ---

void on_window_configure(void* data, xdg_surface*, std::uint32_t serial) {
  auto& output = *static_cast<Output*>(data);
  // The size came just before, in on_toplevel_configure; this event completes the set and carries
  // the serial to acknowledge, so the pending flag is raised here and not there.
  output.configure_serial = serial;
  output.configure_pending = true;
}

const xdg_surface_listener window_listener = {on_window_configure};

void on_toplevel_configure(void* data, xdg_toplevel*, std::int32_t width, std::int32_t height,
                           wl_array*) {
  auto& output = *static_cast<Output*>(data);
  // Zero in either direction leaves the size to the client, and fit_buffer then uses the output's
  // mode.
  output.asked_width = width;
  output.asked_height = height;
}

// The frame loop leaves with status 0 as soon as one output has this flag.
void on_toplevel_close(void* data, xdg_toplevel*) { static_cast<Output*>(data)->close_asked = true; }
void on_toplevel_bounds(void*, xdg_toplevel*, std::int32_t, std::int32_t) {}
void on_toplevel_capabilities(void*, xdg_toplevel*, wl_array*) {}

const xdg_toplevel_listener toplevel_listener = {on_toplevel_configure, on_toplevel_close,
                                                 on_toplevel_bounds, on_toplevel_capabilities};

// A client that does not answer may be treated as hung. The answer is queued here and sent by the
// next flush in session_wait.
void on_ping(void*, xdg_wm_base* wm_base, std::uint32_t serial) { xdg_wm_base_pong(wm_base, serial); }

const xdg_wm_base_listener wm_base_listener = {on_ping};

// --- frame callbacks ---

void on_frame_done(void* data, wl_callback* callback, std::uint32_t) {
  auto& output = *static_cast<Output*>(data);
  // A frame callback fires once. Clearing the pointer is what makes ready_for_frame true again for
  // this output.
  wl_callback_destroy(callback);
  if (output.frame_callback == callback) output.frame_callback = nullptr;
}

const wl_callback_listener frame_listener = {on_frame_done};

// --- the registry ---

void add_output(WaylandSession& session, std::uint32_t name, std::uint32_t version) {
  // Held by pointer because the listeners keep the Output's address, which must not change when
  // the vector grows or is compacted.
  auto output = std::make_unique<Output>();
  output->global_name = name;
  output->output = static_cast<wl_output*>(wl_registry_bind(
      session.registry, name, &wl_output_interface, std::min(version, kOutputVersion)));
  output->described = version < WL_OUTPUT_DONE_SINCE_VERSION;  // no done event will come
  wl_output_add_listener(output->output, &output_listener, output.get());
  session.outputs.push_back(std::move(output));
}

void on_global(void* data, wl_registry* registry, std::uint32_t name, const char* interface,
               std::uint32_t version) {
  auto& session = *static_cast<WaylandSession*>(data);
  // Also runs for globals announced later: an output plugged in while the program runs is added
  // here and gets its surface from tend_surfaces. The first compositor, layer shell and wm_base
  // are kept, but every output is added.
  const std::string which = interface;
  if (which == wl_compositor_interface.name && !session.compositor) {
    session.compositor = static_cast<wl_compositor*>(wl_registry_bind(
        registry, name, &wl_compositor_interface, std::min(version, kCompositorVersion)));
  } else if (which == zwlr_layer_shell_v1_interface.name && !session.layer_shell) {
    session.layer_shell = static_cast<zwlr_layer_shell_v1*>(wl_registry_bind(
        registry, name, &zwlr_layer_shell_v1_interface, std::min(version, kLayerShellVersion)));
  } else if (which == xdg_wm_base_interface.name && !session.wm_base) {
    session.wm_base = static_cast<xdg_wm_base*>(wl_registry_bind(
        registry, name, &xdg_wm_base_interface, std::min(version, kWmBaseVersion)));
    xdg_wm_base_add_listener(session.wm_base, &wm_base_listener, &session);
  } else if (which == wl_output_interface.name) {
    add_output(session, name, version);
  } else if (which == wl_seat_interface.name) {
    input_bind_seat(session.input, registry, name, version);
  }
}

void on_global_remove(void* data, wl_registry*, std::uint32_t name) {
  auto& session = *static_cast<WaylandSession*>(data);
  for (auto& output : session.outputs)
    if (output->global_name == name) output->gone = true;
}

const wl_registry_listener registry_listener = {on_global, on_global_remove};

// --- surfaces ---

void make_surface(WaylandSession& session, Output& output) {
  output.surface = wl_compositor_create_surface(session.compositor);
  // Layer shell is preferred when both are offered; session_connect has made sure that at least
  // one is there.
  if (session.layer_shell) {
    output.layer = zwlr_layer_shell_v1_get_layer_surface(
        session.layer_shell, output.surface, output.output, ZWLR_LAYER_SHELL_V1_LAYER_OVERLAY,
        kLayerNamespace);
    // A size of 0 by 0 is allowed only with opposite edges anchored; the compositor then stretches
    // the surface between them and sends the real size in its configure.
    zwlr_layer_surface_v1_set_anchor(
        output.layer, ZWLR_LAYER_SURFACE_V1_ANCHOR_TOP | ZWLR_LAYER_SURFACE_V1_ANCHOR_BOTTOM |
                          ZWLR_LAYER_SURFACE_V1_ANCHOR_LEFT | ZWLR_LAYER_SURFACE_V1_ANCHOR_RIGHT);
    zwlr_layer_surface_v1_set_size(output.layer, 0, 0);  // the whole output
    zwlr_layer_surface_v1_set_exclusive_zone(output.layer, -1);  // over panels too
    // Gives the surface the keyboard without a click, so Escape reaches on_key.
    zwlr_layer_surface_v1_set_keyboard_interactivity(
        output.layer, ZWLR_LAYER_SURFACE_V1_KEYBOARD_INTERACTIVITY_EXCLUSIVE);
    zwlr_layer_surface_v1_add_listener(output.layer, &layer_listener, &output);
  } else {
    output.window = xdg_wm_base_get_xdg_surface(session.wm_base, output.surface);
    // The listeners are added before the commit that prompts the first configure, so that event is
    // not missed.
    xdg_surface_add_listener(output.window, &window_listener, &output);
    output.toplevel = xdg_surface_get_toplevel(output.window);
    xdg_toplevel_add_listener(output.toplevel, &toplevel_listener, &output);
    xdg_toplevel_set_title(output.toplevel, "Velmora");
    xdg_toplevel_set_app_id(output.toplevel, "velmora");
    xdg_toplevel_set_fullscreen(output.toplevel, output.output);
  }
  wl_surface_commit(output.surface);  // no buffer: the compositor answers with a configure
}

// Takes things down in the reverse of their order of making: EGL surface, its window, the shell
// role, then the wl_surface, since a role object must go before the surface it was given to.
// Destroying the pending callback first keeps on_frame_done from running for a dropped surface.
// Null checks make it harmless on an output that has no surface.
void drop_surface(Output& output, const EglContext& egl) {
  if (output.frame_callback) wl_callback_destroy(output.frame_callback);
  output.frame_callback = nullptr;
  if (output.egl_surface != EGL_NO_SURFACE) {
    // EGL puts off destroying a surface that is still current, which would leave it alive after
    // its window is gone. The context itself stays current, without a surface.
    if (eglGetCurrentSurface(EGL_DRAW) == output.egl_surface)
      eglMakeCurrent(egl.display, EGL_NO_SURFACE, EGL_NO_SURFACE, egl.context);
    eglDestroySurface(egl.display, output.egl_surface);
  }
  output.egl_surface = EGL_NO_SURFACE;
  output.swaps_set_up = false;
  if (output.egl_window) wl_egl_window_destroy(output.egl_window);
  output.egl_window = nullptr;
  if (output.layer) zwlr_layer_surface_v1_destroy(output.layer);
  if (output.toplevel) xdg_toplevel_destroy(output.toplevel);
  if (output.window) xdg_surface_destroy(output.window);
  if (output.surface) wl_surface_destroy(output.surface);
  output.layer = nullptr;
  output.toplevel = nullptr;
  output.window = nullptr;
  output.surface = nullptr;
  output.configured = false;
  output.configure_pending = false;
}

// The output's surface must be dropped beforehand. Below version 3 the compositor cannot be told,
// so just the client's object goes.
void release_output(Output& output) {
  if (wl_output_get_version(output.output) >= WL_OUTPUT_RELEASE_SINCE_VERSION)
    wl_output_release(output.output);
  else
    wl_output_destroy(output.output);
  output.output = nullptr;
}

// The buffer for the size last asked, at the output's scale: where a window's size is left to
// the client, the output's mode.
bool fit_buffer(Output& output, const EglContext& egl, std::string& problem) {
  const std::int32_t scale = output.scale;
  // Sizes are asked in logical units: 1920 by 1080 at scale 2 needs a buffer of 3840 by 2160.
  int width = output.asked_width * scale, height = output.asked_height * scale;
  if (output.asked_width <= 0 || output.asked_height <= 0) {
    // The mode is already in pixels, so it is not multiplied by the scale. One missing side is
    // enough to take both from the mode; 640 by 480 serves when no mode was reported.
    width = output.mode_width > 0 ? output.mode_width : 640;
    height = output.mode_height > 0 ? output.mode_height : 480;
  }
  // The EGL window is made on the first configure and not in make_surface, because no buffer may
  // be attached before that configure is acknowledged.
  if (!output.egl_window) {
    output.egl_window = wl_egl_window_create(output.surface, width, height);
    output.egl_surface = output.egl_window ? egl_window_surface(egl, output.egl_window)
                                           : EGL_NO_SURFACE;
    if (output.egl_surface == EGL_NO_SURFACE) {
      problem = "cannot make an EGL surface for an output";
      return false;
    }
  } else if (width != output.buffer_width || height != output.buffer_height) {
    wl_egl_window_resize(output.egl_window, width, height, 0, 0);
  }
  // Pending state, applied with the next commit, so the new scale and the buffer of the new size
  // appear together.
  if (scale != output.buffer_scale || !output.configured)
    wl_surface_set_buffer_scale(output.surface, scale);
  if (width != output.buffer_width || height != output.buffer_height ||
      scale != output.buffer_scale)
    output.shown_frame = 0;  // drawn again at once at the new size
  output.buffer_width = width;
  output.buffer_height = height;
  output.buffer_scale = scale;
  return true;
}

void ack_configure(Output& output) {
  // An output has either a layer or a window, so one acknowledgement is sent. It comes after
  // fit_buffer and before the next swap, whose commit then answers this configure with a buffer of
  // the right size.
  if (output.layer) zwlr_layer_surface_v1_ack_configure(output.layer, output.configure_serial);
  if (output.window) xdg_surface_ack_configure(output.window, output.configure_serial);
  output.configure_pending = false;
  output.configured = true;
}

}  // namespace

// On failure the session may be partly filled; the caller passes it to session_disconnect, which
// copes with whatever is missing. The session's address is given to the listeners, so it must not
// move while connected.
bool session_connect(WaylandSession& session, std::string& problem) {
  session.display = wl_display_connect(nullptr);
  if (!session.display) {
    problem = "cannot connect to a Wayland compositor (is WAYLAND_DISPLAY set?)";
    return false;
  }
  session.registry = wl_display_get_registry(session.display);
  wl_registry_add_listener(session.registry, &registry_listener, &session);
  // The globals, then what the outputs and the seat say of themselves.
  if (wl_display_roundtrip(session.display) < 0 || wl_display_roundtrip(session.display) < 0) {
    problem = "the compositor closed the connection at once";
    return false;
  }
  // A compositor object is needed to create surfaces, and one of the two shells to give them a
  // role.
  if (!session.compositor || (!session.layer_shell && !session.wm_base)) {
    problem = "the compositor offers no way to show a surface (neither layer-shell nor xdg-shell)";
    return false;
  }
  return true;
}

// Call it after session_drop_surfaces and egl_close, since both still use the connection. Objects
// go before the display, and the final reset makes a second call do nothing.
void session_disconnect(WaylandSession& session) {
  for (auto& output : session.outputs) release_output(*output);
  session.outputs.clear();
  input_release(session.input);
  if (session.layer_shell) {
    // The destroy request came with version 3 and this program binds version 1, so the proxy is
    // freed on the client's side alone.
    if (zwlr_layer_shell_v1_get_version(session.layer_shell) >= ZWLR_LAYER_SHELL_V1_DESTROY_SINCE_VERSION)
      zwlr_layer_shell_v1_destroy(session.layer_shell);
    else
      wl_proxy_destroy(reinterpret_cast<wl_proxy*>(session.layer_shell));
  }
  if (session.wm_base) xdg_wm_base_destroy(session.wm_base);
  if (session.compositor) wl_compositor_destroy(session.compositor);
  if (session.registry) wl_registry_destroy(session.registry);
  if (session.display) {
    // Disconnecting does not send what is still queued, so the release requests are flushed first.
    wl_display_flush(session.display);
    wl_display_disconnect(session.display);
  }
  session = WaylandSession();
}

// Does the work that the event handlers only flagged, and is called before drawing in each pass of
// the frame loop. A new output takes several passes: described, surface made, configure received,
// buffer fitted and acknowledged. Returns false only when fit_buffer fails.
bool tend_surfaces(WaylandSession& session, const EglContext& egl, std::string& problem) {
  for (auto& output : session.outputs) {
    if (output->gone || output->withdrawn) {
      if (output->surface) drop_surface(*output, egl);
      continue;
    }
    if (output->described && !output->surface) make_surface(session, *output);
    // A scale change may come without a configure: going from 1 to 2 with 1920 by 1080 asked
    // refits the buffer to 3840 by 2160, with nothing to acknowledge.
    const bool rescaled = output->configured && output->scale != output->buffer_scale;
    if (output->configure_pending || rescaled) {
      if (!fit_buffer(*output, egl, problem)) return false;
      if (output->configure_pending) ack_configure(*output);
    }
  }
  auto removed = std::remove_if(session.outputs.begin(), session.outputs.end(),
                                [](const std::unique_ptr<Output>& output) {
                                  // The loop above has already dropped the surfaces of these
                                  // outputs, so the wl_output can be released before its entry is
                                  // erased.
                                  if (!output->gone) return false;
                                  release_output(*output);
                                  return true;
                                });
  session.outputs.erase(removed, session.outputs.end());
  return true;
}

// Needs the EGL display still open, so it comes before egl_close.
void session_drop_surfaces(WaylandSession& session, const EglContext& egl) {
  for (auto& output : session.outputs) drop_surface(*output, egl);
}

bool session_wait(WaylandSession& session, int wake_fd, std::int64_t wait_us) {
  wl_display* display = session.display;
  // Preparing to read fails while events are still queued, so these are dispatched first;
  // otherwise the poll could sleep on events already received.
  while (wl_display_prepare_read(display) != 0)
    if (wl_display_dispatch_pending(display) < 0) return false;
  // EAGAIN means the socket is full; the rest stays queued for a later flush. On other errors the
  // prepared read must be cancelled before leaving.
  if (wl_display_flush(display) < 0 && errno != EAGAIN) {
    wl_display_cancel_read(display);
    return false;
  }
  pollfd fds[2] = {{wl_display_get_fd(display), POLLIN, 0}, {wake_fd, POLLIN, 0}};
  // Rounded up to whole milliseconds, so 16667 us waits 17 ms and 1 us waits 1 ms; rounding down
  // would make the frame loop spin through the last fraction.
  const int timeout_ms = static_cast<int>((std::max<std::int64_t>(wait_us, 0) + 999) / 1000);
  // A timeout, an interrupted poll or a wake by wake_fd alone has nothing to read, and every
  // prepared read must end in a read or a cancel. Errors and hang-ups go on to the read, which
  // reports the lost connection.
  if (poll(fds, 2, timeout_ms) <= 0 || !(fds[0].revents & (POLLIN | POLLERR | POLLHUP))) {
    wl_display_cancel_read(display);
  } else if (wl_display_read_events(display) < 0) {
    return false;
  }
  // The handlers for the events just read run here, so their flags are set before the frame loop's
  // next pass.
  return wl_display_dispatch_pending(display) >= 0;
}

void request_frame_callback(Output& output) {
  // The request takes effect with the surface's next commit, so it must come before the swap. Call
  // it only when no callback is pending, as the pointer is overwritten.
  output.frame_callback = wl_surface_frame(output.surface);
  wl_callback_add_listener(output.frame_callback, &frame_listener, &output);
}

bool ready_for_frame(const Output& output) {
  // A freshly configured output has no callback pending and is ready at once. A hidden one may get
  // no callback for a long time and simply stays unready, without holding back the others.
  return output.configured && output.egl_surface != EGL_NO_SURFACE && !output.frame_callback;
}
