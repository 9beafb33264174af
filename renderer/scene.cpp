// The scene: five translucent spheres inside a field of stars, eight coloured spot lights circling
// the centre, and a drifting camera, all driven by the oscillator bank.
#include "renderer/scene.h"

#include <GL/gl.h>
#include <GL/glu.h>

#include "renderer/frame_clock.h"
#include "renderer/geometry.h"
#include "renderer/scene_parts.h"

namespace {

const float light_origin[4] = {0.0f, 0.0f, 0.0f, 1.0f};
const float light_direction[3] = {0.0f, 0.0f, -1.0f};

}  // namespace

void lights_init(int count, float specular) {
  for (int f = 0; f < count; ++f) {
    const GLenum light = GL_LIGHT0 + f;
    if (f == 0) {
      // Specular is not tracked by glColor, so this value holds for stars and spheres alike; one
      // call serves all the lights.
      const float material[4] = {specular, specular, specular, 1.0f};
      glMaterialfv(GL_FRONT_AND_BACK, GL_SPECULAR, material);
    }
    glLightf(light, GL_SPOT_EXPONENT, 30);
    glLightf(light, GL_SPOT_CUTOFF, 30);
    glEnable(light);
  }
}

void light_colours(const OscillatorBank& bank, int f, float ambient_k, float diffuse_k,
                   float specular_k, float level, float ambient[4], float diffuse[4],
                   float specular[4]) {
  // Each light owns five consecutive oscillators: three for colour and two for its angles. Light 7
  // starts at 55 and ends at 59, inside the bank of 61.
  const int base = 20 + 5 * f;
  for (int ch = 0; ch < 3; ++ch) {
    ambient[ch] = static_cast<float>(osc_wave(bank, base + ch, 30, 0.9f, 0.1f) * ambient_k * level);
    diffuse[ch] = static_cast<float>(osc_wave(bank, base + ch, 30, 0.9f, 0.1f) * diffuse_k * level);
    specular[ch] = static_cast<float>(osc_wave(bank, base + ch, 30, 0.9f, 0.1f) * specular_k * level);
  }
  ambient[3] = diffuse[3] = specular[3] = 1.0f;
}

void lights_update(const OscillatorBank& bank, int count, float ambient_k, float diffuse_k,
                   float specular_k, float level) {
  for (int f = 0; f < count; ++f) {
    const GLenum light = GL_LIGHT0 + f;
    const int base = 20 + 5 * f;
    float ambient[4], diffuse[4], specular[4];
    light_colours(bank, f, ambient_k, diffuse_k, specular_k, level, ambient, diffuse, specular);

    // The first light's ambient colour doubles as the global ambient, so it also reaches surfaces
    // outside every cone.
    if (f == 0) glLightModelfv(GL_LIGHT_MODEL_AMBIENT, ambient);
    glLightfv(light, GL_AMBIENT, ambient);
    glLightfv(light, GL_DIFFUSE, diffuse);
    glLightfv(light, GL_SPECULAR, specular);

    // On a sphere of radius 3 about the centre, its cone pointing back at the centre.
    glPushMatrix();
    // The wave runs from 0 to 720, so each angle sweeps up to two full turns and back.
    glRotated(osc_wave(bank, base + 3, 5, 720, 0), 0, 1, 0);
    glRotated(osc_wave(bank, base + 4, 5, 720, 0), 1, 0, 0);
    glTranslatef(0, 0, 3);
    // OpenGL transforms position and direction by the model-view matrix at the moment of the call,
    // so both must come before glPopMatrix.
    glLightfv(light, GL_POSITION, light_origin);
    glLightfv(light, GL_SPOT_DIRECTION, light_direction);
    glPopMatrix();
  }
}

void draw_spheres(const SceneState& scene) {
  const OscillatorBank& bank = scene.bank;
  glEnable(GL_BLEND);
  const float g = scene.level * 0.1f;
  // Colour tracking turns this grey into the ambient and diffuse material. With the blend function
  // from scene_init, alpha 0.3 adds 30% of the lit colour to what is already there.
  glColor4f(g, g, g, 0.3f);
  for (int n = 0; n < 5; ++n) {
    // Sphere n turns by oscillators i-1 to i+1, which makes 10 to 24 over the five. The last two
    // spheres thus share 20 to 24 with light 0's colour and angles.
    const int i = 11 + 3 * n;
    glPushMatrix();
    glRotated(osc_wave(bank, i - 1, 1, 720, -360), 0, 1, 0);
    glRotated(osc_wave(bank, i, 1, 720, -360), 1, 0, 0);
    glRotated(osc_wave(bank, i + 1, 1, 720, -360), 0, 0, 1);
    glCallList(scene.sphere_list);
    glPopMatrix();
  }
  glDisable(GL_BLEND);
}

SceneView whole_window_view(int width, int height) {
  SceneView view;
  view.width = view.shape_width = width;
  view.height = view.shape_height = height;
  return view;
}

SceneView resized_view(const SceneView& first, int width, int height) {
  // Copying first carries over its shape and its x and y; only the viewport size is replaced.
  SceneView view = first;
  view.width = width;
  view.height = height;
  return view;
}

bool scene_init(SceneState& scene) {
  glHint(GL_PERSPECTIVE_CORRECTION_HINT, GL_NICEST);
  glMatrixMode(GL_MODELVIEW);
  glLoadIdentity();

  // Must run before build_star_list: both draw from scene.random, so swapping them would change
  // the phases and the star field.
  osc_init(scene.bank, scene.random, 61);
  lights_init(8, 0.9f);
  scene.star_list = build_star_list(scene.random, 6, 0.75f);  // after the oscillators' 120 draws
  scene.sphere_list = build_sphere_list(1, 16, 16);

  glEnable(GL_COLOR_MATERIAL);
  glColorMaterial(GL_FRONT_AND_BACK, GL_AMBIENT_AND_DIFFUSE);
  glMateriali(GL_FRONT_AND_BACK, GL_SHININESS, 100);
  glShadeModel(GL_SMOOTH);
  glBlendFunc(GL_SRC_ALPHA, GL_ONE);
  glEnable(GL_POINT_SMOOTH);
  glEnable(GL_DEPTH_TEST);
  return true;
}

void scene_advance(SceneState& scene, const FrameClock& clock) {
  // A reference, not a copy: the lights and camera below read the values osc_update has just
  // written.
  const OscillatorBank& bank = scene.bank;
  osc_update(scene.bank, scene.random, bank.count, clock.delta);
  // Before this frame's camera: the lights are placed with the previous frame's model-view matrix.
  // Light positions are kept in eye space, so every view of this frame shares them.
  lights_update(bank, 8, 0.3f, 0.6f, 0.9f, scene.level);

  glMatrixMode(GL_MODELVIEW);
  glLoadIdentity();
  gluLookAt(0, 0, 0, 0, 0, -1, 0, 1, 0);
  // dx and dy stay within -0.4 to 0.4 and dz within 1.5 to 2. The shift precedes the rotations in
  // the matrix product, so the scene turns about its own centre, 1.5 to 2 units ahead of the eye.
  const double dx = osc_wave(bank, 4, 9, 0.8, -0.4);
  const double dy = osc_wave(bank, 5, 9, 0.8, -0.4);
  const double dz = osc_wave(bank, 6, 9, 0.5, 1.5);
  glTranslated(-dx, -dy, -dz);
  // Raw phases are used here rather than osc_wave, so the turn is not bounded and can go on past
  // 360 degrees.
  glRotated(5 * bank.phase[2], 0, 1, 0);
  glRotated(5 * bank.phase[1], 1, 0, 0);
  glRotated(5 * bank.phase[3], 0, 0, 1);
  glMateriali(GL_FRONT_AND_BACK, GL_SHININESS, 100);
  glGetFloatv(GL_CURRENT_NORMAL, scene.frame_normal);
}

void draw_scene_contents(const SceneState& scene) {
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  glEnable(GL_LIGHTING);

  // Every star twice: as it is at one pixel, and turned half-way about Y at two pixels.
  glPointSize(1);
  glCallList(scene.star_list);
  glPushMatrix();
  glRotatef(180, 0, 1, 0);
  glPointSize(2);
  glCallList(scene.star_list);
  glPopMatrix();

  draw_spheres(scene);
  glDisable(GL_LIGHTING);
}

void scene_draw(const SceneState& scene, const SceneView& view, bool only_view) {
  // Keeps the viewport at one row or more; the aspect ratio below comes from the shape fields and
  // does not depend on it.
  const int rows = view.height > 0 ? view.height : 1;
  glViewport(view.x, view.y, view.width, rows);
  if (!only_view) {
    // glClear ignores the viewport but obeys the scissor box, so this box is what confines the
    // clear to one monitor.
    glScissor(view.x, view.y, view.width, rows);
    glEnable(GL_SCISSOR_TEST);
  }
  glMatrixMode(GL_PROJECTION);
  glLoadIdentity();
  gluPerspective(130, static_cast<double>(view.shape_width) / static_cast<double>(view.shape_height),
                 0.1, 4);
  glMatrixMode(GL_MODELVIEW);
  // Drawing a list can leave another normal current, so each view starts again from the saved one.
  glNormal3fv(scene.frame_normal);
  draw_scene_contents(scene);
  glDisable(GL_SCISSOR_TEST);
}

void scene_end_frame(SceneState& scene, const FrameClock& clock) {
  if (scene.fade != 0) {
    // From 1.0 the level passes 0.2 once clock.delta has added up to about 2.7, since 0.8 / 0.3 is
    // 2.67.
    scene.level -= clock.delta * 0.3f;
    if (scene.level < 0.2f) scene.finished = true;
  }
}

void scene_shutdown(SceneState&) {}
