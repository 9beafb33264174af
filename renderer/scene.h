// The scene: its state, the views a shell draws it into, and the calls the frame step makes. The
// scene calls OpenGL directly and knows nothing of windows; the shell hands it the clock (through
// frame_step, frame_clock.h) and the views. All of its state is in SceneState, which the shell
// owns; a fresh SceneState is the state at program start.
//
// A shell's whole use of it:
//   SceneState scene;  FrameClock clock;
//   SceneView view = whole_window_view(width, height);   // or one per monitor
//   scene_init(scene);                                   // once, the context current
//   while (frame_step(clock, scene, elapsed_ms, &view, 1)) present();
//   scene_shutdown(scene);                               // the context still current
#pragma once

#include <cstdint>

#include "renderer/oscillators.h"

struct FrameClock;

struct SceneState {
  RandomSource random;           // shared by the bank and the star field, in that order
  OscillatorBank bank;           // every motion and colour
  unsigned int star_list = 0;    // display list of the star field, built by scene_init
  unsigned int sphere_list = 0;  // display list of the sphere mesh the five spheres share
  float level = 1.0f;            // brightness level scaling every light and the sphere colour
  std::int32_t fade = 0;         // fade-out flag: non-zero fades the level and then ends; never set
  bool finished = false;         // set when the scene wants the program to end
  // The current normal as the frame began (the stars are lit with it), given back to each view so
  // that every view of a frame lights them alike.
  float frame_normal[3] = {0.0f, 0.0f, 1.0f};
};

// One rectangle of the window that shows the whole scene, centred. Coordinates are OpenGL's window
// coordinates: pixels from the window's lower-left corner. The projection's aspect ratio is
// shape_width / shape_height, kept apart from the viewport so that a shell may keep the shape of
// the first size while the picture fills a resized window (the Windows renderer does), or give
// the view the new shape (velmora does, as the framework's programs do).
struct SceneView {
  int x = 0, y = 0;
  int width = 1, height = 1;              // a height of 0 is drawn as 1 row
  int shape_width = 1, shape_height = 1;  // the projection's aspect ratio
};

// The whole window of width x height, its projection of that shape.
SceneView whole_window_view(int width, int height);

// `first` after its window has been resized to width x height: the viewport follows, the
// projection keeps the first shape.
SceneView resized_view(const SceneView& first, int width, int height);

// Sets up the OpenGL state and the scene once; the context is current. Returns true on success.
bool scene_init(SceneState& scene);

// Once per frame, after the clock has advanced: one step of the oscillator bank, this frame's
// lights (placed with the camera the previous frame left) and this frame's camera.
void scene_advance(SceneState& scene, const FrameClock& clock);

// Draws the scene of the current step into one view of the back buffer: its viewport and
// projection, then the clear, the stars and the spheres. The only view of a window clears all of
// it (what a shrunk viewport leaves outside goes); one of several clears only its own rectangle, so
// that the views of several monitors do not wipe each other.
void scene_draw(const SceneState& scene, const SceneView& view, bool only_view);

// After the frame's views: the fade hook, which may set `finished`.
void scene_end_frame(SceneState& scene, const FrameClock& clock);

// Called first when the window is destroyed, while the context is still current.
void scene_shutdown(SceneState& scene);
