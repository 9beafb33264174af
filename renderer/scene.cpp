// Placeholder until the scene lands: clears the frame and nothing more.
#include "renderer/scene.h"

#include <GL/gl.h>

bool scene_finished = false;

bool scene_init() { return true; }

void scene_frame() {
  glClearColor(0.0f, 0.0f, 0.0f, 0.0f);
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
}

void scene_shutdown() {}
