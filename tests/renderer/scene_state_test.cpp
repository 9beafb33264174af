// The OpenGL state the scene leaves: light placement one frame behind the camera, light and sphere
// colours, the projection set once, and the fixed state of the set-up.
#include <GL/gl.h>
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <vector>

#include "renderer/geometry.h"
#include "tests/renderer/scene_fixture.h"

namespace {

using Vec4 = std::array<double, 4>;
using Mat4 = std::array<double, 16>;  // column-major, as OpenGL

constexpr double kDegree = 3.14159265358979323846 / 180;

Mat4 modelview() {
  Mat4 m;
  glGetDoublev(GL_MODELVIEW_MATRIX, m.data());
  return m;
}

Vec4 times(const Mat4& m, const Vec4& v) {
  Vec4 r{};
  for (int row = 0; row < 4; ++row)
    for (int k = 0; k < 4; ++k) r[row] += m[k * 4 + row] * v[k];
  return r;
}

// Light f in the scene's own coordinates: (0, 0, 3) turned about X, then about Y.
Vec4 light_in_scene(const OscillatorBank& bank, int f) {
  const double a = osc_wave(bank, 20 + 5 * f + 3, 5, 720, 0) * kDegree;
  const double b = osc_wave(bank, 20 + 5 * f + 4, 5, 720, 0) * kDegree;
  return {3 * std::cos(b) * std::sin(a), -3 * std::sin(b), 3 * std::cos(b) * std::cos(a), 1};
}

Vec4 light_position(int f) {
  float p[4];
  glGetLightfv(GL_LIGHT0 + f, GL_POSITION, p);
  return {p[0], p[1], p[2], p[3]};
}

double distance(const Vec4& a, const Vec4& b) {
  double d = 0;
  for (int i = 0; i < 4; ++i) d += (a[i] - b[i]) * (a[i] - b[i]);
  return std::sqrt(d);
}

class SceneState : public SceneFixture {
 protected:
  void SetUp() override { start(256, 192); }
};

TEST_F(SceneState, LightsArePlacedWithThePreviousFramesCamera) {
  ASSERT_TRUE(frame_at(16));
  for (int f = 0; f < 8; ++f) {
    SCOPED_TRACE(f);
    EXPECT_LT(distance(light_position(f), light_in_scene(oscillators(), f)), 1e-4);  // identity model-view
  }
  const Mat4 camera1 = modelview();

  // Far later, so that this frame's camera is well away from the last one.
  ASSERT_TRUE(frame_at(200000));
  const Mat4 camera2 = modelview();
  for (int f = 0; f < 8; ++f) {
    SCOPED_TRACE(f);
    const Vec4 expected = times(camera1, light_in_scene(oscillators(), f));
    EXPECT_LT(distance(light_position(f), expected), 1e-4);
    EXPECT_GT(distance(light_position(f), times(camera2, light_in_scene(oscillators(), f))), 0.1);
    EXPECT_GT(distance(light_position(f), light_in_scene(oscillators(), f)), 0.1);

    // The cone points back at the scene's centre: direction = centre - position, in eye space.
    float d[4];
    glGetLightfv(GL_LIGHT0 + f, GL_SPOT_DIRECTION, d);
    const Vec4 centre = times(camera1, {0, 0, 0, 1});
    for (int i = 0; i < 3; ++i) EXPECT_NEAR(d[i], (centre[i] - expected[i]) / 3, 1e-4);
  }
}

TEST_F(SceneState, LightColoursFollowTheirWaveAndLightZeroGivesTheGlobalAmbient) {
  for (std::uint32_t ms : {16u, 33u, 5000u, 123456u}) {
    ASSERT_TRUE(frame_at(ms));
    float global[4], ambient0[4];
    glGetFloatv(GL_LIGHT_MODEL_AMBIENT, global);
    glGetLightfv(GL_LIGHT0, GL_AMBIENT, ambient0);
    for (int i = 0; i < 4; ++i) EXPECT_EQ(global[i], ambient0[i]);

    for (int f = 0; f < 8; ++f) {
      float ambient[4], diffuse[4], specular[4];
      glGetLightfv(GL_LIGHT0 + f, GL_AMBIENT, ambient);
      glGetLightfv(GL_LIGHT0 + f, GL_DIFFUSE, diffuse);
      glGetLightfv(GL_LIGHT0 + f, GL_SPECULAR, specular);
      for (int ch = 0; ch < 3; ++ch) {
        const double w = osc_wave(oscillators(), 20 + 5 * f + ch, 30, 0.9, 0.1);
        EXPECT_NEAR(ambient[ch], w * 0.3, 1e-6);
        EXPECT_NEAR(diffuse[ch], w * 0.6, 1e-6);
        EXPECT_NEAR(specular[ch], w * 0.9, 1e-6);
      }
      EXPECT_EQ(ambient[3], 1.0f);
      EXPECT_EQ(diffuse[3], 1.0f);
      EXPECT_EQ(specular[3], 1.0f);
      float exponent, cutoff;
      glGetLightfv(GL_LIGHT0 + f, GL_SPOT_EXPONENT, &exponent);
      glGetLightfv(GL_LIGHT0 + f, GL_SPOT_CUTOFF, &cutoff);
      EXPECT_EQ(exponent, 30.0f);
      EXPECT_EQ(cutoff, 30.0f);
    }
  }
}

TEST_F(SceneState, SpheresAreDarkGreyAtThirtyPercentWithTheSpecularMaterial) {
  ASSERT_TRUE(frame_at(16));
  float colour[4], ambient[4], diffuse[4], specular[4], shininess;
  glGetFloatv(GL_CURRENT_COLOR, colour);
  glGetMaterialfv(GL_FRONT, GL_AMBIENT, ambient);
  glGetMaterialfv(GL_BACK, GL_DIFFUSE, diffuse);
  glGetMaterialfv(GL_FRONT, GL_SPECULAR, specular);
  glGetMaterialfv(GL_FRONT, GL_SHININESS, &shininess);
  const float grey[4] = {0.1f, 0.1f, 0.1f, 0.3f};
  for (int i = 0; i < 4; ++i) {
    EXPECT_EQ(colour[i], grey[i]);
    EXPECT_EQ(ambient[i], grey[i]);
    EXPECT_EQ(diffuse[i], grey[i]);
    EXPECT_EQ(specular[i], i < 3 ? 0.9f : 1.0f);
  }
  EXPECT_EQ(shininess, 100.0f);
}

TEST_F(SceneState, ResizeMovesTheViewportButKeepsTheFirstProjection) {
  ASSERT_TRUE(frame_at(16));
  double projection[16];
  glGetDoublev(GL_PROJECTION_MATRIX, projection);
  const double f = 1 / std::tan(65 * kDegree);
  EXPECT_NEAR(projection[0], f / (256.0 / 192.0), 1e-6);
  EXPECT_NEAR(projection[5], f, 1e-6);
  EXPECT_NEAR(projection[10], (4 + 0.1) / (0.1 - 4), 1e-6);
  EXPECT_NEAR(projection[14], 2 * 4 * 0.1 / (0.1 - 4), 1e-6);
  EXPECT_EQ(projection[11], -1.0);

  // What the shell does on WM_SIZE: the view follows the new client size, nothing else.
  const SceneView resized = resized_view(still_->view, 100, 300);
  ASSERT_TRUE(frame_step(clock(), scene(), 33, &resized, 1));

  double after[16];
  glGetDoublev(GL_PROJECTION_MATRIX, after);
  for (int i = 0; i < 16; ++i) EXPECT_EQ(after[i], projection[i]) << i;
  GLint viewport[4];
  glGetIntegerv(GL_VIEWPORT, viewport);
  EXPECT_EQ(viewport[2], 100);
  EXPECT_EQ(viewport[3], 300);
}

TEST_F(SceneState, FixedStateAfterAFrame) {
  ASSERT_TRUE(frame_at(16));
  struct Cap {
    GLenum cap;
    bool on;
  };
  const Cap caps[] = {
      {GL_LIGHTING, false},    {GL_BLEND, false},      {GL_DEPTH_TEST, true},
      {GL_COLOR_MATERIAL, true}, {GL_POINT_SMOOTH, true}, {GL_CULL_FACE, false},
      {GL_TEXTURE_2D, false},  {GL_NORMALIZE, false},  {GL_LIGHT0, true},
      {GL_LIGHT7, true},
  };
  for (const Cap& c : caps) EXPECT_EQ(glIsEnabled(c.cap) == GL_TRUE, c.on) << std::hex << c.cap;

  GLint value;
  glGetIntegerv(GL_BLEND_SRC, &value);
  EXPECT_EQ(value, GL_SRC_ALPHA);
  glGetIntegerv(GL_BLEND_DST, &value);
  EXPECT_EQ(value, GL_ONE);
  glGetIntegerv(GL_COLOR_MATERIAL_FACE, &value);
  EXPECT_EQ(value, GL_FRONT_AND_BACK);
  glGetIntegerv(GL_COLOR_MATERIAL_PARAMETER, &value);
  EXPECT_EQ(value, GL_AMBIENT_AND_DIFFUSE);
  glGetIntegerv(GL_MATRIX_MODE, &value);
  EXPECT_EQ(value, GL_MODELVIEW);
  glGetIntegerv(GL_MODELVIEW_STACK_DEPTH, &value);
  EXPECT_EQ(value, 1);
  float size;
  glGetFloatv(GL_POINT_SIZE, &size);
  EXPECT_EQ(size, 2.0f);
  EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

TEST_F(SceneState, CameraLooksDownMinusZFromTheDriftingOffset) {
  ASSERT_TRUE(frame_at(16));
  // The scene's centre sits at minus the offset in eye space, dz = 1.5 to 2 in front of the eye.
  const Vec4 centre = times(modelview(), {0, 0, 0, 1});
  EXPECT_NEAR(centre[0], -osc_wave(oscillators(), 4, 9, 0.8, -0.4), 1e-6);
  EXPECT_NEAR(centre[1], -osc_wave(oscillators(), 5, 9, 0.8, -0.4), 1e-6);
  EXPECT_NEAR(centre[2], -osc_wave(oscillators(), 6, 9, 0.5, 1.5), 1e-6);
  EXPECT_LE(centre[2], -1.5);
  EXPECT_GE(centre[2], -2.0);
}

// A feedback triangle (three vertices of `stride` floats, window position first) with two corners
// on one spot: it covers no pixel. Such are the pole bands' outer triangles and those that join
// strips once OpenGL has compiled them into one.
bool has_repeated_vertex(const GLfloat* v, int stride) {
  auto same = [&](int a, int b) {
    return v[a * stride] == v[b * stride] && v[a * stride + 1] == v[b * stride + 1] &&
           v[a * stride + 2] == v[b * stride + 2];
  };
  return same(0, 1) || same(1, 2) || same(0, 2);
}

// A whole frame's contents in feedback mode, through an orthographic projection wide enough for
// everything in place of the view's: 2000 star points, each star a second time turned 180 degrees
// about Y, then the five spheres' triangles.
TEST_F(SceneState, FrameDrawsEveryStarTwiceThenTheSpheres) {
  ASSERT_TRUE(frame_at(16));
  clock_advance(clock(), 33);
  scene_advance(scene(), clock());
  glViewport(0, 0, 64, 64);
  glMatrixMode(GL_PROJECTION);
  glLoadIdentity();
  glOrtho(-16, 16, -16, 16, -16, 16);
  glMatrixMode(GL_MODELVIEW);

  std::vector<GLfloat> buffer(1 << 20);
  glFeedbackBuffer(static_cast<GLsizei>(buffer.size()), GL_3D, buffer.data());
  glRenderMode(GL_FEEDBACK);
  draw_scene_contents(scene());
  const GLint used = glRenderMode(GL_RENDER);
  ASSERT_GT(used, 0);
  const Mat4 camera = modelview();

  // Window coordinates back to eye space, then through the inverse camera (a rotation and a
  // translation) to the scene's own coordinates.
  auto scene_point = [&](const GLfloat* w) {
    const double eye[3] = {w[0] / 2.0 - 16, w[1] / 2.0 - 16, -16 * (2.0 * w[2] - 1)};
    Vec4 p{0, 0, 0, 1};
    for (int i = 0; i < 3; ++i)
      for (int k = 0; k < 3; ++k) p[i] += camera[i * 4 + k] * (eye[k] - camera[12 + k]);
    return p;
  };

  std::vector<Vec4> points;
  int triangles = 0, points_after_triangles = 0;
  for (GLint i = 0; i < used;) {
    const GLint token = static_cast<GLint>(buffer[i]);
    if (token == GL_POINT_TOKEN) {
      points.push_back(scene_point(&buffer[i + 1]));
      points_after_triangles += triangles > 0;
      i += 4;
    } else if (token == GL_POLYGON_TOKEN) {
      const GLint n = static_cast<GLint>(buffer[i + 1]);
      ASSERT_EQ(n, 3);
      triangles += !has_repeated_vertex(&buffer[i + 2], 3);
      i += 2 + 3 * n;
    } else {
      FAIL() << "feedback token " << token;
    }
  }
  ASSERT_EQ(points.size(), 2000u);
  EXPECT_EQ(points_after_triangles, 0);
  for (std::size_t n = 0; n < 1000; ++n) {
    const Vec4& a = points[n];
    const Vec4& b = points[1000 + n];
    ASSERT_NEAR(b[0], -a[0], 1e-3) << n;
    ASSERT_NEAR(b[1], a[1], 1e-3) << n;
    ASSERT_NEAR(b[2], -a[2], 1e-3) << n;
  }
  // Five spheres of 15 strips, 32 triangles each, less the 16 of each pole band whose two corners
  // lie on the pole.
  EXPECT_EQ(triangles, 5 * (15 * 32 - 2 * 16));
}

// The five spheres replay one compiled mesh: lit through the frame's lights and camera, it covers
// the very triangles, colours included, that the mesh sent in immediate mode covers.
TEST_F(SceneState, SphereListGivesTheImmediateMeshLit) {
  ASSERT_TRUE(frame_at(16));
  ASSERT_TRUE(glIsList(scene().sphere_list));
  glEnable(GL_LIGHTING);
  glColor4f(0.1f, 0.1f, 0.1f, 0.3f);
  auto drawn_triangles = [](auto draw) {
    constexpr int kStride = 7;  // x, y, z, r, g, b, a
    std::vector<GLfloat> buffer(1 << 16);
    glFeedbackBuffer(static_cast<GLsizei>(buffer.size()), GL_3D_COLOR, buffer.data());
    glRenderMode(GL_FEEDBACK);
    draw();
    const GLint used = glRenderMode(GL_RENDER);
    std::vector<GLfloat> kept;
    for (GLint i = 0; i + 2 + 3 * kStride <= used; i += 2 + 3 * kStride) {
      EXPECT_EQ(buffer[i], GL_POLYGON_TOKEN);
      EXPECT_EQ(buffer[i + 1], 3);
      if (!has_repeated_vertex(&buffer[i + 2], kStride))
        kept.insert(kept.end(), &buffer[i + 2], &buffer[i + 2 + 3 * kStride]);
    }
    return kept;
  };
  const std::vector<GLfloat> listed = drawn_triangles([this] { glCallList(scene().sphere_list); });
  const std::vector<GLfloat> immediate =
      drawn_triangles([] { draw_sphere(1, 16, 16, 1, 1, 0, 0); });
  glDisable(GL_LIGHTING);
  EXPECT_EQ(listed.size(), (15 * 32 - 2 * 16) * 3 * 7u);
  EXPECT_EQ(listed, immediate);
}

Mat4 multiply(const Mat4& a, const Mat4& b) {
  Mat4 r{};
  for (int col = 0; col < 4; ++col)
    for (int row = 0; row < 4; ++row)
      for (int k = 0; k < 4; ++k) r[col * 4 + row] += a[k * 4 + row] * b[col * 4 + k];
  return r;
}

// Rotation by `degrees` about axis 0 (X), 1 (Y) or 2 (Z), as glRotated builds it.
Mat4 rotation(double degrees, int axis) {
  const double c = std::cos(degrees * kDegree), s = std::sin(degrees * kDegree);
  Mat4 m{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
  const int i = (axis + 1) % 3, j = (axis + 2) % 3;
  m[i * 4 + i] = c;
  m[j * 4 + j] = c;
  m[i * 4 + j] = s;
  m[j * 4 + i] = -s;
  return m;
}

TEST_F(SceneState, CameraTurnsAboutTheCentreByFiveTimesPhasesTwoOneThree) {
  for (std::uint32_t ms : {16u, 90000u}) {
    ASSERT_TRUE(frame_at(ms));
    Mat4 expected{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    expected[12] = -osc_wave(oscillators(), 4, 9, 0.8, -0.4);
    expected[13] = -osc_wave(oscillators(), 5, 9, 0.8, -0.4);
    expected[14] = -osc_wave(oscillators(), 6, 9, 0.5, 1.5);
    expected = multiply(expected, rotation(5 * oscillators().phase[2], 1));
    expected = multiply(expected, rotation(5 * oscillators().phase[1], 0));
    expected = multiply(expected, rotation(5 * oscillators().phase[3], 2));
    const Mat4 actual = modelview();
    for (int i = 0; i < 16; ++i) EXPECT_NEAR(actual[i], expected[i], 1e-5) << ms << " " << i;
  }
}

// The bank takes the first 120 draws of the run, the star field those after them.
TEST_F(SceneState, SetUpInitialisesTheBankBeforeBuildingTheStars) {
  RandomSource random;
  OscillatorBank bank;
  osc_init(bank, random, 61);
  for (int i = 0; i < OSC_COUNT; ++i) EXPECT_EQ(oscillators().phase[i], bank.phase[i]) << i;
  build_star_list(random, 6, 0.75f);  // the stars draw next, from the same source
  EXPECT_EQ(scene().random.state, random.state);
}

// The fade hook that nothing in the renderer sets: 0.3 of level per second, then the end.
TEST_F(SceneState, FadeFlagLowersTheLevelAndThenEndsTheScene) {
  ASSERT_TRUE(frame_at(100));
  EXPECT_EQ(scene().level, 1.0f);
  scene().fade = 1;
  int frames = 0;
  std::uint32_t ms = 100;
  while (frame_at(ms += 100)) {
    ++frames;
    ASSERT_LT(frames, 100);
  }
  EXPECT_TRUE(scene().finished);
  EXPECT_LT(scene().level, 0.2f);
  EXPECT_GT(scene().level, 0.15f);
  EXPECT_EQ(frames, 26);  // level 1 - 0.03 per frame falls below 0.2 in the 27th
}

}  // namespace
