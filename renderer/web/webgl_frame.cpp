#include "renderer/web/webgl_frame.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr GLuint kPosition = 0, kColour = 1, kNormal = 2;
constexpr GLuint kRestartIndex = 0xffffffffu;  // WebGL2 restarts a strip at the largest index

// The lighting uniform, vec4s: six for each light, then the light model and the material.
constexpr int kPerLight = 6;
constexpr int kModelAmbient = kPerLight * gl_layer::kLightCount;
constexpr int kLightingVectors = kModelAmbient + 6;

const char* const kVertexShader = R"(#version 300 es
precision highp float;
precision highp int;
layout(location = 0) in vec3 a_position;
layout(location = 1) in vec4 a_colour;
layout(location = 2) in vec3 a_normal;
uniform mat4 u_modelview;
uniform mat4 u_projection;
uniform mat3 u_normal_matrix;
uniform vec4 u_draw;      // lighting on (1) or off, point size, smooth point radius, smooth points
uniform vec4 u_viewport;  // x, y, width, height
// Light i at 6i: ambient and enabled (w 1), diffuse, specular, eye-space position, spot direction
// and exponent, attenuation (constant, linear, quadratic) and the cone's cosine (below -1 for
// none). Then at 48: light-model ambient; the material's ambient, diffuse, specular, emission;
// shininess and which material colours follow the vertex colour (0 none, 1 ambient and diffuse,
// 2 ambient, 3 diffuse, 4 specular, 5 emission).
uniform vec4 u_lighting[54];
out vec4 v_colour;
flat out vec2 v_point_centre;  // in window coordinates

void main() {
  vec4 eye = u_modelview * vec4(a_position, 1.0);
  gl_Position = u_projection * eye;
  gl_PointSize = u_draw.y;
  v_point_centre = (gl_Position.xy / gl_Position.w * 0.5 + 0.5) * u_viewport.zw + u_viewport.xy;
  if (u_draw.x == 0.0) {
    v_colour = a_colour;
    return;
  }
  int tracking = int(u_lighting[53].y);
  vec4 ambient = (tracking == 1 || tracking == 2) ? a_colour : u_lighting[49];
  vec4 diffuse = (tracking == 1 || tracking == 3) ? a_colour : u_lighting[50];
  vec4 specular = tracking == 4 ? a_colour : u_lighting[51];
  vec4 emission = tracking == 5 ? a_colour : u_lighting[52];
  float shininess = u_lighting[53].x;
  vec3 n = u_normal_matrix * a_normal;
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
const char* const kFragmentShader = R"(#version 300 es
precision highp float;
precision highp int;
uniform vec4 u_draw;
in vec4 v_colour;
flat in vec2 v_point_centre;
out vec4 colour;

void main() {
  if (u_draw.w == 1.0) {
    vec2 offset = gl_FragCoord.xy - v_point_centre;
    if (dot(offset, offset) >= u_draw.z * u_draw.z) discard;
  }
  colour = v_colour;
}
)";

GLuint compile(const WebGl2Calls& gl, GLenum kind, const char* source, std::string& log) {
  const GLuint shader = gl.CreateShader(kind);
  gl.ShaderSource(shader, 1, &source, nullptr);
  gl.CompileShader(shader);
  GLint ok = 0;
  gl.GetShaderiv(shader, GL_COMPILE_STATUS, &ok);
  if (!ok) {
    char text[2048] = {};
    gl.GetShaderInfoLog(shader, sizeof text, nullptr, text);
    log += text;
  }
  return shader;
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

void set_lighting(const WebGlRenderer& r, const gl_layer::Lighting& l) {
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
  r.gl.Uniform4fv(r.u.lighting, kLightingVectors, v);
}

bool joins_by_restart(GLenum mode) {
  return mode == GL_TRIANGLE_STRIP || mode == GL_TRIANGLE_FAN || mode == GL_LINE_STRIP ||
         mode == GL_LINE_LOOP;
}

// One run of indices per kind of primitive, in the list's order: primitives of a kind that
// follow one another are drawn by one call, strips parted by the restart index.
std::vector<WebGlRenderer::Batch> batches_of(const gl_layer::DisplayList& list,
                                             std::vector<GLuint>& indices) {
  std::vector<WebGlRenderer::Batch> batches;
  for (const gl_layer::Primitive& p : list.primitives) {
    if (p.count == 0) continue;
    if (batches.empty() || batches.back().mode != p.mode) {
      batches.push_back({p.mode, 0, indices.size()});
    } else if (joins_by_restart(p.mode)) {
      indices.push_back(kRestartIndex);
    }
    for (int i = 0; i < p.count; ++i) indices.push_back(static_cast<GLuint>(p.first + i));
    batches.back().count = static_cast<GLsizei>(indices.size() - batches.back().first);
  }
  return batches;
}

void attribute(const WebGl2Calls& gl, GLuint index, GLint size, bool present, std::size_t at) {
  if (!present) {
    gl.DisableVertexAttribArray(index);  // the current value, set for each draw, stands in
    return;
  }
  gl.VertexAttribPointer(index, size, GL_FLOAT, GL_FALSE,
                         static_cast<GLsizei>(sizeof(gl_layer::Vertex)),
                         reinterpret_cast<const void*>(at));
  gl.EnableVertexAttribArray(index);
}

// The list's vertex array, uploaded when the list is first drawn (or compiled anew).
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
  std::vector<GLuint> indices;
  mesh.batches = batches_of(list, indices);
  gl.BindVertexArray(mesh.vertex_array);
  gl.BindBuffer(GL_ARRAY_BUFFER, mesh.vertices);
  gl.BufferData(GL_ARRAY_BUFFER,
                static_cast<GLsizeiptr>(list.vertices.size() * sizeof(gl_layer::Vertex)),
                list.vertices.data(), GL_STATIC_DRAW);
  gl.BindBuffer(GL_ELEMENT_ARRAY_BUFFER, mesh.indices);
  gl.BufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(indices.size() * sizeof(GLuint)),
                indices.data(), GL_STATIC_DRAW);
  attribute(gl, kPosition, 3, true, offsetof(gl_layer::Vertex, position));
  attribute(gl, kColour, 4, list.has_colours, offsetof(gl_layer::Vertex, colour));
  attribute(gl, kNormal, 3, list.has_normals, offsetof(gl_layer::Vertex, normal));
  mesh.version = list.version;
  return mesh;
}

// What the frame has set so far, so that each call is made only when its value changes.
struct Bound {
  int viewport[4] = {-1, -1, -1, -1};
  int scissor_test = -1, depth_test = -1, blend = -1;
  unsigned int blend_source = 0, blend_destination = 0;
  int lighting_index = -1;
  GLuint vertex_array = 0;
  gl_layer::Mat4 projection{};
  bool projection_set = false;
  float draw[4] = {-1, -1, -1, -1};
};

void set_flag(const WebGl2Calls& gl, GLenum capability, bool on, int& bound) {
  if (bound == (on ? 1 : 0)) return;
  if (on) gl.Enable(capability);
  else gl.Disable(capability);
  bound = on ? 1 : 0;
}

void frame_state(const WebGlRenderer& r, const gl_layer::Command& command, Bound& b) {
  const WebGl2Calls& gl = r.gl;
  if (!std::equal(b.viewport, b.viewport + 4, command.viewport)) {
    std::copy(command.viewport, command.viewport + 4, b.viewport);
    gl.Viewport(b.viewport[0], b.viewport[1], b.viewport[2], b.viewport[3]);
    GLfloat box[4];
    std::copy(b.viewport, b.viewport + 4, box);
    gl.Uniform4fv(r.u.viewport, 1, box);
  }
  set_flag(gl, GL_SCISSOR_TEST, command.scissor_test, b.scissor_test);
  if (command.scissor_test)
    gl.Scissor(command.scissor[0], command.scissor[1], command.scissor[2], command.scissor[3]);
}

void draw(WebGlRenderer& r, const gl_layer::State& state, const gl_layer::Frame& frame,
          const gl_layer::Draw& d, Bound& b) {
  const WebGl2Calls& gl = r.gl;
  const gl_layer::DisplayList& list = state.lists[d.list - 1];
  const WebGlRenderer::Mesh& mesh = mesh_of(r, state, d.list);
  if (b.vertex_array != mesh.vertex_array) {
    gl.BindVertexArray(mesh.vertex_array);
    b.vertex_array = mesh.vertex_array;
  }
  if (!list.has_colours) gl.VertexAttrib4fv(kColour, d.colour.data());
  if (!list.has_normals) gl.VertexAttrib3fv(kNormal, d.normal.data());

  set_flag(gl, GL_DEPTH_TEST, d.depth_test, b.depth_test);
  set_flag(gl, GL_BLEND, d.blend, b.blend);
  if (d.blend && (b.blend_source != d.blend_source || b.blend_destination != d.blend_destination)) {
    gl.BlendFunc(d.blend_source, d.blend_destination);
    b.blend_source = d.blend_source;
    b.blend_destination = d.blend_destination;
  }
  if (d.lighting_index != b.lighting_index) {
    b.lighting_index = d.lighting_index;
    set_lighting(r, frame.lighting[static_cast<std::size_t>(d.lighting_index)]);
  }
  if (!b.projection_set || b.projection != d.projection) {
    gl.UniformMatrix4fv(r.u.projection, 1, GL_FALSE, d.projection.data());
    b.projection = d.projection;
    b.projection_set = true;
  }
  gl.UniformMatrix4fv(r.u.modelview, 1, GL_FALSE, d.modelview.data());
  gl.UniformMatrix3fv(r.u.normal_matrix, 1, GL_FALSE, d.normal_matrix);

  for (const WebGlRenderer::Batch& batch : mesh.batches) {
    const bool smooth_points = batch.mode == GL_POINTS && d.point_smooth;
    const float settings[4] = {d.lighting ? 1.0f : 0.0f,
                               smooth_points ? d.point_size + kSmoothPointMargin : d.point_size,
                               smooth_point_radius(d.point_size), smooth_points ? 1.0f : 0.0f};
    if (!std::equal(settings, settings + 4, b.draw)) {
      gl.Uniform4fv(r.u.draw, 1, settings);
      std::copy(settings, settings + 4, b.draw);
    }
    gl.DrawElements(batch.mode, batch.count, GL_UNSIGNED_INT,
                    reinterpret_cast<const void*>(batch.first * sizeof(GLuint)));
  }
}

}  // namespace

bool webgl_renderer_init(WebGlRenderer& r, const WebGl2Calls& calls, std::string& log) {
  r.gl = calls;
  const WebGl2Calls& gl = r.gl;
  log.clear();
  const GLuint vs = compile(gl, GL_VERTEX_SHADER, kVertexShader, log);
  const GLuint fs = compile(gl, GL_FRAGMENT_SHADER, kFragmentShader, log);
  r.program = gl.CreateProgram();
  gl.AttachShader(r.program, vs);
  gl.AttachShader(r.program, fs);
  gl.LinkProgram(r.program);
  gl.DeleteShader(vs);
  gl.DeleteShader(fs);
  GLint linked = 0;
  gl.GetProgramiv(r.program, GL_LINK_STATUS, &linked);
  if (!linked) {
    char text[2048] = {};
    gl.GetProgramInfoLog(r.program, sizeof text, nullptr, text);
    log += text;
    return false;
  }
  gl.UseProgram(r.program);
  auto at = [&](const char* name) { return gl.GetUniformLocation(r.program, name); };
  r.u = {at("u_modelview"), at("u_projection"), at("u_normal_matrix"), at("u_draw"),
         at("u_viewport"), at("u_lighting")};
  gl.DepthFunc(GL_LESS);
  return true;
}

void webgl_draw_frame(WebGlRenderer& r, const gl_layer::State& state,
                      const gl_layer::Frame& frame) {
  const WebGl2Calls& gl = r.gl;
  Bound bound;
  for (const gl_layer::Command& command : frame.commands) {
    frame_state(r, command, bound);
    if (command.kind == gl_layer::Command::clear_buffers) {
      gl.ClearColor(0, 0, 0, 0);
      gl.ClearDepthf(1);
      gl.Clear(command.clear_mask & (GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT));
      continue;
    }
    draw(r, state, frame, command.draw, bound);
  }
}
