// Draws the layer's recorded frames with WebGL2: the shaders that light as OpenGL 1.x does, the
// display lists' vertex arrays, and the draws of each frame.
#include "renderer/web/webgl_frame.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr GLuint kPosition = 0, kColour = 1, kNormal = 2;

// The lighting uniform, vec4s: six for each light, then the light model and the material.
constexpr int kPerLight = 6;
constexpr int kModelAmbient = kPerLight * gl_layer::kLightCount;
constexpr int kLightingVectors = kModelAmbient + 6;

// Calls of one list that differ only in where they are placed are drawn as instances of one draw,
// this many at most (the five spheres of a frame are one draw).
constexpr int kMostInstances = 8;

// Both programs are built from these sources; the one for smooth points defines SMOOTH_POINTS.
// Keeping the point's test out of the other lets the rasteriser skip what the depth test hides.
const char* const kVertexShader = R"(
precision highp float;
precision highp int;
layout(location = 0) in vec3 a_position;
layout(location = 1) in vec4 a_colour;
layout(location = 2) in vec3 a_normal;
uniform mat4 u_modelview[8];      // one for each instance
uniform mat3 u_normal_matrix[8];
uniform mat4 u_projection;
uniform vec3 u_draw;      // lighting on (1) or off, point size, smooth point radius
// The current colour and normal, and whether the list takes them (1) in place of its own (x for
// the colour, y for the normal).
uniform vec4 u_colour;
uniform vec3 u_normal;
uniform vec2 u_current;
// Light i at 6i: ambient and enabled (w 1), diffuse, specular, eye-space position, spot direction
// and exponent, attenuation (constant, linear, quadratic) and the cone's cosine (below -1 for
// none). Then at 48: light-model ambient; the material's ambient, diffuse, specular, emission;
// shininess and which material colours follow the vertex colour (0 none, 1 ambient and diffuse,
// 2 ambient, 3 diffuse, 4 specular, 5 emission).
uniform vec4 u_lighting[54];
out vec4 v_colour;
#ifdef SMOOTH_POINTS
uniform vec4 u_viewport;       // x, y, width, height
flat out vec2 v_point_centre;  // in window coordinates
#endif

void main() {
  vec4 eye = u_modelview[gl_InstanceID] * vec4(a_position, 1.0);
  vec4 vertex_colour = u_current.x == 1.0 ? u_colour : a_colour;
  gl_Position = u_projection * eye;
  gl_PointSize = u_draw.y;
#ifdef SMOOTH_POINTS
  v_point_centre = (gl_Position.xy / gl_Position.w * 0.5 + 0.5) * u_viewport.zw + u_viewport.xy;
#endif
  if (u_draw.x == 0.0) {
    v_colour = vertex_colour;
    return;
  }
  int tracking = int(u_lighting[53].y);
  vec4 ambient = (tracking == 1 || tracking == 2) ? vertex_colour : u_lighting[49];
  vec4 diffuse = (tracking == 1 || tracking == 3) ? vertex_colour : u_lighting[50];
  vec4 specular = tracking == 4 ? vertex_colour : u_lighting[51];
  vec4 emission = tracking == 5 ? vertex_colour : u_lighting[52];
  float shininess = u_lighting[53].x;
  vec3 n = u_normal_matrix[gl_InstanceID] * (u_current.y == 1.0 ? u_normal : a_normal);
  vec3 c = emission.rgb + ambient.rgb * u_lighting[48].rgb;
  for (int i = 0; i < 8; ++i) {
    int at = 6 * i;
    if (u_lighting[at].w == 0.0) continue;
    vec4 position = u_lighting[at + 3];
    vec3 to_light;
    float attenuation = 1.0;
    if (position.w != 0.0) {
      to_light = position.xyz / position.w - eye.xyz;
      float d = length(to_light);
      to_light /= d;
      attenuation = 1.0 / dot(u_lighting[at + 5].xyz, vec3(1.0, d, d * d));
    } else {
      to_light = normalize(position.xyz);
    }
    float cos_cutoff = u_lighting[at + 5].w;
    if (cos_cutoff >= -1.0) {
      float cone = dot(-to_light, u_lighting[at + 4].xyz);
      attenuation *= cone >= cos_cutoff ? pow(max(cone, 0.0), u_lighting[at + 4].w) : 0.0;
    }
    float n_dot_l = dot(n, to_light);
    vec3 light = u_lighting[at].rgb * ambient.rgb;
    if (n_dot_l > 0.0) {
      light += n_dot_l * u_lighting[at + 1].rgb * diffuse.rgb;
      vec3 halfway = normalize(to_light + vec3(0.0, 0.0, 1.0));
      light += pow(max(dot(n, halfway), 0.0), shininess) * u_lighting[at + 2].rgb * specular.rgb;
    }
    c += attenuation * light;
  }
  v_colour = clamp(vec4(c, diffuse.a), 0.0, 1.0);
}
)";

// A smooth point is drawn as a larger square and keeps only the pixels whose centres lie within
// its radius of the point's centre, measured in window coordinates rather than through the
// rasteriser's sprite coordinates, whose precision differs from one rasteriser to another.
const char* const kFragmentShader = R"(
precision highp float;
precision highp int;
in vec4 v_colour;
out vec4 colour;
#ifdef SMOOTH_POINTS
uniform vec3 u_draw;
flat in vec2 v_point_centre;
#endif

void main() {
#ifdef SMOOTH_POINTS
  vec2 offset = gl_FragCoord.xy - v_point_centre;
  if (dot(offset, offset) >= u_draw.z * u_draw.z) discard;
#endif
  colour = v_colour;
}
)";

GLuint compile(const WebGl2Calls& gl, GLenum kind, const char* source, bool smooth_points) {
  const GLuint shader = gl.CreateShader(kind);
  const char* parts[] = {"#version 300 es\n", smooth_points ? "#define SMOOTH_POINTS\n" : "",
                         source};
  gl.ShaderSource(shader, 3, parts, nullptr);
  gl.CompileShader(shader);
  return shader;
}

// A program compiled and linked without asking how that went, so that the browser builds both
// programs before the first question waits for it.
void start_program(const WebGl2Calls& gl, bool smooth_points, WebGlRenderer::Program& p) {
  p.shaders[0] = compile(gl, GL_VERTEX_SHADER, kVertexShader, smooth_points);
  p.shaders[1] = compile(gl, GL_FRAGMENT_SHADER, kFragmentShader, smooth_points);
  p.program = gl.CreateProgram();
  for (GLuint shader : p.shaders) gl.AttachShader(p.program, shader);
  gl.LinkProgram(p.program);
}

void find_uniforms(const WebGl2Calls& gl, WebGlRenderer::Program& p) {
  auto at = [&](const char* name) { return gl.GetUniformLocation(p.program, name); };
  p.u = {at("u_modelview"), at("u_projection"), at("u_normal_matrix"), at("u_draw"),
         at("u_viewport"), at("u_lighting"), at("u_colour"), at("u_normal"), at("u_current")};
}

bool check_program(const WebGl2Calls& gl, WebGlRenderer::Program& p, std::string& log) {
  GLint linked = 0;
  gl.GetProgramiv(p.program, GL_LINK_STATUS, &linked);
  char text[2048] = {};
  for (GLuint& shader : p.shaders) {
    GLint compiled = 0;
    if (!linked) gl.GetShaderiv(shader, GL_COMPILE_STATUS, &compiled);
    if (!linked && !compiled) {
      gl.GetShaderInfoLog(shader, sizeof text, nullptr, text);
      log += text;
    }
    gl.DeleteShader(shader);
    shader = 0;
  }
  if (!linked) {
    gl.GetProgramInfoLog(p.program, sizeof text, nullptr, text);
    log += text;
    return false;
  }
  return true;
}

// How much wider than its size a smooth point is drawn, and which pixels it keeps. Mesa's
// rasteriser lights, for the sizes 1 and 2 that the scene draws, exactly the pixels whose centres
// lie less than one pixel from the point's centre (measured on the stars of many frames).
constexpr float kSmoothPointMargin = 2;
float smooth_point_radius(float size) { return size * 0.5f > 1.0f ? size * 0.5f : 1.0f; }

void put(GLfloat* at, const float* values, int n, float fourth) {
  std::copy(values, values + n, at);
  if (n == 3) at[3] = fourth;
}

void set_lighting(const WebGl2Calls& gl, GLint location, const gl_layer::Lighting& l) {
  GLfloat v[kLightingVectors * 4] = {};
  for (int i = 0; i < gl_layer::kLightCount; ++i) {
    const gl_layer::Light& light = l.lights[i];
    GLfloat* at = v + i * kPerLight * 4;
    put(at, light.ambient.data(), 3, light.enabled ? 1.0f : 0.0f);
    put(at + 4, light.diffuse.data(), 4, 0);
    put(at + 8, light.specular.data(), 4, 0);
    put(at + 12, light.position.data(), 4, 0);
    put(at + 16, light.spot_direction.data(), 3, light.spot_exponent);
    const float cos_cutoff =
        light.spot_cutoff == 180
            ? -2.0f
            : std::cos(static_cast<float>(light.spot_cutoff * 3.14159265358979 / 180));
    put(at + 20, light.attenuation.data(), 3, cos_cutoff);
  }
  GLfloat* model = v + kModelAmbient * 4;
  put(model, l.model_ambient.data(), 4, 0);
  put(model + 4, l.material.ambient.data(), 4, 0);
  put(model + 8, l.material.diffuse.data(), 4, 0);
  put(model + 12, l.material.specular.data(), 4, 0);
  put(model + 16, l.material.emission.data(), 4, 0);
  model[20] = l.material.shininess;
  model[21] = static_cast<GLfloat>(l.tracking());
  gl.Uniform4fv(location, kLightingVectors, v);
}

// The kind of independent primitive that a list's primitive is drawn as: strips, fans and loops
// become triangles and lines, so that a list is one draw per kind with no restart index, which a
// software rasteriser would take as the end of one draw and the start of another.
GLenum drawn_as(GLenum mode) {
  switch (mode) {
    case GL_TRIANGLE_STRIP:
    case GL_TRIANGLE_FAN: return GL_TRIANGLES;
    case GL_LINE_STRIP:
    case GL_LINE_LOOP: return GL_LINES;
    default: return mode;
  }
}

// The indices of one primitive's vertices (from `first`, `count` of them) as independent ones, in
// the order OpenGL draws them: a strip's odd triangles with their first two vertices swapped, so
// that every triangle keeps the strip's winding.
template <typename Index>
void add_indices(GLenum mode, int first, int count, std::vector<Index>& out) {
  auto put = [&](int i) { out.push_back(static_cast<Index>(first + i)); };
  switch (mode) {
    case GL_TRIANGLE_STRIP:
      for (int i = 0; i + 2 < count; ++i) {
        put(i % 2 ? i + 1 : i), put(i % 2 ? i : i + 1), put(i + 2);
      }
      break;
    case GL_TRIANGLE_FAN:
      for (int i = 1; i + 1 < count; ++i) put(0), put(i), put(i + 1);
      break;
    case GL_LINE_STRIP:
    case GL_LINE_LOOP:
      for (int i = 0; i + 1 < count; ++i) put(i), put(i + 1);
      if (mode == GL_LINE_LOOP && count > 2) put(count - 1), put(0);
      break;
    default:
      for (int i = 0; i < count; ++i) put(i);
  }
}

// One run of indices per kind of primitive, in the list's order: primitives of a kind that
// follow one another are drawn by one call.
template <typename Index>
std::vector<WebGlRenderer::Batch> batches_of(const gl_layer::DisplayList& list,
                                             std::vector<Index>& indices) {
  std::vector<WebGlRenderer::Batch> batches;
  for (const gl_layer::Primitive& p : list.primitives) {
    if (p.count == 0) continue;
    const GLenum mode = drawn_as(p.mode);
    if (batches.empty() || batches.back().mode != mode)
      batches.push_back({mode, 0, indices.size() * sizeof(Index)});
    add_indices(p.mode, p.first, p.count, indices);
    batches.back().count =
        static_cast<GLsizei>(indices.size() - batches.back().offset / sizeof(Index));
  }
  return batches;
}

template <typename Index>
void upload_indices(const WebGl2Calls& gl, const gl_layer::DisplayList& list,
                    WebGlRenderer::Mesh& mesh) {
  std::vector<Index> indices;
  mesh.batches = batches_of(list, indices);
  gl.BufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(indices.size() * sizeof(Index)),
                indices.data(), GL_STATIC_DRAW);
}

// A list's colours or normals as an array; a list without them takes the current one as a
// uniform, so that no draw has to set an attribute's current value (which costs the browser an
// upload of its own).
void attribute(const WebGl2Calls& gl, GLuint index, GLint size, bool present, std::size_t at) {
  if (!present) return;
  gl.VertexAttribPointer(index, size, GL_FLOAT, GL_FALSE,
                         static_cast<GLsizei>(sizeof(gl_layer::Vertex)),
                         reinterpret_cast<const void*>(at));
  gl.EnableVertexAttribArray(index);
}

// The list's vertex array, uploaded when the list is first drawn (or compiled anew), with 16-bit
// indices where its vertices allow.
const WebGlRenderer::Mesh& mesh_of(WebGlRenderer& r, const gl_layer::State& state,
                                   unsigned int name) {
  const WebGl2Calls& gl = r.gl;
  if (r.meshes.size() < state.lists.size()) r.meshes.resize(state.lists.size());
  const gl_layer::DisplayList& list = state.lists[name - 1];
  WebGlRenderer::Mesh& mesh = r.meshes[name - 1];
  if (mesh.version == list.version) return mesh;
  if (mesh.vertex_array == 0) {
    gl.GenVertexArrays(1, &mesh.vertex_array);
    gl.GenBuffers(1, &mesh.vertices);
    gl.GenBuffers(1, &mesh.indices);
  }
  gl.BindVertexArray(mesh.vertex_array);
  gl.BindBuffer(GL_ARRAY_BUFFER, mesh.vertices);
  gl.BufferData(GL_ARRAY_BUFFER,
                static_cast<GLsizeiptr>(list.vertices.size() * sizeof(gl_layer::Vertex)),
                list.vertices.data(), GL_STATIC_DRAW);
  gl.BindBuffer(GL_ELEMENT_ARRAY_BUFFER, mesh.indices);
  mesh.index_type = list.vertices.size() <= 0x10000 ? GL_UNSIGNED_SHORT : GL_UNSIGNED_INT;
  if (mesh.index_type == GL_UNSIGNED_SHORT) upload_indices<GLushort>(gl, list, mesh);
  else upload_indices<GLuint>(gl, list, mesh);
  attribute(gl, kPosition, 3, true, offsetof(gl_layer::Vertex, position));
  attribute(gl, kColour, 4, list.has_colours, offsetof(gl_layer::Vertex, colour));
  attribute(gl, kNormal, 3, list.has_normals, offsetof(gl_layer::Vertex, normal));
  mesh.version = list.version;
  return mesh;
}

// What the frame has set so far, so that each call is made only when its value changes; the
// uniforms apart for each program.
struct Bound {
  int viewport[4] = {-1, -1, -1, -1};
  int scissor_test = -1, depth_test = -1, blend = -1;
  unsigned int blend_source = 0, blend_destination = 0;
  GLuint vertex_array = 0;
  int program = -1;
  struct Uniforms {
    int viewport[4] = {-1, -1, -1, -1};
    int lighting_index = -1;
    gl_layer::Mat4 projection{};
    bool projection_set = false;
    float draw[3] = {-1, -1, -1};
    float colour[4] = {-1, -1, -1, -1};
    float normal[3] = {0, 0, 0};
    float current[2] = {-1, -1};
    std::size_t placed = 0;  // the draw whose model-view matrices are set, 1 for the first
  } uniforms[WebGlRenderer::kPrograms];
  std::size_t draws = 0;
};

template <typename T, std::size_t N>
bool differs(const T (&bound)[N], const T* value) {
  return !std::equal(bound, bound + N, value);
}

template <typename T, std::size_t N>
bool update(T (&bound)[N], const T* value) {
  if (!differs(bound, value)) return false;
  std::copy(value, value + N, bound);
  return true;
}

void set_flag(const WebGl2Calls& gl, GLenum capability, bool on, int& bound) {
  if (bound == (on ? 1 : 0)) return;
  if (on) gl.Enable(capability);
  else gl.Disable(capability);
  bound = on ? 1 : 0;
}

void frame_state(const WebGlRenderer& r, const gl_layer::Command& command, Bound& b) {
  const WebGl2Calls& gl = r.gl;
  if (update(b.viewport, command.viewport))
    gl.Viewport(b.viewport[0], b.viewport[1], b.viewport[2], b.viewport[3]);
  set_flag(gl, GL_SCISSOR_TEST, command.scissor_test, b.scissor_test);
  if (command.scissor_test)
    gl.Scissor(command.scissor[0], command.scissor[1], command.scissor[2], command.scissor[3]);
}

// Whether `next` draws the list of `first` with all the same but its model-view matrix, so that
// both are instances of one draw. The current colour and normal count only for a list that takes
// them.
bool same_but_placed(const gl_layer::State& state, const gl_layer::Command& first,
                     const gl_layer::Command& next) {
  if (first.kind != gl_layer::Command::draw_list || next.kind != first.kind) return false;
  const gl_layer::Draw& a = first.draw;
  const gl_layer::Draw& b = next.draw;
  if (a.list != b.list || !std::equal(first.viewport, first.viewport + 4, next.viewport) ||
      first.scissor_test != next.scissor_test ||
      (first.scissor_test && !std::equal(first.scissor, first.scissor + 4, next.scissor)))
    return false;
  const gl_layer::DisplayList& list = state.lists[a.list - 1];
  return a.projection == b.projection && (list.has_colours || a.colour == b.colour) &&
         (list.has_normals || a.normal == b.normal) && a.point_size == b.point_size &&
         a.lighting == b.lighting && a.blend == b.blend && a.depth_test == b.depth_test &&
         a.point_smooth == b.point_smooth && a.blend_source == b.blend_source &&
         a.blend_destination == b.blend_destination && a.lighting_index == b.lighting_index;
}

// The program a batch is drawn with, made current, and the draw's uniforms in it.
void use_program(WebGlRenderer& r, const gl_layer::State& state, const gl_layer::Frame& frame,
                 const gl_layer::Command* calls, int count, int which, Bound& b) {
  const WebGl2Calls& gl = r.gl;
  const WebGlRenderer::Program& p = r.programs[which];
  Bound::Uniforms& u = b.uniforms[which];
  const gl_layer::Draw& d = calls[0].draw;
  const gl_layer::DisplayList& list = state.lists[d.list - 1];
  if (b.program != which) {
    gl.UseProgram(p.program);
    b.program = which;
  }
  if (p.u.viewport >= 0 && update(u.viewport, b.viewport)) {
    const GLfloat box[4] = {static_cast<GLfloat>(b.viewport[0]),
                            static_cast<GLfloat>(b.viewport[1]),
                            static_cast<GLfloat>(b.viewport[2]),
                            static_cast<GLfloat>(b.viewport[3])};
    gl.Uniform4fv(p.u.viewport, 1, box);
  }
  const float current[2] = {list.has_colours ? 0.0f : 1.0f, list.has_normals ? 0.0f : 1.0f};
  if (update(u.current, current)) gl.Uniform2fv(p.u.current, 1, current);
  if (!list.has_colours && update(u.colour, d.colour.data()))
    gl.Uniform4fv(p.u.colour, 1, d.colour.data());
  if (!list.has_normals && update(u.normal, d.normal.data()))
    gl.Uniform3fv(p.u.normal, 1, d.normal.data());
  if (d.lighting_index != u.lighting_index) {
    u.lighting_index = d.lighting_index;
    set_lighting(gl, p.u.lighting, frame.lighting[static_cast<std::size_t>(d.lighting_index)]);
  }
  if (!u.projection_set || u.projection != d.projection) {
    gl.UniformMatrix4fv(p.u.projection, 1, GL_FALSE, d.projection.data());
    u.projection = d.projection;
    u.projection_set = true;
  }
  if (u.placed != b.draws) {
    GLfloat modelviews[kMostInstances * 16], normal_matrices[kMostInstances * 9];
    for (int i = 0; i < count; ++i) {
      std::copy(calls[i].draw.modelview.begin(), calls[i].draw.modelview.end(),
                modelviews + 16 * i);
      std::copy(calls[i].draw.normal_matrix, calls[i].draw.normal_matrix + 9,
                normal_matrices + 9 * i);
    }
    gl.UniformMatrix4fv(p.u.modelview, count, GL_FALSE, modelviews);
    gl.UniformMatrix3fv(p.u.normal_matrix, count, GL_FALSE, normal_matrices);
    u.placed = b.draws;
  }
}

// Draws `count` calls of one list, from `calls` on, as instances of one draw.
void draw(WebGlRenderer& r, const gl_layer::State& state, const gl_layer::Frame& frame,
          const gl_layer::Command* calls, int count, Bound& b) {
  const WebGl2Calls& gl = r.gl;
  const gl_layer::Draw& d = calls[0].draw;
  const WebGlRenderer::Mesh& mesh = mesh_of(r, state, d.list);
  if (b.vertex_array != mesh.vertex_array) {
    gl.BindVertexArray(mesh.vertex_array);
    b.vertex_array = mesh.vertex_array;
  }
  set_flag(gl, GL_DEPTH_TEST, d.depth_test, b.depth_test);
  set_flag(gl, GL_BLEND, d.blend, b.blend);
  if (d.blend && (b.blend_source != d.blend_source || b.blend_destination != d.blend_destination)) {
    gl.BlendFunc(d.blend_source, d.blend_destination);
    b.blend_source = d.blend_source;
    b.blend_destination = d.blend_destination;
  }
  b.draws += 1;
  for (const WebGlRenderer::Batch& batch : mesh.batches) {
    const bool smooth_points = batch.mode == GL_POINTS && d.point_smooth;
    const int which = smooth_points ? WebGlRenderer::kSmoothPoints : WebGlRenderer::kSurfaces;
    use_program(r, state, frame, calls, count, which, b);
    const float settings[3] = {d.lighting ? 1.0f : 0.0f,
                               smooth_points ? d.point_size + kSmoothPointMargin : d.point_size,
                               smooth_point_radius(d.point_size)};
    if (update(b.uniforms[which].draw, settings))
      gl.Uniform3fv(r.programs[which].u.draw, 1, settings);
    gl.DrawElementsInstanced(batch.mode, batch.count, mesh.index_type,
                             reinterpret_cast<const void*>(batch.offset), count);
  }
}

}  // namespace

void webgl_renderer_build(WebGlRenderer& r, const WebGl2Calls& calls) {
  r = WebGlRenderer{};
  r.gl = calls;
  for (int i = 0; i < WebGlRenderer::kPrograms; ++i)
    start_program(r.gl, i == WebGlRenderer::kSmoothPoints, r.programs[i]);
  for (WebGlRenderer::Program& p : r.programs) find_uniforms(r.gl, p);
  r.gl.DepthFunc(GL_LESS);
}

bool webgl_renderer_check(WebGlRenderer& r, std::string& log) {
  log.clear();
  bool built = true;
  for (WebGlRenderer::Program& p : r.programs) built = check_program(r.gl, p, log) && built;
  return built;
}

bool webgl_renderer_init(WebGlRenderer& r, const WebGl2Calls& calls, std::string& log) {
  webgl_renderer_build(r, calls);
  return webgl_renderer_check(r, log);
}

void webgl_draw_frame(WebGlRenderer& r, const gl_layer::State& state,
                      const gl_layer::Frame& frame) {
  const WebGl2Calls& gl = r.gl;
  Bound bound;
  const std::vector<gl_layer::Command>& commands = frame.commands;
  for (std::size_t i = 0; i < commands.size();) {
    const gl_layer::Command& command = commands[i];
    frame_state(r, command, bound);
    if (command.kind == gl_layer::Command::clear_buffers) {
      gl.ClearColor(0, 0, 0, 0);
      gl.ClearDepthf(1);
      gl.Clear(command.clear_mask & (GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT));
      ++i;
      continue;
    }
    int count = 1;
    while (count < kMostInstances && i + count < commands.size() &&
           same_but_placed(state, command, commands[i + count]))
      ++count;
    draw(r, state, frame, &commands[i], count, bound);
    i += static_cast<std::size_t>(count);
  }
}
