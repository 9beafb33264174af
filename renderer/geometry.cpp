// The star field's display list and the sphere's triangle strips, drawn directly or compiled into a
// display list.
#include "renderer/geometry.h"

#include <GL/gl.h>

#include <cmath>

#include "renderer/oscillators.h"

unsigned int build_star_list(RandomSource& random, int extent, float clear) {
  const GLuint list = glGenLists(1);
  glNewList(list, GL_COMPILE);
  glBegin(GL_POINTS);
  for (int star = 0; star < 1000; ++star) {
    double x = 0, y = 0, z = 0;
    while (clear > std::fabs(x) && clear > std::fabs(y) && clear > std::fabs(z)) {
      x = random_scaled(random, 2 * extent) - extent;
      y = random_scaled(random, 2 * extent) - extent;
      z = random_scaled(random, 2 * extent) - extent;
    }

    // One star in ten is strongly coloured, the rest pale; channels are drawn blue, green, red.
    double red, green, blue;
    if (random_scaled(random, 1.0) < 0.1) {
      blue = random_scaled(random, 0.5) + 0.3;
      green = random_scaled(random, 0.5) + 0.3;
      red = random_scaled(random, 0.5) + 0.3;
    } else {
      blue = random_scaled(random, 0.3) + 0.5;
      green = random_scaled(random, 0.3) + 0.5;
      red = random_scaled(random, 0.3) + 0.5;
    }

    glColor3d(red, green, blue);
    glVertex3d(x, y, z);
  }
  glEnd();
  glEndList();
  return list;
}

namespace {

// One vertex of the sphere at polar angle phi (from the top pole) and azimuth theta (from +Z
// towards +X): its unit normal, texture coordinate and position.
void sphere_vertex(double radius, double phi, double theta, double s, double t) {
  const double nx = std::sin(phi) * std::sin(theta);
  const double ny = std::cos(phi);
  const double nz = std::sin(phi) * std::cos(theta);
  glNormal3d(nx, ny, nz);
  glTexCoord2d(s, t);
  glVertex3d(radius * nx, radius * ny, radius * nz);
}

}  // namespace

void draw_sphere(double radius, int slices, int stacks, double s_scale, double t_scale,
                 double s_offset, double t_offset) {
  if (stacks - 1 <= 0) return;
  const double d_theta = 6.283185307 / slices;
  const double d_phi = 3.141592654 / (stacks - 1);

  for (int i = 0; i <= stacks - 2; ++i) {
    const double phi0 = i * d_phi;        // upper edge
    const double phi1 = (i + 1) * d_phi;  // lower edge
    const double t0 = t_offset + i * t_scale / stacks;
    const double t1 = t_offset + (i + 1) * t_scale / stacks;

    glBegin(GL_TRIANGLE_STRIP);
    for (int j = slices - 1; j >= -1; --j) {
      const int k = j == -1 ? slices - 1 : j;  // the last pair closes the ring on the first column
      const double theta = k * d_theta;
      const double s = s_offset + j * s_scale / slices;

      sphere_vertex(radius, phi1, theta, s, t1);  // lower edge first
      sphere_vertex(radius, phi0, theta, s, t0);
    }
    glEnd();
  }
}

unsigned int build_sphere_list(double radius, int slices, int stacks) {
  const GLuint list = glGenLists(1);
  glNewList(list, GL_COMPILE);
  draw_sphere(radius, slices, stacks, 1, 1, 0, 0);
  glEndList();
  return list;
}
