// The scene's inner steps, beyond the calls of scene.h: for the off-screen tools, the tests and the
// benchmarks, which drive the same code the renderer runs.
#pragma once

#include "renderer/scene.h"

// One-time light set-up: the specular material, then spot exponent 30, cut-off 30 and enable for
// lights 0 to count-1 (count at most 8).
void lights_init(int count, float specular);

// Fills the ambient, diffuse and specular records (RGBA, alpha 1) of light f from its drifting
// colour: w * k * level per channel, w = osc_wave(20 + 5f + channel, 30, 0.9, 0.1).
void light_colours(const OscillatorBank& bank, int f, float ambient_k, float diffuse_k,
                   float specular_k, float level, float ambient[4], float diffuse[4],
                   float specular[4]);

// Per-frame light colours and placement, with the model-view matrix the previous frame left.
void lights_update(const OscillatorBank& bank, int count, float ambient_k, float diffuse_k,
                   float specular_k, float level);

// The five translucent, additively blended spheres.
void draw_spheres(const SceneState& scene);

// What scene_draw draws once its viewport and projection are set: the clear, the stars twice and
// the spheres, lit.
void draw_scene_contents(const SceneState& scene);
