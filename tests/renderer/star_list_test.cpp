// The star field as OpenGL holds it: the display list replayed in feedback mode in a real
// (off-screen) context, through a projection that maps the cube [-8, 8] onto a 16-pixel viewport,
// so that window coordinates give the star positions back.
#include <GL/gl.h>
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "renderer/geometry.h"
#include "renderer/oscillators.h"
#include "tools/still/offscreen.h"

namespace {

struct Star {
  double x, y, z;
  float r, g, b, a;
};

std::vector<Star> replay(unsigned int list) {
  glViewport(0, 0, 16, 16);
  glMatrixMode(GL_PROJECTION);
  glLoadIdentity();
  glOrtho(-8, 8, -8, 8, -8, 8);
  glMatrixMode(GL_MODELVIEW);
  glLoadIdentity();
  glDisable(GL_LIGHTING);

  std::vector<GLfloat> buffer(1000 * 8 * 2);
  glFeedbackBuffer(static_cast<GLsizei>(buffer.size()), GL_3D_COLOR, buffer.data());
  glRenderMode(GL_FEEDBACK);
  glCallList(list);
  const GLint used = glRenderMode(GL_RENDER);

  std::vector<Star> stars;
  for (GLint i = 0; i < used;) {
    const GLint token = static_cast<GLint>(buffer[i]);
    if (token != GL_POINT_TOKEN) {
      ADD_FAILURE() << "feedback token " << token << " at " << i;
      break;
    }
    const GLfloat* v = &buffer[i + 1];
    stars.push_back({v[0] - 8.0, v[1] - 8.0, 8.0 * (1.0 - 2.0 * v[2]), v[3], v[4], v[5], v[6]});
    i += 8;
  }
  return stars;
}

// A random source that has made the oscillators' 120 draws, as the scene's set-up leaves it.
RandomSource after_oscillators() {
  RandomSource random;
  OscillatorBank bank;
  osc_init(bank, random, 61);
  return random;
}

class StarList : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(context_.ok()); }
  OffscreenContext context_{16, 16};
  RandomSource random = after_oscillators();
};

TEST_F(StarList, ThousandStarsInTheCubeOutsideTheClearCube) {
  const std::vector<Star> stars = replay(build_star_list(random, 6, 0.75f));
  ASSERT_EQ(stars.size(), 1000u);

  int strong = 0;
  for (const Star& s : stars) {
    for (double c : {s.x, s.y, s.z}) {
      EXPECT_GE(c, -6.0 - 1e-5);
      EXPECT_LT(c, 6.0);
    }
    EXPECT_FALSE(std::fabs(s.x) < 0.75 && std::fabs(s.y) < 0.75 && std::fabs(s.z) < 0.75)
        << s.x << " " << s.y << " " << s.z;
    for (float c : {s.r, s.g, s.b}) {
      EXPECT_GE(c, 0.3f);
      EXPECT_LT(c, 0.8f);
    }
    EXPECT_EQ(s.a, 1.0f);
    if (s.r < 0.5f || s.g < 0.5f || s.b < 0.5f) ++strong;
  }
  // One star in ten is of the strong class, and about 78 % of those have a channel below 0.5.
  EXPECT_GT(strong, 40);
  EXPECT_LT(strong, 130);
}

TEST_F(StarList, StarsFillTheWholeCube) {
  const std::vector<Star> stars = replay(build_star_list(random, 6, 0.75f));
  ASSERT_EQ(stars.size(), 1000u);
  int octant[8] = {};
  double extreme = 0;
  for (const Star& s : stars) {
    ++octant[(s.x > 0) + 2 * (s.y > 0) + 4 * (s.z > 0)];
    extreme = std::fmax(extreme, std::fmax(std::fabs(s.x), std::fmax(std::fabs(s.y), std::fabs(s.z))));
  }
  for (int n : octant) EXPECT_GT(n, 80);
  EXPECT_GT(extreme, 5.9);
}

TEST_F(StarList, NoClearCubePutsEveryStarAtTheOrigin) {
  for (float clear : {0.0f, -1.0f}) {
    const std::vector<Star> stars = replay(build_star_list(random, 6, clear));
    ASSERT_EQ(stars.size(), 1000u);
    int distinct_colours = 0;
    for (std::size_t i = 0; i < stars.size(); ++i) {
      const Star& s = stars[i];
      EXPECT_NEAR(s.x, 0.0, 1e-5);
      EXPECT_NEAR(s.y, 0.0, 1e-5);
      EXPECT_NEAR(s.z, 0.0, 1e-5);
      EXPECT_GE(s.g, 0.3f);
      EXPECT_LT(s.g, 0.8f);
      if (i > 0 && (s.r != stars[i - 1].r || s.b != stars[i - 1].b)) ++distinct_colours;
    }
    EXPECT_GT(distinct_colours, 900);
  }
}

// The first stars against the raw draws that follow the oscillators' 120: positions drawn x, y, z
// until one leaves the clear cube, then the class, then blue, green and red.
TEST_F(StarList, FirstStarsTakeTheirDrawsInOrder) {
  std::vector<int> raw;
  RandomSource copy = random;
  for (int i = 0; i < 200; ++i) raw.push_back(next_random(copy));
  const std::vector<Star> stars = replay(build_star_list(random, 6, 0.75f));
  ASSERT_EQ(stars.size(), 1000u);

  const double c = 0.0000305185;
  std::size_t next = 0;
  for (int n = 0; n < 10; ++n) {
    SCOPED_TRACE(n);
    double x = 0, y = 0, z = 0;
    while (std::fabs(x) < 0.75 && std::fabs(y) < 0.75 && std::fabs(z) < 0.75) {
      x = raw[next++] * 12.0 * c - 6;
      y = raw[next++] * 12.0 * c - 6;
      z = raw[next++] * 12.0 * c - 6;
    }
    const bool strong = raw[next++] * 1.0 * c < 0.1;
    const double range = strong ? 0.5 : 0.3, base = strong ? 0.3 : 0.5;
    const double blue = raw[next++] * range * c + base;
    const double green = raw[next++] * range * c + base;
    const double red = raw[next++] * range * c + base;
    EXPECT_NEAR(stars[n].x, x, 1e-5);
    EXPECT_NEAR(stars[n].y, y, 1e-5);
    EXPECT_NEAR(stars[n].z, z, 1e-5);
    EXPECT_FLOAT_EQ(stars[n].r, static_cast<float>(red));
    EXPECT_FLOAT_EQ(stars[n].g, static_cast<float>(green));
    EXPECT_FLOAT_EQ(stars[n].b, static_cast<float>(blue));
  }
}

// The same draws in the same order give the same field; without the oscillators' draws first the
// field is another.
TEST_F(StarList, SameFieldAfterTheSameDraws) {
  const std::vector<Star> first = replay(build_star_list(random, 6, 0.75f));
  RandomSource again_random = after_oscillators();
  const std::vector<Star> again = replay(build_star_list(again_random, 6, 0.75f));
  RandomSource fresh;
  const std::vector<Star> without_oscillators = replay(build_star_list(fresh, 6, 0.75f));

  ASSERT_EQ(first.size(), 1000u);
  ASSERT_EQ(again.size(), 1000u);
  ASSERT_EQ(without_oscillators.size(), 1000u);
  int same = 0, moved = 0;
  for (std::size_t i = 0; i < first.size(); ++i) {
    same += first[i].x == again[i].x && first[i].y == again[i].y && first[i].z == again[i].z &&
            first[i].r == again[i].r;
    moved += first[i].x != without_oscillators[i].x;
  }
  EXPECT_EQ(same, 1000);
  EXPECT_GT(moved, 990);
}

}  // namespace
