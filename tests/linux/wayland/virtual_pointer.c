/* A pointer the tests move: a virtual pointer of the compositor's seat, moved to a point of the
 * whole layout and optionally clicked there, then removed, or kept until the program is stopped
 * (the seat has a pointer, and the compositor a cursor to draw, only while a device is there).
 *   wayland_virtual_pointer X Y WIDTH HEIGHT [click|hold]
 * moves to (X, Y) of a layout WIDTH x HEIGHT pixels; "hold" prints "moved" once it has. Exit
 * status 1 when the compositor offers no virtual pointers. */
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <wayland-client.h>

#include "wlr-virtual-pointer-unstable-v1-client.h"

#define BUTTON_LEFT 0x110 /* evdev's left button */

struct globals {
  struct wl_seat *seat;
  struct zwlr_virtual_pointer_manager_v1 *manager;
};

static void on_global(void *data, struct wl_registry *registry, uint32_t name,
                      const char *interface, uint32_t version) {
  struct globals *g = data;
  (void)version;
  if (!strcmp(interface, wl_seat_interface.name) && !g->seat)
    g->seat = wl_registry_bind(registry, name, &wl_seat_interface, 1);
  else if (!strcmp(interface, zwlr_virtual_pointer_manager_v1_interface.name))
    g->manager = wl_registry_bind(registry, name, &zwlr_virtual_pointer_manager_v1_interface, 1);
}

static void on_global_remove(void *data, struct wl_registry *registry, uint32_t name) {
  (void)data, (void)registry, (void)name;
}

static const struct wl_registry_listener registry_listener = {on_global, on_global_remove};

int main(int argc, char **argv) {
  if (argc < 5) {
    fprintf(stderr, "usage: %s X Y WIDTH HEIGHT [click]\n", argv[0]);
    return 2;
  }
  struct wl_display *display = wl_display_connect(NULL);
  if (!display) {
    fprintf(stderr, "no compositor\n");
    return 1;
  }
  struct globals g = {0};
  struct wl_registry *registry = wl_display_get_registry(display);
  wl_registry_add_listener(registry, &registry_listener, &g);
  wl_display_roundtrip(display);
  if (!g.manager) {
    fprintf(stderr, "the compositor offers no virtual pointers\n");
    return 1;
  }
  struct zwlr_virtual_pointer_v1 *pointer =
      zwlr_virtual_pointer_manager_v1_create_virtual_pointer(g.manager, g.seat);
  uint32_t time = 1;
  zwlr_virtual_pointer_v1_motion_absolute(pointer, time++, (uint32_t)atoi(argv[1]),
                                          (uint32_t)atoi(argv[2]), (uint32_t)atoi(argv[3]),
                                          (uint32_t)atoi(argv[4]));
  zwlr_virtual_pointer_v1_frame(pointer);
  if (argc > 5 && !strcmp(argv[5], "click")) {
    zwlr_virtual_pointer_v1_button(pointer, time++, BUTTON_LEFT, WL_POINTER_BUTTON_STATE_PRESSED);
    zwlr_virtual_pointer_v1_frame(pointer);
    zwlr_virtual_pointer_v1_button(pointer, time++, BUTTON_LEFT, WL_POINTER_BUTTON_STATE_RELEASED);
    zwlr_virtual_pointer_v1_frame(pointer);
  }
  wl_display_roundtrip(display);
  if (argc > 5 && !strcmp(argv[5], "hold")) {
    printf("moved\n");
    fflush(stdout);
    while (wl_display_dispatch(display) >= 0) {
    }
    return 0;
  }
  zwlr_virtual_pointer_v1_destroy(pointer);
  zwlr_virtual_pointer_manager_v1_destroy(g.manager);
  wl_display_roundtrip(display);
  wl_display_disconnect(display);
  return 0;
}
