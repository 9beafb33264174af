// The OpenGL 1.x and GLU entry points that the scene calls, defined over the layer of gl_layer.h:
// they act on the state made current here, as OpenGL acts on its current context.
#pragma once

#include "renderer/web/gl_layer.h"

// The state the scene's calls now go to; nullptr makes them do nothing.
void gl_layer_make_current(gl_layer::State* state);
