// The browser shell's OpenGL 1.x layer: the fixed-function state the scene's calls set, its
// matrices, lights and display lists, and the frame of clears and draws that those calls record.
#include "renderer/web/gl_layer.h"

#include <GL/gl.h>

#include <cmath>

namespace gl_layer {

namespace {

// Calls change the fields of one State, and nothing is drawn here: each clear or non-empty list
// call appends a Command holding a copy of the state it needs, so later calls cannot alter it.
// Geometry passes through new_list, begin, vertex, end and end_list into a DisplayList, which
// call_list then refers to by name. Lighting is stored apart from the draws: setters raise
// lighting_changed, and the next call_list adds a record that later draws share until something
// changes. The State must come from make_state, and take_frame hands the recorded frame over while
// matrices, settings and lists live on.
constexpr double kPi = 3.14159265358979323846;

// material checks the name first, so emission is the one left for the default.
Vec4& material_record(Material& m, unsigned int name) {
  switch (name) {
    case GL_AMBIENT: return m.ambient;
    case GL_DIFFUSE: return m.diffuse;
    case GL_SPECULAR: return m.specular;
    default: return m.emission;
  }
}

Vec4 to_vec4(const float* v) { return {v[0], v[1], v[2], v[3]}; }

// The inverse transpose of the upper 3x3, which turns normals into eye space.
void normal_matrix(const Mat4& m, float out[9]) {
  // The letters name the matrix row by row, a b c on top, while m is column-major; hence b is
  // m[4], not m[1].
  const float a = m[0], b = m[4], c = m[8];
  const float d = m[1], e = m[5], f = m[9];
  const float g = m[2], h = m[6], i = m[10];
  const float det = a * (e * i - f * h) - b * (d * i - f * g) + c * (d * h - e * g);
  // A singular matrix, such as a scale by 0 on one axis, gives an all-zero result instead of a
  // division by zero. The result is not normalised: a uniform scale by 2 has det 8 and cofactors
  // of 4, so normals come out scaled by 0.5.
  const float k = det != 0 ? 1.0f / det : 0.0f;
  // Transpose of the inverse = cofactor matrix / det, stored column-major.
  out[0] = (e * i - f * h) * k;
  out[1] = -(b * i - c * h) * k;
  out[2] = (b * f - c * e) * k;
  out[3] = -(d * i - f * g) * k;
  out[4] = (a * i - c * g) * k;
  out[5] = -(a * f - c * d) * k;
  out[6] = (d * h - e * g) * k;
  out[7] = -(a * h - b * g) * k;
  out[8] = (a * e - b * d) * k;
}

// A command with the viewport and scissor box it is drawn with.
Command framed_command(const State& state, Command::Kind kind) {
  Command command;
  command.kind = kind;
  // Copied by value, since the scene may set another viewport or scissor box before the frame is
  // drawn.
  for (int i = 0; i < 4; ++i) {
    command.viewport[i] = state.viewport[i];
    command.scissor[i] = state.scissor[i];
  }
  command.scissor_test = state.scissor_test;
  return command;
}

// Names count from 1, so name 3 is lists[2]. Name 0 gives nullptr, which is how colour, normal,
// begin and vertex learn from state.compiling that no list is open. The pointer holds only until
// gen_lists resizes the vector.
DisplayList* list_named(State& state, unsigned int name) {
  if (name == 0 || name > state.lists.size()) return nullptr;
  return &state.lists[name - 1];
}

}  // namespace

State make_state() {
  State state;
  // Each stack starts with one matrix and pop_matrix leaves the last in place, so back() is valid
  // everywhere below. A State built without these two pushes would break that.
  state.stacks[0].push_back(identity());
  state.stacks[1].push_back(identity());
  // As in OpenGL, light 0 starts with white diffuse and specular; the other lights keep the black
  // of their defaults.
  state.lighting_state.lights[0].diffuse = {1, 1, 1, 1};
  state.lighting_state.lights[0].specular = {1, 1, 1, 1};
  return state;
}

Mat4 identity() { return {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1}; }

// The product a * b applies b to a vector first, then a. Both are column-major: the element at
// col, row is row `row` of a times column `col` of b.
Mat4 multiply(const Mat4& a, const Mat4& b) {
  Mat4 p{};
  for (int col = 0; col < 4; ++col)
    for (int row = 0; row < 4; ++row)
      p[col * 4 + row] = a[row] * b[col * 4] + a[4 + row] * b[col * 4 + 1] +
                         a[8 + row] * b[col * 4 + 2] + a[12 + row] * b[col * 4 + 3];
  return p;
}

Mat4 rotation(float angle_degrees, float x, float y, float z) {
  const float s = std::sin(static_cast<float>(angle_degrees * kPi / 180.0));
  const float c = std::cos(static_cast<float>(angle_degrees * kPi / 180.0));
  Mat4 m = identity();
  // Rotations about one axis are written out, so that they are exact in their other axes.
  if (x == 0 && y == 0 && z != 0) {
    m[0] = c, m[5] = c;
    // Only the sign of the axis counts here, not its length: z = 5 turns as z = 1 does, and z = -1
    // turns the other way. At 90 degrees about +z, m[1] is 1 and m[4] is -1, which takes the x
    // axis to the y axis.
    m[4] = z < 0 ? s : -s;
    m[1] = -m[4];
    return m;
  }
  if (x == 0 && z == 0 && y != 0) {
    m[0] = c, m[10] = c;
    m[8] = y < 0 ? -s : s;
    m[2] = -m[8];
    return m;
  }
  if (y == 0 && z == 0 && x != 0) {
    m[5] = c, m[10] = c;
    m[9] = x < 0 ? s : -s;
    m[6] = -m[9];
    return m;
  }
  const float length = std::sqrt(x * x + y * y + z * z);
  // An axis of length zero has no direction; the identity is returned rather than dividing by 0.
  if (length == 0) return m;
  x /= length, y /= length, z /= length;
  const float one_c = 1 - c;
  m[0] = one_c * x * x + c;
  m[4] = one_c * x * y - z * s;
  m[8] = one_c * z * x + y * s;
  m[1] = one_c * x * y + z * s;
  m[5] = one_c * y * y + c;
  m[9] = one_c * y * z - x * s;
  m[2] = one_c * z * x - y * s;
  m[6] = one_c * y * z + x * s;
  m[10] = one_c * z * z + c;
  return m;
}

Mat4 translation(float x, float y, float z) {
  Mat4 m = identity();
  m[12] = x, m[13] = y, m[14] = z;
  return m;
}

// Maps depth -near_plane to -1 and -far_plane to 1 after the divide by w. With near 1 and far 3,
// m[10] is -2 and m[14] is -3: at z = -1 clip z is -1 and w 1, at z = -3 clip z is 3 and w 3.
Mat4 perspective(double fovy_degrees, double aspect, double near_plane, double far_plane) {
  const double radians = fovy_degrees / 2 * kPi / 180;
  const double depth = far_plane - near_plane;
  const double sine = std::sin(radians);
  Mat4 m = identity();
  // Each of these is a divisor below; a zero in one yields the identity.
  if (depth == 0 || sine == 0 || aspect == 0) return m;
  const double cotangent = std::cos(radians) / sine;
  m[0] = static_cast<float>(cotangent / aspect);
  m[5] = static_cast<float>(cotangent);
  m[10] = static_cast<float>(-(far_plane + near_plane) / depth);
  // Together with m[15] = 0 this makes w the distance in front of the eye, -z, which the
  // perspective divide needs.
  m[11] = -1;
  m[14] = static_cast<float>(-2 * near_plane * far_plane / depth);
  m[15] = 0;
  return m;
}

Mat4 look_at(double eye_x, double eye_y, double eye_z, double centre_x, double centre_y,
             double centre_z, double up_x, double up_y, double up_z) {
  float forward[3] = {static_cast<float>(centre_x - eye_x), static_cast<float>(centre_y - eye_y),
                      static_cast<float>(centre_z - eye_z)};
  float up[3] = {static_cast<float>(up_x), static_cast<float>(up_y), static_cast<float>(up_z)};
  auto normalise = [](float v[3]) {
    const float r = std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]);
    // A zero vector is left as it is, so no NaN enters the matrix.
    if (r != 0) v[0] /= r, v[1] /= r, v[2] /= r;
  };
  auto cross = [](const float a[3], const float b[3], float out[3]) {
    out[0] = a[1] * b[2] - a[2] * b[1];
    out[1] = a[2] * b[0] - a[0] * b[2];
    out[2] = a[0] * b[1] - a[1] * b[0];
  };
  normalise(forward);
  float side[3];
  cross(forward, up, side);
  normalise(side);
  // The given up need not be at right angles to the view. Crossing side with forward replaces it
  // by one that is, already of unit length because those two are perpendicular unit vectors.
  cross(side, forward, up);
  Mat4 m = identity();
  for (int i = 0; i < 3; ++i) {
    // The axes go into the rows, which turns world directions into eye ones; forward is negated
    // because the eye looks down -z. From (0, 0, 5) towards the origin with y up, side is (1, 0,
    // 0), the rotation is the identity and the origin lands at z = -5.
    m[i * 4 + 0] = side[i];
    m[i * 4 + 1] = up[i];
    m[i * 4 + 2] = -forward[i];
  }
  // The translation is the right-hand factor, so the eye is moved to the origin before the axes
  // are turned.
  return multiply(m, translation(static_cast<float>(-eye_x), static_cast<float>(-eye_y),
                                 static_cast<float>(-eye_z)));
}

Vec4 transform(const Mat4& m, const Vec4& v) {
  Vec4 out{};
  for (int row = 0; row < 4; ++row)
    out[row] = m[row] * v[0] + m[4 + row] * v[1] + m[8 + row] * v[2] + m[12 + row] * v[3];
  return out;
}

// The reference points into the stack's vector, so it must not be kept across push_matrix or
// pop_matrix.
Mat4& current_matrix(State& state) { return state.stacks[state.matrix_mode].back(); }

void matrix_mode(State& state, unsigned int mode) {
  // Any mode other than GL_PROJECTION selects the model-view stack.
  state.matrix_mode = mode == GL_PROJECTION ? 1 : 0;
}

void load_identity(State& state) { current_matrix(state) = identity(); }

void multiply_current(State& state, const Mat4& m) {
  // The new matrix goes on the right, as in OpenGL: the transformation given last reaches the
  // vertices first. After a translation and then a rotation, a vertex is rotated and then moved.
  current_matrix(state) = multiply(current_matrix(state), m);
}

void push_matrix(State& state) {
  auto& stack = state.stacks[state.matrix_mode];
  stack.push_back(stack.back());
}

void pop_matrix(State& state) {
  auto& stack = state.stacks[state.matrix_mode];
  if (stack.size() > 1) stack.pop_back();
}

void viewport(State& state, int x, int y, int width, int height) {
  state.viewport[0] = x, state.viewport[1] = y;
  state.viewport[2] = width, state.viewport[3] = height;
}

void scissor(State& state, int x, int y, int width, int height) {
  state.scissor[0] = x, state.scissor[1] = y;
  state.scissor[2] = width, state.scissor[3] = height;
}

void set_enabled(State& state, unsigned int capability, bool on) {
  // Light enables are part of the Lighting record, so they must raise lighting_changed. The plain
  // switches below are copied into each command instead and need no new record.
  if (capability >= GL_LIGHT0 && capability < GL_LIGHT0 + kLightCount) {
    state.lighting_state.lights[capability - GL_LIGHT0].enabled = on;
    state.lighting_changed = true;
    return;
  }
  switch (capability) {
    case GL_LIGHTING: state.lighting = on; break;
    case GL_BLEND: state.blend = on; break;
    case GL_DEPTH_TEST: state.depth_test = on; break;
    case GL_POINT_SMOOTH: state.point_smooth = on; break;
    case GL_SCISSOR_TEST: state.scissor_test = on; break;
    case GL_COLOR_MATERIAL:
      state.lighting_state.colour_material = on;
      state.lighting_changed = true;
      break;
    default: break;  // nothing else changes what the scene draws
  }
}

void blend_func(State& state, unsigned int source, unsigned int destination) {
  state.blend_source = source;
  state.blend_destination = destination;
}

void light(State& state, unsigned int which, unsigned int name, const float* values) {
  if (which < GL_LIGHT0 || which >= GL_LIGHT0 + kLightCount) return;
  Light& l = state.lighting_state.lights[which - GL_LIGHT0];
  // The model-view matrix is used whatever matrix mode is set. Position and spot direction are
  // fixed by its value at this call, so the view must be loaded first; changing the matrix later
  // does not move the light.
  const Mat4& m = state.stacks[0].back();
  switch (name) {
    case GL_AMBIENT: l.ambient = to_vec4(values); break;
    case GL_DIFFUSE: l.diffuse = to_vec4(values); break;
    case GL_SPECULAR: l.specular = to_vec4(values); break;
    case GL_POSITION: l.position = transform(m, to_vec4(values)); break;
    case GL_SPOT_DIRECTION: {
      // With w = 0 the translation drops out, as it must for a direction.
      const Vec4 d = transform(m, {values[0], values[1], values[2], 0});
      const float r = std::sqrt(d[0] * d[0] + d[1] * d[1] + d[2] * d[2]);
      l.spot_direction = r != 0 ? Vec3{d[0] / r, d[1] / r, d[2] / r} : Vec3{0, 0, 0};
      break;
    }
    case GL_SPOT_EXPONENT: l.spot_exponent = values[0]; break;
    case GL_SPOT_CUTOFF: l.spot_cutoff = values[0]; break;
    case GL_CONSTANT_ATTENUATION: l.attenuation[0] = values[0]; break;
    case GL_LINEAR_ATTENUATION: l.attenuation[1] = values[0]; break;
    case GL_QUADRATIC_ATTENUATION: l.attenuation[2] = values[0]; break;
    // An unknown name changes nothing, so it returns before a needless lighting record is caused.
    default: return;
  }
  state.lighting_changed = true;
}

void light_model(State& state, unsigned int name, const float* values) {
  if (name != GL_LIGHT_MODEL_AMBIENT) return;  // the viewer stays infinite, one-sided
  state.lighting_state.model_ambient = to_vec4(values);
  state.lighting_changed = true;
}

// The face argument is ignored: there is one material for both sides.
void material(State& state, unsigned int, unsigned int name, const float* values) {
  Material& m = state.lighting_state.material;
  if (name == GL_SHININESS) {
    m.shininess = values[0];
  } else if (name == GL_AMBIENT_AND_DIFFUSE) {
    m.ambient = m.diffuse = to_vec4(values);
  } else if (name == GL_AMBIENT || name == GL_DIFFUSE || name == GL_SPECULAR ||
             name == GL_EMISSION) {
    material_record(m, name) = to_vec4(values);
  } else {
    return;
  }
  state.lighting_changed = true;
}

// Records which colours follow the current one; Lighting::tracking() reports it only while
// GL_COLOR_MATERIAL is enabled. The face is ignored here too.
void colour_material(State& state, unsigned int, unsigned int mode) {
  Lighting::Tracking& t = state.lighting_state.colour_material_mode;
  switch (mode) {
    case GL_AMBIENT: t = Lighting::ambient; break;
    case GL_DIFFUSE: t = Lighting::diffuse; break;
    case GL_SPECULAR: t = Lighting::specular; break;
    case GL_EMISSION: t = Lighting::emission; break;
    default: t = Lighting::ambient_and_diffuse; break;
  }
  state.lighting_changed = true;
}

void point_size(State& state, float size) { state.point_size = size; }

// While a list is compiled, a colour or normal goes only into the list, as with GL_COMPILE.
void colour(State& state, const Vec4& c) {
  DisplayList* list = list_named(state, state.compiling);
  if (!list) {
    state.colour = c;
    return;
  }
  // Set only when the colour comes before the first vertex: only then does the list bring a colour
  // for all its vertices. last_colour is kept in either case, for call_list to leave current.
  if (list->vertices.empty()) list->has_colours = true;
  list->sets_colour = true;
  list->last_colour = c;
}

void normal(State& state, const Vec3& n) {
  DisplayList* list = list_named(state, state.compiling);
  if (!list) {
    state.normal = n;
    return;
  }
  if (list->vertices.empty()) list->has_normals = true;
  list->sets_normal = true;
  list->last_normal = n;
}

// Names are handed out in one unbroken run at the end of the vector. With 3 lists present, a range
// of 2 returns 4 and makes names 4 and 5. A range of 0 or less returns 0, which names no list.
unsigned int gen_lists(State& state, int range) {
  if (range <= 0) return 0;
  const auto first = static_cast<unsigned int>(state.lists.size() + 1);
  state.lists.resize(state.lists.size() + static_cast<std::size_t>(range));
  return first;
}

void new_list(State& state, unsigned int name) {
  DisplayList* list = list_named(state, name);
  // A list must have been made by gen_lists, and a second one cannot be opened while one is being
  // compiled.
  if (!list || state.compiling != 0) return;
  // Read before the reset below, which would set it back to 0; the growing number is what tells
  // new contents under the same name from old.
  const std::uint32_t version = list->version + 1;
  *list = DisplayList{};
  list->version = version;
  state.compiling = name;
}

void end_list(State& state) { state.compiling = 0; }

// Geometry goes into the list being compiled, as all of the scene's does; outside a list the
// vertices are dropped.
void begin(State& state, unsigned int mode) {
  state.in_begin = true;
  state.begin_mode = mode;
  // The primitive starts where the vertices now end, with a count that vertex raises. After a
  // first strip of 4 vertices, the next one has first = 4.
  if (DisplayList* list = list_named(state, state.compiling))
    list->primitives.push_back({mode, static_cast<int>(list->vertices.size()), 0});
}

void vertex(State& state, float x, float y, float z) {
  DisplayList* list = list_named(state, state.compiling);
  // The last test covers a begin made before new_list: in_begin is then true, but the list has no
  // primitive to count the vertex in.
  if (!list || !state.in_begin || list->primitives.empty()) return;
  Vertex v;
  v.position[0] = x, v.position[1] = y, v.position[2] = z;
  const Vec4& c = list->sets_colour ? list->last_colour : state.colour;
  const Vec3& n = list->sets_normal ? list->last_normal : state.normal;
  for (int i = 0; i < 4; ++i) v.colour[i] = c[i];
  for (int i = 0; i < 3; ++i) v.normal[i] = n[i];
  list->vertices.push_back(v);
  list->primitives.back().count += 1;
}

void end(State& state) { state.in_begin = false; }

void call_list(State& state, unsigned int name) {
  DisplayList* list = list_named(state, name);
  if (!list || list->vertices.empty()) return;
  // An unchanged state is stored once: two draws with no lighting call between them both get index
  // 0, while moving a light between them gives the second index 1. The empty test makes sure that
  // the index below always has a record to name.
  if (state.lighting_changed || state.frame.lighting.empty()) {
    state.frame.lighting.push_back(state.lighting_state);
    state.lighting_changed = false;
  }
  Command command = framed_command(state, Command::draw_list);
  Draw& d = command.draw;
  d.list = name;
  d.modelview = state.stacks[0].back();
  d.projection = state.stacks[1].back();
  normal_matrix(d.modelview, d.normal_matrix);
  // Taken before the list's own colour and normal replace the current ones at the end, so the draw
  // sees those in force when it was called.
  d.colour = state.colour;
  d.normal = state.normal;
  d.point_size = state.point_size;
  d.lighting = state.lighting;
  d.blend = state.blend;
  d.depth_test = state.depth_test;
  d.point_smooth = state.point_smooth;
  d.blend_source = state.blend_source;
  d.blend_destination = state.blend_destination;
  d.lighting_index = static_cast<int>(state.frame.lighting.size()) - 1;
  state.frame.commands.push_back(command);
  // As in OpenGL, the list's own colour and normal stay current after it.
  if (list->sets_colour) state.colour = list->last_colour;
  if (list->sets_normal) state.normal = list->last_normal;
}

void clear(State& state, unsigned int mask) {
  Command command = framed_command(state, Command::clear_buffers);
  command.clear_mask = mask;
  state.frame.commands.push_back(command);
}

// Writes 4 floats for the colour, 3 for the normal and 16, column-major, for a matrix; `values`
// must have room for them. It is left untouched when the result is false.
bool get_floats(const State& state, unsigned int name, float* values) {
  switch (name) {
    case GL_CURRENT_COLOR:
      for (int i = 0; i < 4; ++i) values[i] = state.colour[i];
      return true;
    case GL_CURRENT_NORMAL:
      for (int i = 0; i < 3; ++i) values[i] = state.normal[i];
      return true;
    case GL_MODELVIEW_MATRIX:
    case GL_PROJECTION_MATRIX: {
      const Mat4& m = state.stacks[name == GL_PROJECTION_MATRIX ? 1 : 0].back();
      for (int i = 0; i < 16; ++i) values[i] = m[i];
      return true;
    }
    default: return false;
  }
}

Frame take_frame(State& state) {
  Frame frame = std::move(state.frame);
  // A moved-from vector has no promised contents, so the frame is put back to empty explicitly.
  state.frame = Frame{};
  // Lighting indices count within one frame, so the new frame needs a record of its own even if no
  // light changes.
  state.lighting_changed = true;
  return frame;
}

}  // namespace gl_layer
