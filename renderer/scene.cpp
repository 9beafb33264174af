// The scene: five translucent spheres inside a field of stars, eight coloured spot lights circling
// the centre, and a drifting camera, all driven by the oscillator bank.
#include "renderer/scene.h"

#include <GL/gl.h>
#include <GL/glu.h>

#include "renderer/frame_clock.h"
#include "renderer/geometry.h"
#include "renderer/oscillators.h"
#include "renderer/scene_parts.h"

bool scene_finished = false;
unsigned int star_list = 0;
unsigned int sphere_list = 0;
float scene_level = 1.0f;
std::int32_t scene_fade = 0;

namespace {

const float light_origin[4] = {0.0f, 0.0f, 0.0f, 1.0f};
const float light_direction[3] = {0.0f, 0.0f, -1.0f};

}  // namespace

void lights_init(int count, float specular) {
  for (int f = 0; f < count; ++f) {
    const GLenum light = GL_LIGHT0 + f;
    if (f == 0) {
      const float material[4] = {specular, specular, specular, 1.0f};
      glMaterialfv(GL_FRONT_AND_BACK, GL_SPECULAR, material);
    }
    glLightf(light, GL_SPOT_EXPONENT, 30);
    glLightf(light, GL_SPOT_CUTOFF, 30);
    glEnable(light);
  }
}

void light_colours(int f, float ambient_k, float diffuse_k, float specular_k, float level,
                   float ambient[4], float diffuse[4], float specular[4]) {
  const int base = 20 + 5 * f;
  for (int ch = 0; ch < 3; ++ch) {
    ambient[ch] = static_cast<float>(osc_wave(base + ch, 30, 0.9f, 0.1f) * ambient_k * level);
    diffuse[ch] = static_cast<float>(osc_wave(base + ch, 30, 0.9f, 0.1f) * diffuse_k * level);
    specular[ch] = static_cast<float>(osc_wave(base + ch, 30, 0.9f, 0.1f) * specular_k * level);
  }
  ambient[3] = diffuse[3] = specular[3] = 1.0f;
}

void lights_update(int count, float ambient_k, float diffuse_k, float specular_k, float level) {
  for (int f = 0; f < count; ++f) {
    const GLenum light = GL_LIGHT0 + f;
    const int base = 20 + 5 * f;
    float ambient[4], diffuse[4], specular[4];
    light_colours(f, ambient_k, diffuse_k, specular_k, level, ambient, diffuse, specular);

    if (f == 0) glLightModelfv(GL_LIGHT_MODEL_AMBIENT, ambient);
    glLightfv(light, GL_AMBIENT, ambient);
    glLightfv(light, GL_DIFFUSE, diffuse);
    glLightfv(light, GL_SPECULAR, specular);

    // On a sphere of radius 3 about the centre, its cone pointing back at the centre.
    glPushMatrix();
    glRotated(osc_wave(base + 3, 5, 720, 0), 0, 1, 0);
    glRotated(osc_wave(base + 4, 5, 720, 0), 1, 0, 0);
    glTranslatef(0, 0, 3);
    glLightfv(light, GL_POSITION, light_origin);
    glLightfv(light, GL_SPOT_DIRECTION, light_direction);
    glPopMatrix();
  }
}

void draw_spheres() {
  glEnable(GL_BLEND);
  const float g = scene_level * 0.1f;
  glColor4f(g, g, g, 0.3f);
  for (int n = 0; n < 5; ++n) {
    const int i = 11 + 3 * n;
    glPushMatrix();
    glRotated(osc_wave(i - 1, 1, 720, -360), 0, 1, 0);
    glRotated(osc_wave(i, 1, 720, -360), 1, 0, 0);
    glRotated(osc_wave(i + 1, 1, 720, -360), 0, 0, 1);
    glCallList(sphere_list);
    glPopMatrix();
  }
  glDisable(GL_BLEND);
}

bool scene_init() {
  glMatrixMode(GL_PROJECTION);
  glLoadIdentity();
  glHint(GL_PERSPECTIVE_CORRECTION_HINT, GL_NICEST);
  // Set once: a later resize moves only the viewport.
  gluPerspective(130, static_cast<double>(window_width) / static_cast<double>(window_height), 0.1,
                 4);
  glMatrixMode(GL_MODELVIEW);
  glLoadIdentity();

  osc_init(61);
  lights_init(8, 0.9f);
  star_list = build_star_list(6, 0.75f);  // after the oscillators' 120 draws
  sphere_list = build_sphere_list(1, 16, 16);

  glEnable(GL_COLOR_MATERIAL);
  glColorMaterial(GL_FRONT_AND_BACK, GL_AMBIENT_AND_DIFFUSE);
  glMateriali(GL_FRONT_AND_BACK, GL_SHININESS, 100);
  glShadeModel(GL_SMOOTH);
  glBlendFunc(GL_SRC_ALPHA, GL_ONE);
  glEnable(GL_POINT_SMOOTH);
  glEnable(GL_DEPTH_TEST);
  return true;
}

void scene_frame() {
  osc_update(osc_count, frame_delta);
  // Before this frame's camera: the lights are placed with the previous frame's model-view matrix.
  lights_update(8, 0.3f, 0.6f, 0.9f, scene_level);

  glMatrixMode(GL_MODELVIEW);
  glLoadIdentity();
  gluLookAt(0, 0, 0, 0, 0, -1, 0, 1, 0);
  const double dx = osc_wave(4, 9, 0.8, -0.4);
  const double dy = osc_wave(5, 9, 0.8, -0.4);
  const double dz = osc_wave(6, 9, 0.5, 1.5);
  glTranslated(-dx, -dy, -dz);
  glRotated(5 * osc_phase[2], 0, 1, 0);
  glRotated(5 * osc_phase[1], 1, 0, 0);
  glRotated(5 * osc_phase[3], 0, 0, 1);

  glMateriali(GL_FRONT_AND_BACK, GL_SHININESS, 100);
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  glEnable(GL_LIGHTING);

  // Every star twice: as it is at one pixel, and turned half-way about Y at two pixels.
  glPointSize(1);
  glCallList(star_list);
  glPushMatrix();
  glRotatef(180, 0, 1, 0);
  glPointSize(2);
  glCallList(star_list);
  glPopMatrix();

  draw_spheres();
  glDisable(GL_LIGHTING);

  if (scene_fade != 0) {
    scene_level -= frame_delta * 0.3f;
    if (scene_level < 0.2f) scene_finished = true;
  }
}

void scene_shutdown() {}
