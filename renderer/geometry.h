// The scene's two kinds of geometry: the star field, compiled once into a display list from the
// scene's random source, and a sphere as triangle strips, sent in immediate mode or compiled once
// into a display list. Both need the rendering context to be current.
#pragma once

struct RandomSource;

// Compiles 1000 coloured points in the cube [-extent, extent) outside a central cube of half-width
// `clear` into a new display list and returns its name.
unsigned int build_star_list(RandomSource& random, int extent, float clear);

// Emits a sphere at the origin, poles on the Y axis, as stacks-1 triangle strips of slices+1
// vertex pairs, with unit normals and texture coordinates. stacks <= 1 emits nothing.
void draw_sphere(double radius, int slices, int stacks, double s_scale, double t_scale,
                 double s_offset, double t_offset);

// Compiles draw_sphere(radius, slices, stacks, 1, 1, 0, 0) into a new display list and returns its
// name: the mesh never changes, only the matrices around it.
unsigned int build_sphere_list(double radius, int slices, int stacks);
