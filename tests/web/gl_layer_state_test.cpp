// The layer's fixed-function state against Mesa's for the same calls: the matrices the scene's
// transformations and GLU calls make, lights placed in eye space with the matrix current when they
// are given, and the current colour and normal across compiling and calling display lists.
// The layer is driven through its own procedures here (its C entry points would clash with Mesa's).
#include <GL/gl.h>
#include <GL/glu.h>
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "renderer/web/gl_layer.h"
#include "tools/still/offscreen.h"

namespace {

// One matrix or light call kept as data, so that apply can replay it on the layer and apply_gl on
// Mesa from the same numbers.
struct Op {
  enum Kind { identity, rotate, translate, look_at, perspective, push, pop, projection_mode,
              modelview_mode, position, spot } kind;
  // The length must fit the kind, as neither replay checks it: rotate takes an angle and then the
  // axis, position a light number and x, y, z, w, spot a light number and x, y, z. Calls without
  // arguments leave it empty.
  std::vector<double> v;  // the call's numbers; a light's number first for position and spot
};

void apply(gl_layer::State& s, const Op& op) {
  const auto& v = op.v;
  // Rotations, translations and lights reach the layer narrowed to float, while look_at and
  // perspective get the doubles as they are.
  auto f = [&](int i) { return static_cast<float>(v[i]); };
  switch (op.kind) {
    case Op::identity: gl_layer::load_identity(s); break;
    case Op::rotate:
      gl_layer::multiply_current(s, gl_layer::rotation(f(0), f(1), f(2), f(3)));
      break;
    case Op::translate:
      gl_layer::multiply_current(s, gl_layer::translation(f(0), f(1), f(2)));
      break;
    case Op::look_at:
      gl_layer::multiply_current(
          s, gl_layer::look_at(v[0], v[1], v[2], v[3], v[4], v[5], v[6], v[7], v[8]));
      break;
    case Op::perspective:
      gl_layer::multiply_current(s, gl_layer::perspective(v[0], v[1], v[2], v[3]));
      break;
    case Op::push: gl_layer::push_matrix(s); break;
    case Op::pop: gl_layer::pop_matrix(s); break;
    case Op::projection_mode: gl_layer::matrix_mode(s, GL_PROJECTION); break;
    case Op::modelview_mode: gl_layer::matrix_mode(s, GL_MODELVIEW); break;
    case Op::position: {
      const float p[4] = {f(1), f(2), f(3), f(4)};
      gl_layer::light(s, GL_LIGHT0 + static_cast<unsigned>(v[0]), GL_POSITION, p);
      break;
    }
    case Op::spot: {
      const float d[3] = {f(1), f(2), f(3)};
      gl_layer::light(s, GL_LIGHT0 + static_cast<unsigned>(v[0]), GL_SPOT_DIRECTION, d);
      break;
    }
  }
}

// Must stay in step with apply: neither switch has a default, so a kind handled in just one of
// them would change one side and leave the other behind.
void apply_gl(const Op& op) {
  const auto& v = op.v;
  switch (op.kind) {
    case Op::identity: glLoadIdentity(); break;
    case Op::rotate: glRotated(v[0], v[1], v[2], v[3]); break;
    case Op::translate: glTranslated(v[0], v[1], v[2]); break;
    case Op::look_at: gluLookAt(v[0], v[1], v[2], v[3], v[4], v[5], v[6], v[7], v[8]); break;
    case Op::perspective: gluPerspective(v[0], v[1], v[2], v[3]); break;
    case Op::push: glPushMatrix(); break;
    case Op::pop: glPopMatrix(); break;
    case Op::projection_mode: glMatrixMode(GL_PROJECTION); break;
    case Op::modelview_mode: glMatrixMode(GL_MODELVIEW); break;
    case Op::position: {
      const float p[4] = {float(v[1]), float(v[2]), float(v[3]), float(v[4])};
      glLightfv(GL_LIGHT0 + static_cast<unsigned>(v[0]), GL_POSITION, p);
      break;
    }
    case Op::spot: {
      const float d[3] = {float(v[1]), float(v[2]), float(v[3])};
      glLightfv(GL_LIGHT0 + static_cast<unsigned>(v[0]), GL_SPOT_DIRECTION, d);
      break;
    }
  }
}

// Starts from identity, so it doesn't depend on earlier matrices. The look_at, from the origin
// down -z with y up, is itself an identity; the translation and the three rotations move the
// scene.
const std::vector<Op> kCamera = {
    {Op::identity, {}},
    {Op::look_at, {0, 0, 0, 0, 0, -1, 0, 1, 0}},
    {Op::translate, {-0.21, 0.33, -1.74}},
    {Op::rotate, {37.5, 0, 1, 0}},
    {Op::rotate, {-12.25, 1, 0, 0}},
    {Op::rotate, {200.125, 0, 0, 1}}};

// Takes `first` by value, so extending kCamera here leaves the shared list unchanged.
std::vector<Op> then(std::vector<Op> first, const std::vector<Op>& more) {
  first.insert(first.end(), more.begin(), more.end());
  return first;
}

struct Case {
  std::string what;
  std::vector<Op> ops;
};

// Must stay below kCamera, which it copies while it is initialised: objects in one file are
// initialised in the order of their definitions. The angles deliberately pass a full turn or are
// negative: 512.5 is 152.5 plus one turn, and -700 equals 20.
const std::vector<Case> kCases = {
    {"the camera", kCamera},
    {"lights placed under the camera, on a sphere of radius 3, pointing back",
     then(kCamera, {{Op::push, {}}, {Op::rotate, {512.5, 0, 1, 0}}, {Op::rotate, {123.75, 1, 0, 0}},
                    {Op::translate, {0, 0, 3}}, {Op::position, {0, 0, 0, 0, 1}},
                    {Op::spot, {0, 0, 0, -1}}, {Op::pop, {}}, {Op::rotate, {-700, 0, 1, 0}},
                    {Op::position, {5, 0.5, -1, 2, 1}}, {Op::spot, {5, 1, 2, -3}}})},
    {"rotations about slanted and negative axes",
     {{Op::identity, {}}, {Op::rotate, {33, 1, 2, 3}}, {Op::rotate, {-71, 0, -1, 0}},
      {Op::rotate, {15, -1, 0, 0}}, {Op::rotate, {99, 0, 0, -2}}, {Op::position, {2, 1, 1, 1, 0}}}},
    {"the projection and a push that is popped",
     {{Op::projection_mode, {}}, {Op::identity, {}}, {Op::perspective, {130, 4.0 / 3, 0.1, 4}},
      {Op::modelview_mode, {}}, {Op::identity, {}}, {Op::translate, {1, 2, 3}}, {Op::push, {}},
      {Op::rotate, {45, 1, 1, 0}}, {Op::pop, {}}}},
};

// The tolerance is absolute near zero and grows with Mesa's value: 2e-5 for an expected 0, 8e-5
// for an expected 3. A miss doesn't stop the loop, so one failure shows every element that is off.
void expect_near(const float* layer, const float* mesa, int n, const std::string& what) {
  for (int i = 0; i < n; ++i)
    EXPECT_NEAR(layer[i], mesa[i], 2e-5f * (1 + std::fabs(mesa[i]))) << what << ", element " << i;
}

TEST(GlLayerState, MatricesAndEyeSpaceLightsAreMesas) {
  OffscreenContext context(8, 8);
  ASSERT_TRUE(context.ok());
  for (const Case& c : kCases) {
    // The layer starts anew for each case, but Mesa's context is shared, so its two matrices are
    // reset by hand. Model-view is selected last because the camera cases begin without choosing a
    // mode.
    gl_layer::State layer = gl_layer::make_state();
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    for (const Op& op : c.ops) {
      apply(layer, op);
      apply_gl(op);
    }
    float mesa[16];
    glGetFloatv(GL_MODELVIEW_MATRIX, mesa);
    // The back of each stack is its current matrix; index 0 is model-view and 1 is projection.
    expect_near(layer.stacks[0].back().data(), mesa, 16, c.what + ": model-view");
    glGetFloatv(GL_PROJECTION_MATRIX, mesa);
    expect_near(layer.stacks[1].back().data(), mesa, 16, c.what + ": projection");
    // Lights are compared only after the whole case has run. In the second case light 0 is
    // followed by a pop and another rotation, so a layer that applied the matrix late would give a
    // different position.
    for (const Op& op : c.ops) {
      if (op.kind != Op::position && op.kind != Op::spot) continue;
      const auto n = static_cast<unsigned>(op.v[0]);
      const gl_layer::Light& light = layer.lighting_state.lights[n];
      if (op.kind == Op::position) {
        glGetLightfv(GL_LIGHT0 + n, GL_POSITION, mesa);
        expect_near(light.position.data(), mesa, 4, c.what + ": light position");
      } else {
        glGetLightfv(GL_LIGHT0 + n, GL_SPOT_DIRECTION, mesa);
        // The layer's direction is compared at unit length, so Mesa's is scaled first. For light
        // 5, given (1, 2, -3), rotations keep the length at sqrt(14), about 3.74. A zero direction
        // would divide by zero here.
        const float r = std::sqrt(mesa[0] * mesa[0] + mesa[1] * mesa[1] + mesa[2] * mesa[2]);
        const float unit[3] = {mesa[0] / r, mesa[1] / r, mesa[2] / r};
        expect_near(light.spot_direction.data(), unit, 3, c.what + ": spot direction");
      }
    }
  }
}

// A list compiled with a colour and a normal leaves the current ones alone; calling it makes its
// last ones current, as the stars rely on (they are lit with the normal the spheres left).
TEST(GlLayerState, ListsChangeTheCurrentColourAndNormalOnlyWhenCalled) {
  OffscreenContext context(8, 8);
  ASSERT_TRUE(context.ok());
  gl_layer::State layer = gl_layer::make_state();
  float mesa[4];
  // Captures by reference, so each call sees the layer as it is then. It must be called outside
  // glBegin and glEnd, where GL allows no queries.
  auto expect_current = [&](const std::string& when) {
    glGetFloatv(GL_CURRENT_COLOR, mesa);
    expect_near(layer.colour.data(), mesa, 4, when + ": colour");
    glGetFloatv(GL_CURRENT_NORMAL, mesa);
    expect_near(layer.normal.data(), mesa, 3, when + ": normal");
  };

  const unsigned int with_both = glGenLists(1), plain = glGenLists(1);
  // Both sides must hand out the same names, since the calls below use one number for Mesa and the
  // layer alike.
  ASSERT_EQ(gl_layer::gen_lists(layer, 1), with_both);
  ASSERT_EQ(gl_layer::gen_lists(layer, 1), plain);
  // GL_COMPILE records without executing, so the check after compiling expects GL's initial
  // values: colour (1, 1, 1, 1) and normal (0, 0, 1).
  glNewList(with_both, GL_COMPILE);
  gl_layer::new_list(layer, with_both);
  glBegin(GL_POINTS);
  gl_layer::begin(layer, GL_POINTS);
  glColor4f(0.25f, 0.5f, 0.75f, 1);
  gl_layer::colour(layer, {0.25f, 0.5f, 0.75f, 1});
  glNormal3d(0.6, 0.8, 0);
  gl_layer::normal(layer, {0.6f, 0.8f, 0});
  glVertex3d(1, 2, 3);
  gl_layer::vertex(layer, 1, 2, 3);
  glEnd();
  gl_layer::end(layer);
  glEndList();
  gl_layer::end_list(layer);
  expect_current("after compiling");

  // This list holds a vertex alone, so calling it must keep whatever colour and normal are
  // current.
  glNewList(plain, GL_COMPILE);
  gl_layer::new_list(layer, plain);
  glBegin(GL_POINTS);
  gl_layer::begin(layer, GL_POINTS);
  glVertex3d(0, 0, 1);
  gl_layer::vertex(layer, 0, 0, 1);
  glEnd();
  gl_layer::end(layer);
  glEndList();
  gl_layer::end_list(layer);

  // Differs from the list's colour in all four components, so a mix-up shows. The normal is still
  // the initial one.
  glColor4f(0.1f, 0.1f, 0.1f, 0.3f);
  gl_layer::colour(layer, {0.1f, 0.1f, 0.1f, 0.3f});
  // Called before with_both, while the current values still differ from those in that list; in the
  // other order, a colour or normal leaking from it would go unnoticed.
  glCallList(plain);
  gl_layer::call_list(layer, plain);
  expect_current("after a list with neither");
  glCallList(with_both);
  gl_layer::call_list(layer, with_both);
  expect_current("after a list with both");
  // One command for each of the two list calls; compiling the lists must add none to the frame.
  EXPECT_EQ(layer.frame.commands.size(), 2u);
}

}  // namespace
