// What the renderer's shell needs of the scene: four calls and one flag. The scene reads the clock
// and window-size globals of frame_clock.h and calls OpenGL directly; it knows nothing of windows.
#pragma once

// Sets up the OpenGL state and the scene once; the context is current and window_width and
// window_height hold the client size. Returns true on success.
bool scene_init();

// Draws one frame into the back buffer, reading frame_time and frame_delta.
void scene_frame();

// Called first when the window is destroyed, while the context is still current.
void scene_shutdown();

// Set by the scene when it wants the program to end; frame_step then reports false.
extern bool scene_finished;
