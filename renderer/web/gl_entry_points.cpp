// Exactly the calls the scene makes, each a line over the layer's procedures.
#include "renderer/web/gl_entry_points.h"

#include <GL/gl.h>
#include <GL/glu.h>

namespace {

// Borrowed, not owned: the caller keeps the state alive for as long as it is current here.
gl_layer::State* current = nullptr;

}  // namespace

// Takes effect from the next call on. Switching states copies nothing, so lists, matrices and
// lights stay with the state they were made in.
void gl_layer_make_current(gl_layer::State* state) { current = state; }

// The expression, with its *current, is evaluated only when a state is set. The do-while makes the
// macro one statement, so it can stand under an if without braces and take a semicolon.
#define LAYER_CALL(expression) \
  do {                         \
    if (current) expression;   \
  } while (0)

using gl_layer::Vec3;
using gl_layer::Vec4;

extern "C" {

void glEnable(GLenum cap) { LAYER_CALL(gl_layer::set_enabled(*current, cap, true)); }
void glDisable(GLenum cap) { LAYER_CALL(gl_layer::set_enabled(*current, cap, false)); }
void glHint(GLenum, GLenum) {}
void glShadeModel(GLenum) {}  // always smooth: colours are interpolated
void glBlendFunc(GLenum s, GLenum d) { LAYER_CALL(gl_layer::blend_func(*current, s, d)); }
void glPointSize(GLfloat size) { LAYER_CALL(gl_layer::point_size(*current, size)); }
void glViewport(GLint x, GLint y, GLsizei w, GLsizei h) {
  LAYER_CALL(gl_layer::viewport(*current, x, y, w, h));
}
void glScissor(GLint x, GLint y, GLsizei w, GLsizei h) {
  LAYER_CALL(gl_layer::scissor(*current, x, y, w, h));
}
void glClear(GLbitfield mask) { LAYER_CALL(gl_layer::clear(*current, mask)); }
// With no current state, or a name get_floats does not know, the caller's array is left as it was;
// the result of get_floats is dropped here.
void glGetFloatv(GLenum name, GLfloat* values) {
  LAYER_CALL(gl_layer::get_floats(*current, name, values));
}

void glMatrixMode(GLenum mode) { LAYER_CALL(gl_layer::matrix_mode(*current, mode)); }
void glLoadIdentity() { LAYER_CALL(gl_layer::load_identity(*current)); }
void glPushMatrix() { LAYER_CALL(gl_layer::push_matrix(*current)); }
void glPopMatrix() { LAYER_CALL(gl_layer::pop_matrix(*current)); }
// The layer's matrices hold floats, so double arguments are narrowed before the matrix is built;
// glRotatef passes its own straight on.
void glRotated(GLdouble a, GLdouble x, GLdouble y, GLdouble z) {
  LAYER_CALL(gl_layer::multiply_current(
      *current, gl_layer::rotation(static_cast<float>(a), static_cast<float>(x),
                                   static_cast<float>(y), static_cast<float>(z))));
}
void glRotatef(GLfloat a, GLfloat x, GLfloat y, GLfloat z) {
  LAYER_CALL(gl_layer::multiply_current(*current, gl_layer::rotation(a, x, y, z)));
}
void glTranslated(GLdouble x, GLdouble y, GLdouble z) {
  LAYER_CALL(gl_layer::multiply_current(
      *current, gl_layer::translation(static_cast<float>(x), static_cast<float>(y),
                                      static_cast<float>(z))));
}
void glTranslatef(GLfloat x, GLfloat y, GLfloat z) {
  LAYER_CALL(gl_layer::multiply_current(*current, gl_layer::translation(x, y, z)));
}
// The doubles go through unnarrowed: perspective computes in double and rounds only the finished
// elements.
void gluPerspective(GLdouble fovy, GLdouble aspect, GLdouble near_plane, GLdouble far_plane) {
  LAYER_CALL(gl_layer::multiply_current(
      *current, gl_layer::perspective(fovy, aspect, near_plane, far_plane)));
}
void gluLookAt(GLdouble ex, GLdouble ey, GLdouble ez, GLdouble cx, GLdouble cy, GLdouble cz,
               GLdouble ux, GLdouble uy, GLdouble uz) {
  LAYER_CALL(gl_layer::multiply_current(
      *current, gl_layer::look_at(ex, ey, ez, cx, cy, cz, ux, uy, uz)));
}

// Passes the address of a single float, so it suits only names that take one value, such as the
// spot exponent and cut-off. GL_POSITION would make the layer read four.
void glLightf(GLenum light, GLenum name, GLfloat value) {
  LAYER_CALL(gl_layer::light(*current, light, name, &value));
}
void glLightfv(GLenum light, GLenum name, const GLfloat* values) {
  LAYER_CALL(gl_layer::light(*current, light, name, values));
}
void glLightModelfv(GLenum name, const GLfloat* values) {
  LAYER_CALL(gl_layer::light_model(*current, name, values));
}
void glMaterialfv(GLenum face, GLenum name, const GLfloat* values) {
  LAYER_CALL(gl_layer::material(*current, face, name, values));
}
// The integer is converted as it stands, without scaling: a shininess of 100 arrives as 100.0. The
// local copy is needed because the layer takes a pointer.
void glMateriali(GLenum face, GLenum name, GLint value) {
  const GLfloat v = static_cast<GLfloat>(value);
  LAYER_CALL(gl_layer::material(*current, face, name, &v));
}
void glColorMaterial(GLenum face, GLenum mode) {
  LAYER_CALL(gl_layer::colour_material(*current, face, mode));
}

// The three-component form sets alpha to 1, as OpenGL defines it.
void glColor3d(GLdouble r, GLdouble g, GLdouble b) {
  LAYER_CALL(gl_layer::colour(*current, Vec4{static_cast<float>(r), static_cast<float>(g),
                                             static_cast<float>(b), 1.0f}));
}
void glColor4f(GLfloat r, GLfloat g, GLfloat b, GLfloat a) {
  LAYER_CALL(gl_layer::colour(*current, Vec4{r, g, b, a}));
}
void glNormal3d(GLdouble x, GLdouble y, GLdouble z) {
  LAYER_CALL(gl_layer::normal(*current, Vec3{static_cast<float>(x), static_cast<float>(y),
                                             static_cast<float>(z)}));
}
// Reads three floats at once and keeps no pointer to them.
void glNormal3fv(const GLfloat* n) {
  LAYER_CALL(gl_layer::normal(*current, Vec3{n[0], n[1], n[2]}));
}
void glTexCoord2d(GLdouble, GLdouble) {}  // no texturing: the coordinates are not used
void glVertex3d(GLdouble x, GLdouble y, GLdouble z) {
  LAYER_CALL(gl_layer::vertex(*current, static_cast<float>(x), static_cast<float>(y),
                              static_cast<float>(z)));
}
void glBegin(GLenum mode) { LAYER_CALL(gl_layer::begin(*current, mode)); }
void glEnd() { LAYER_CALL(gl_layer::end(*current)); }

// Written out because the macro cannot return a value. The 0 given without a state is no list's
// name, so a later glNewList or glCallList with it does nothing.
GLuint glGenLists(GLsizei range) { return current ? gl_layer::gen_lists(*current, range) : 0; }
// The mode is ignored: a list is compiled without being drawn, so it appears only through
// glCallList.
void glNewList(GLuint name, GLenum) { LAYER_CALL(gl_layer::new_list(*current, name)); }
void glEndList() { LAYER_CALL(gl_layer::end_list(*current)); }
void glCallList(GLuint name) { LAYER_CALL(gl_layer::call_list(*current, name)); }

}  // extern "C"
