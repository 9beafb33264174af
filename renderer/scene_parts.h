// The scene's inner steps and state, beyond the four calls of scene.h: for the off-screen tools,
// the tests and the benchmarks, which drive the same code the renderer runs.
#pragma once

#include <cstdint>

extern unsigned int star_list;   // display list of the star field, built by scene_init
extern unsigned int sphere_list;  // display list of the sphere mesh the five spheres share
extern float scene_level;        // brightness level scaling every light and the sphere colour
extern std::int32_t scene_fade;  // fade-out flag: non-zero fades the level and then ends; never set

// One-time light set-up: the specular material, then spot exponent 30, cut-off 30 and enable for
// lights 0 to count-1 (count at most 8).
void lights_init(int count, float specular);

// Fills the ambient, diffuse and specular records (RGBA, alpha 1) of light f from its drifting
// colour: w * k * level per channel, w = osc_wave(20 + 5f + channel, 30, 0.9, 0.1).
void light_colours(int f, float ambient_k, float diffuse_k, float specular_k, float level,
                   float ambient[4], float diffuse[4], float specular[4]);

// Per-frame light colours and placement, with the model-view matrix the previous frame left.
void lights_update(int count, float ambient_k, float diffuse_k, float specular_k, float level);

// The five translucent, additively blended spheres.
void draw_spheres();
