// The browser shell's small OpenGL 1.x layer: the fixed-function state that the scene's calls set
// (matrix stacks, current colour and normal, eight lights placed in eye space when they are given,
// material, colour material, enables, display lists), and the frame those calls make, kept as a
// list of clears and draws that webgl_frame.h hands to WebGL2. Plain data and procedures; the C
// entry points the scene links against are in gl_entry_points.cpp.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

namespace gl_layer {

using Vec3 = std::array<float, 3>;
using Vec4 = std::array<float, 4>;
using Mat4 = std::array<float, 16>;  // column-major, as OpenGL keeps it

constexpr int kLightCount = 8;

struct Vertex {
  float position[3];
  float colour[4];
  float normal[3];
};

struct Primitive {
  unsigned int mode;  // GL_POINTS, GL_TRIANGLE_STRIP, ...
  int first;
  int count;
};

// A compiled display list: geometry only, which is all the scene puts into one. A list that sets
// no colour (or no normal) before its first vertex takes the current one when it is called.
struct DisplayList {
  std::vector<Vertex> vertices;
  std::vector<Primitive> primitives;
  bool has_colours = false;
  bool has_normals = false;
  bool sets_colour = false;  // leaves the current colour at its last one when called
  bool sets_normal = false;
  Vec4 last_colour{};
  Vec3 last_normal{};
  std::uint32_t version = 0;  // grows each time the name is compiled anew
};

struct Light {
  bool enabled = false;
  Vec4 ambient{0, 0, 0, 1};
  Vec4 diffuse{0, 0, 0, 1};
  Vec4 specular{0, 0, 0, 1};
  Vec4 position{0, 0, 1, 0};        // eye space, as transformed when it was given
  Vec3 spot_direction{0, 0, -1};    // eye space, normalised
  float spot_exponent = 0;
  float spot_cutoff = 180;
  Vec3 attenuation{1, 0, 0};        // constant, linear, quadratic
};

struct Material {
  Vec4 ambient{0.2f, 0.2f, 0.2f, 1};
  Vec4 diffuse{0.8f, 0.8f, 0.8f, 1};
  Vec4 specular{0, 0, 0, 1};
  Vec4 emission{0, 0, 0, 1};
  float shininess = 0;
};

// What lighting needs beyond the vertex: changes only when a light, the material or the light
// model does, so a frame holds a few of these and each draw names one.
struct Lighting {
  std::array<Light, kLightCount> lights;
  Material material;
  Vec4 model_ambient{0.2f, 0.2f, 0.2f, 1};
  // Which material colours follow the current colour (GL_COLOR_MATERIAL), as the shader's code.
  enum Tracking { none = 0, ambient_and_diffuse = 1, ambient = 2, diffuse = 3, specular = 4,
                  emission = 5 };
  bool colour_material = false;
  Tracking colour_material_mode = ambient_and_diffuse;
  Tracking tracking() const { return colour_material ? colour_material_mode : none; }
};

struct Draw {
  unsigned int list = 0;
  Mat4 modelview{};
  Mat4 projection{};
  float normal_matrix[9] = {};  // inverse transpose of the model-view's upper 3x3, column-major
  Vec4 colour{};                // the current colour and normal, for a list without its own
  Vec3 normal{};
  float point_size = 1;
  bool lighting = false;
  bool blend = false;
  bool depth_test = false;
  bool point_smooth = false;
  unsigned int blend_source = 0, blend_destination = 0;
  int lighting_index = 0;  // into Frame::lighting
};

struct Command {
  enum Kind { clear_buffers, draw_list } kind = draw_list;
  int viewport[4] = {0, 0, 0, 0};
  bool scissor_test = false;
  int scissor[4] = {0, 0, 0, 0};
  unsigned int clear_mask = 0;
  Draw draw;
};

struct Frame {
  std::vector<Command> commands;
  std::vector<Lighting> lighting;
};

struct State {
  // Matrix stacks: [0] model-view, [1] projection; the top is the current matrix.
  std::array<std::vector<Mat4>, 2> stacks;
  int matrix_mode = 0;
  int viewport[4] = {0, 0, 0, 0};
  bool scissor_test = false;
  int scissor[4] = {0, 0, 0, 0};

  Vec4 colour{1, 1, 1, 1};
  Vec3 normal{0, 0, 1};
  float point_size = 1;
  bool lighting = false, blend = false, depth_test = false, point_smooth = false;
  unsigned int blend_source = 1, blend_destination = 0;  // GL_ONE, GL_ZERO
  Lighting lighting_state;
  bool lighting_changed = true;  // since the frame's last Lighting record

  std::vector<DisplayList> lists;  // name n at index n - 1
  unsigned int compiling = 0;      // the list being compiled, 0 for none
  bool in_begin = false;
  unsigned int begin_mode = 0;

  Frame frame;
};

State make_state();

Mat4 identity();
Mat4 multiply(const Mat4& a, const Mat4& b);
Mat4 rotation(float angle_degrees, float x, float y, float z);
Mat4 translation(float x, float y, float z);
Mat4 perspective(double fovy_degrees, double aspect, double near_plane, double far_plane);
Mat4 look_at(double eye_x, double eye_y, double eye_z, double centre_x, double centre_y,
             double centre_z, double up_x, double up_y, double up_z);
Vec4 transform(const Mat4& m, const Vec4& v);

// Matrix calls on the current stack.
Mat4& current_matrix(State& state);
void matrix_mode(State& state, unsigned int mode);
void load_identity(State& state);
void multiply_current(State& state, const Mat4& m);
void push_matrix(State& state);
void pop_matrix(State& state);
void viewport(State& state, int x, int y, int width, int height);
void scissor(State& state, int x, int y, int width, int height);

void set_enabled(State& state, unsigned int capability, bool on);
void blend_func(State& state, unsigned int source, unsigned int destination);

void light(State& state, unsigned int light, unsigned int name, const float* values);
void light_model(State& state, unsigned int name, const float* values);
void material(State& state, unsigned int face, unsigned int name, const float* values);
void colour_material(State& state, unsigned int face, unsigned int mode);

void point_size(State& state, float size);
void colour(State& state, const Vec4& colour);
void normal(State& state, const Vec3& normal);

unsigned int gen_lists(State& state, int range);
void new_list(State& state, unsigned int name);
void end_list(State& state);
void begin(State& state, unsigned int mode);
void vertex(State& state, float x, float y, float z);
void end(State& state);
void call_list(State& state, unsigned int name);

void clear(State& state, unsigned int mask);

// glGetFloatv of the current colour or normal, or of the model-view or projection matrix; false
// for anything else.
bool get_floats(const State& state, unsigned int name, float* values);

// The finished frame, handed over; the state starts a new one.
Frame take_frame(State& state);

}  // namespace gl_layer
