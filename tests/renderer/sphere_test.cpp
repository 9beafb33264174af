// The sphere mesh as it reaches OpenGL: glBegin, glEnd, glNormal3d, glTexCoord2d and glVertex3d are
// recorded on their way to Mesa's real entry points (found with dlsym), in a real off-screen
// context.
#include <GL/gl.h>
#include <dlfcn.h>
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "renderer/geometry.h"
#include "tools/still/offscreen.h"

namespace {

// One emitted vertex together with the normal and texture coordinates that were current when
// glVertex3d was called, which is how OpenGL itself binds attributes.
struct Vertex {
  double nx, ny, nz, s, t, x, y, z;
};
struct Strip {
  GLenum mode;
  std::vector<Vertex> vertices;
};

// True only while draw_sphere runs inside record_sphere, so GL calls made at other times are
// forwarded without being stored.
bool recording = false;
std::vector<Strip> strips;
// Mirrors OpenGL's current normal and texture coordinates, starting from its own initial values.
// The wrappers update them even when not recording, so a vertex that relies on earlier state is
// still stored correctly.
double normal[3] = {0, 0, 1}, texcoord[2] = {0, 0};

template <typename F>
F real(const char* name) {
  // RTLD_NEXT skips the definitions in this program and finds the library's; an ordinary lookup
  // could return the wrapper, which would then call itself.
  return reinterpret_cast<F>(dlsym(RTLD_NEXT, name));
}

std::vector<Strip> record_sphere(double radius, int slices, int stacks, double s_scale,
                                 double t_scale, double s_offset, double t_offset) {
  strips.clear();
  recording = true;
  draw_sphere(radius, slices, stacks, s_scale, t_scale, s_offset, t_offset);
  recording = false;
  // Returns a copy, so a mesh held by a test survives the clear() of the next recording.
  return strips;
}

}  // namespace

extern "C" {

// Defined with C linkage under the library's name, so draw_sphere's calls land here first. The
// real address is looked up once, on the first call.
void glBegin(GLenum mode) {
  static auto forward = real<void (*)(GLenum)>("glBegin");
  if (recording) strips.push_back({mode, {}});
  forward(mode);
}

void glEnd() {
  static auto forward = real<void (*)()>("glEnd");
  forward();
}

void glNormal3d(GLdouble x, GLdouble y, GLdouble z) {
  static auto forward = real<void (*)(GLdouble, GLdouble, GLdouble)>("glNormal3d");
  normal[0] = x, normal[1] = y, normal[2] = z;
  forward(x, y, z);
}

void glTexCoord2d(GLdouble s, GLdouble t) {
  static auto forward = real<void (*)(GLdouble, GLdouble)>("glTexCoord2d");
  texcoord[0] = s, texcoord[1] = t;
  forward(s, t);
}

void glVertex3d(GLdouble x, GLdouble y, GLdouble z) {
  static auto forward = real<void (*)(GLdouble, GLdouble, GLdouble)>("glVertex3d");
  if (recording && !strips.empty())
    strips.back().vertices.push_back(
        {normal[0], normal[1], normal[2], texcoord[0], texcoord[1], x, y, z});
  forward(x, y, z);
}

}  // extern "C"

namespace {

class Sphere : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(context_.ok()); }
  OffscreenContext context_{32, 32};
};

TEST_F(Sphere, FewerThanTwoStacksEmitNothing) {
  for (int stacks : {1, 0, -3}) EXPECT_TRUE(record_sphere(1, 16, stacks, 1, 1, 0, 0).empty());
  // Two stacks are the smallest count that draws: n stacks give n - 1 strips.
  EXPECT_EQ(record_sphere(1, 16, 2, 1, 1, 0, 0).size(), 1u);
}

TEST_F(Sphere, SceneSphereIsFifteenClosedStripsOfThirtyFourVertices) {
  const std::vector<Strip> mesh = record_sphere(1, 16, 16, 1, 1, 0, 0);
  ASSERT_EQ(mesh.size(), 15u);
  for (const Strip& strip : mesh) {
    EXPECT_EQ(strip.mode, static_cast<GLenum>(GL_TRIANGLE_STRIP));
    // Two vertices for each of 16 + 1 columns. Stopping here on a mismatch also keeps the index 32
    // + k below in range.
    ASSERT_EQ(strip.vertices.size(), 34u);
    for (int k = 0; k < 2; ++k) {
      const Vertex& first = strip.vertices[k];
      // Vertices 32 and 33 are the closing column. They are compared exactly because even a
      // rounding difference from the first column would leave a crack at the seam.
      const Vertex& last = strip.vertices[32 + k];
      EXPECT_EQ(first.x, last.x);
      EXPECT_EQ(first.y, last.y);
      EXPECT_EQ(first.z, last.z);
    }
  }
  // The strips run from the top down in 12-degree bands.
  for (std::size_t i = 0; i < mesh.size(); ++i) {
    EXPECT_NEAR(mesh[i].vertices[1].y, std::cos(i * M_PI / 15), 1e-9);
    EXPECT_NEAR(mesh[i].vertices[0].y, std::cos((i + 1) * M_PI / 15), 1e-9);
  }
}

struct SphereCase {
  double radius;
  int slices, stacks;
  double s_scale, t_scale, s_offset, t_offset;
};

TEST_F(Sphere, VerticesLieOnTheSphereWithUnitNormalsAndTheirTextureCoordinates) {
  const SphereCase cases[] = {
      {1, 16, 16, 1, 1, 0, 0},
      {2.5, 8, 5, 2, 3, 0.25, -1},
      {0.5, 3, 2, 1, 1, 0, 0},
  };
  for (const SphereCase& c : cases) {
    SCOPED_TRACE(c.radius);
    const std::vector<Strip> mesh =
        record_sphere(c.radius, c.slices, c.stacks, c.s_scale, c.t_scale, c.s_offset, c.t_offset);
    ASSERT_EQ(mesh.size(), static_cast<std::size_t>(c.stacks - 1));
    for (int i = 0; i < c.stacks - 1; ++i) {
      const std::vector<Vertex>& v = mesh[i].vertices;
      ASSERT_EQ(v.size(), static_cast<std::size_t>(2 * (c.slices + 1)));
      for (std::size_t n = 0; n < v.size(); ++n) {
        EXPECT_NEAR(v[n].nx * v[n].nx + v[n].ny * v[n].ny + v[n].nz * v[n].nz, 1.0, 1e-12);
        EXPECT_DOUBLE_EQ(v[n].x, c.radius * v[n].nx);
        EXPECT_DOUBLE_EQ(v[n].y, c.radius * v[n].ny);
        EXPECT_DOUBLE_EQ(v[n].z, c.radius * v[n].nz);
        // With 16 slices, n = 0 and 1 give column 15, and n = 32 and 33 give -1, so s ends one
        // step below s_offset.
        const int j = c.slices - 1 - static_cast<int>(n / 2);  // slices-1 down to -1
        EXPECT_DOUBLE_EQ(v[n].s, c.s_offset + j * c.s_scale / c.slices);
        const int edge = n % 2 == 0 ? i + 1 : i;  // lower edge first, then upper
        // Edges run from 0 to stacks - 1 but are divided by stacks: with 16 stacks, unit scale and
        // no offset, the lowest edge has t = 15/16.
        EXPECT_DOUBLE_EQ(v[n].t, c.t_offset + edge * c.t_scale / c.stacks);
      }
      // The first column is the last one (337.5 degrees from +Z towards +X); angles then fall.
      if (i == 1 && c.slices == 16) {
        // atan2 reports angles above 180 degrees as negative, so 337.5 degrees reads as -22.5.
        // Even indices stay on the lower edge, which makes v[2] the next column, at -45.
        EXPECT_NEAR(std::atan2(v[0].x, v[0].z), -2 * M_PI / 16, 1e-9);
        EXPECT_NEAR(std::atan2(v[2].x, v[2].z), -2 * 2 * M_PI / 16, 1e-9);
      }
    }
    // Top pole: every upper-edge vertex of the first band.
    for (std::size_t n = 1; n < mesh[0].vertices.size(); n += 2) {
      const Vertex& top = mesh[0].vertices[n];
      // Exact comparisons: the vertices at the pole must coincide, with no residue from the sine
      // or cosine.
      EXPECT_EQ(top.x, 0.0);
      EXPECT_EQ(top.y, c.radius);
      EXPECT_EQ(top.z, 0.0);
      EXPECT_EQ(top.nx, 0.0);
      EXPECT_EQ(top.ny, 1.0);
      EXPECT_EQ(top.nz, 0.0);
    }
  }
}

}  // namespace
