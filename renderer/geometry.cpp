#include "renderer/geometry.h"

#include <GL/gl.h>

#include <cmath>

#include "renderer/oscillators.h"

unsigned int build_star_list(int extent, float clear) {
  const GLuint list = glGenLists(1);
  glNewList(list, GL_COMPILE);
  glBegin(GL_POINTS);
  for (int star = 0; star < 1000; ++star) {
    double x = 0, y = 0, z = 0;
    while (clear > std::fabs(x) && clear > std::fabs(y) && clear > std::fabs(z)) {
      x = random_scaled(2 * extent) - extent;
      y = random_scaled(2 * extent) - extent;
      z = random_scaled(2 * extent) - extent;
    }

    // One star in ten is strongly coloured, the rest pale; channels are drawn blue, green, red.
    double red, green, blue;
    if (random_scaled(1.0) < 0.1) {
      blue = random_scaled(0.5) + 0.3;
      green = random_scaled(0.5) + 0.3;
      red = random_scaled(0.5) + 0.3;
    } else {
      blue = random_scaled(0.3) + 0.5;
      green = random_scaled(0.3) + 0.5;
      red = random_scaled(0.3) + 0.5;
    }

    glColor3d(red, green, blue);
    glVertex3d(x, y, z);
  }
  glEnd();
  glEndList();
  return list;
}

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

      const double lx = std::sin(phi1) * std::sin(theta);
      const double ly = std::cos(phi1);
      const double lz = std::sin(phi1) * std::cos(theta);
      glNormal3d(lx, ly, lz);
      glTexCoord2d(s, t1);
      glVertex3d(radius * lx, radius * ly, radius * lz);

      const double ux = std::sin(phi0) * std::sin(theta);
      const double uy = std::cos(phi0);
      const double uz = std::sin(phi0) * std::cos(theta);
      glNormal3d(ux, uy, uz);
      glTexCoord2d(s, t0);
      glVertex3d(radius * ux, radius * uy, radius * uz);
    }
    glEnd();
  }
}
