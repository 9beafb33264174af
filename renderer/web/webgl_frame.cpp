#include "renderer/web/webgl_frame.h"

#include <algorithm>
#include <cmath>
#include <cstddef>

namespace {

constexpr GLuint kPosition = 0, kColour = 1, kNormal = 2;
constexpr GLuint kRestartIndex = 0xffffffffu;  // WebGL2 restarts a strip at the largest index

const char* const kVertexShader = R"(#version 300 es
precision highp float;
precision highp int;
layout(location = 0) in vec3 a_position;
layout(location = 1) in vec4 a_colour;
layout(location = 2) in vec3 a_normal;
uniform mat4 u_modelview;
uniform mat4 u_projection;
uniform mat3 u_normal_matrix;
uniform int u_lighting;
uniform float u_point_size;
uniform int u_light_enabled[8];
uniform vec4 u_light_ambient[8];
uniform vec4 u_light_diffuse[8];
uniform vec4 u_light_specular[8];
uniform vec4 u_light_position[8];
uniform vec3 u_spot_direction[8];
uniform float u_spot_exponent[8];
uniform float u_spot_cos_cutoff[8];  // below -1 for no cone
uniform vec3 u_attenuation[8];
uniform vec4 u_model_ambient;
uniform int u_colour_material;  // 0 none, 1 ambient and diffuse, 2 ambient, 3 diffuse, ...
uniform vec4 u_material_ambient;
uniform vec4 u_material_diffuse;
uniform vec4 u_material_specular;
uniform vec4 u_material_emission;
uniform float u_shininess;
uniform vec4 u_viewport;
out vec4 v_colour;
flat out vec2 v_point_centre;  // in window coordinates

void main() {
  vec4 eye = u_modelview * vec4(a_position, 1.0);
  gl_Position = u_projection * eye;
  gl_PointSize = u_point_size;
  v_point_centre = (gl_Position.xy / gl_Position.w * 0.5 + 0.5) * u_viewport.zw + u_viewport.xy;
  if (u_lighting == 0) {
    v_colour = a_colour;
    return;
  }
  vec4 ambient = (u_colour_material == 1 || u_colour_material == 2) ? a_colour : u_material_ambient;
  vec4 diffuse = (u_colour_material == 1 || u_colour_material == 3) ? a_colour : u_material_diffuse;
  vec4 specular = u_colour_material == 4 ? a_colour : u_material_specular;
  vec4 emission = u_colour_material == 5 ? a_colour : u_material_emission;
  vec3 n = u_normal_matrix * a_normal;
  vec3 c = emission.rgb + ambient.rgb * u_model_ambient.rgb;
  for (int i = 0; i < 8; ++i) {
    if (u_light_enabled[i] == 0) continue;
    vec3 to_light;
    float attenuation = 1.0;
    if (u_light_position[i].w != 0.0) {
      to_light = u_light_position[i].xyz / u_light_position[i].w - eye.xyz;
      float d = length(to_light);
      to_light /= d;
      attenuation = 1.0 / dot(u_attenuation[i], vec3(1.0, d, d * d));
    } else {
      to_light = normalize(u_light_position[i].xyz);
    }
    if (u_spot_cos_cutoff[i] >= -1.0) {
      float cone = dot(-to_light, u_spot_direction[i]);
      attenuation *= cone >= u_spot_cos_cutoff[i] ? pow(max(cone, 0.0), u_spot_exponent[i]) : 0.0;
    }
    float n_dot_l = dot(n, to_light);
    vec3 light = u_light_ambient[i].rgb * ambient.rgb;
    if (n_dot_l > 0.0) {
      light += n_dot_l * u_light_diffuse[i].rgb * diffuse.rgb;
      vec3 halfway = normalize(to_light + vec3(0.0, 0.0, 1.0));
      float n_dot_h = max(dot(n, halfway), 0.0);
      light += pow(n_dot_h, u_shininess) * u_light_specular[i].rgb * specular.rgb;
    }
    c += attenuation * light;
  }
  v_colour = clamp(vec4(c, diffuse.a), 0.0, 1.0);
}
)";

// A smooth point is drawn as a larger square and keeps only the pixels whose centres lie within
// u_point_radius of the point's centre, measured in window coordinates rather than through the
// rasteriser's sprite coordinates, whose precision differs from one rasteriser to another.
const char* const kFragmentShader = R"(#version 300 es
precision highp float;
precision highp int;
uniform int u_points;  // 1 for smooth points
uniform float u_point_size;
uniform float u_point_radius;
in vec4 v_colour;
flat in vec2 v_point_centre;
out vec4 colour;

void main() {
  if (u_points == 1) {
    vec2 offset = gl_FragCoord.xy - v_point_centre;
    if (dot(offset, offset) >= u_point_radius * u_point_radius) discard;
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

void set_lighting(const WebGlRenderer& r, const gl_layer::Lighting& l) {
  const WebGl2Calls& gl = r.gl;
  GLint enabled[8];
  GLfloat ambient[32], diffuse[32], specular[32], position[32], direction[24], exponent[8],
      cos_cutoff[8], attenuation[24];
  for (int i = 0; i < 8; ++i) {
    const gl_layer::Light& light = l.lights[i];
    enabled[i] = light.enabled ? 1 : 0;
    for (int c = 0; c < 4; ++c) {
      ambient[i * 4 + c] = light.ambient[c];
      diffuse[i * 4 + c] = light.diffuse[c];
      specular[i * 4 + c] = light.specular[c];
      position[i * 4 + c] = light.position[c];
    }
    for (int c = 0; c < 3; ++c) {
      direction[i * 3 + c] = light.spot_direction[c];
      attenuation[i * 3 + c] = light.attenuation[c];
    }
    exponent[i] = light.spot_exponent;
    cos_cutoff[i] = light.spot_cutoff == 180
                        ? -2.0f
                        : std::cos(static_cast<float>(light.spot_cutoff * 3.14159265358979 / 180));
  }
  gl.Uniform1iv(r.u.light_enabled, 8, enabled);
  gl.Uniform4fv(r.u.light_ambient, 8, ambient);
  gl.Uniform4fv(r.u.light_diffuse, 8, diffuse);
  gl.Uniform4fv(r.u.light_specular, 8, specular);
  gl.Uniform4fv(r.u.light_position, 8, position);
  gl.Uniform3fv(r.u.spot_direction, 8, direction);
  gl.Uniform1fv(r.u.spot_exponent, 8, exponent);
  gl.Uniform1fv(r.u.spot_cos_cutoff, 8, cos_cutoff);
  gl.Uniform3fv(r.u.attenuation, 8, attenuation);
  gl.Uniform4fv(r.u.model_ambient, 1, l.model_ambient.data());
  gl.Uniform1i(r.u.colour_material, static_cast<GLint>(l.tracking()));
  gl.Uniform4fv(r.u.material_ambient, 1, l.material.ambient.data());
  gl.Uniform4fv(r.u.material_diffuse, 1, l.material.diffuse.data());
  gl.Uniform4fv(r.u.material_specular, 1, l.material.specular.data());
  gl.Uniform4fv(r.u.material_emission, 1, l.material.emission.data());
  gl.Uniform1f(r.u.shininess, l.material.shininess);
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

// The list's vertices and indices in buffers of their own, uploaded when the list is first drawn.
const WebGlRenderer::Mesh& mesh_of(WebGlRenderer& r, const gl_layer::State& state,
                                   unsigned int name) {
  if (r.meshes.size() < state.lists.size()) r.meshes.resize(state.lists.size());
  const gl_layer::DisplayList& list = state.lists[name - 1];
  WebGlRenderer::Mesh& mesh = r.meshes[name - 1];
  if (mesh.version != list.version) {
    if (mesh.vertices == 0) r.gl.GenBuffers(1, &mesh.vertices);
    if (mesh.indices == 0) r.gl.GenBuffers(1, &mesh.indices);
    std::vector<GLuint> indices;
    mesh.batches = batches_of(list, indices);
    r.gl.BindBuffer(GL_ARRAY_BUFFER, mesh.vertices);
    r.gl.BufferData(GL_ARRAY_BUFFER,
                    static_cast<GLsizeiptr>(list.vertices.size() * sizeof(gl_layer::Vertex)),
                    list.vertices.data(), GL_STATIC_DRAW);
    r.gl.BindBuffer(GL_ELEMENT_ARRAY_BUFFER, mesh.indices);
    r.gl.BufferData(GL_ELEMENT_ARRAY_BUFFER,
                    static_cast<GLsizeiptr>(indices.size() * sizeof(GLuint)), indices.data(),
                    GL_STATIC_DRAW);
    mesh.version = list.version;
  }
  return mesh;
}

void draw(WebGlRenderer& r, const gl_layer::State& state, const gl_layer::Draw& d) {
  const WebGl2Calls& gl = r.gl;
  const gl_layer::DisplayList& list = state.lists[d.list - 1];
  const WebGlRenderer::Mesh& mesh = mesh_of(r, state, d.list);
  gl.BindBuffer(GL_ARRAY_BUFFER, mesh.vertices);
  gl.BindBuffer(GL_ELEMENT_ARRAY_BUFFER, mesh.indices);
  const auto stride = static_cast<GLsizei>(sizeof(gl_layer::Vertex));
  gl.VertexAttribPointer(kPosition, 3, GL_FLOAT, GL_FALSE, stride,
                         reinterpret_cast<const void*>(offsetof(gl_layer::Vertex, position)));
  gl.EnableVertexAttribArray(kPosition);
  if (list.has_colours) {
    gl.VertexAttribPointer(kColour, 4, GL_FLOAT, GL_FALSE, stride,
                           reinterpret_cast<const void*>(offsetof(gl_layer::Vertex, colour)));
    gl.EnableVertexAttribArray(kColour);
  } else {
    gl.DisableVertexAttribArray(kColour);
    gl.VertexAttrib4fv(kColour, d.colour.data());
  }
  if (list.has_normals) {
    gl.VertexAttribPointer(kNormal, 3, GL_FLOAT, GL_FALSE, stride,
                           reinterpret_cast<const void*>(offsetof(gl_layer::Vertex, normal)));
    gl.EnableVertexAttribArray(kNormal);
  } else {
    gl.DisableVertexAttribArray(kNormal);
    gl.VertexAttrib3fv(kNormal, d.normal.data());
  }

  if (d.depth_test) gl.Enable(GL_DEPTH_TEST);
  else gl.Disable(GL_DEPTH_TEST);
  if (d.blend) {
    gl.Enable(GL_BLEND);
    gl.BlendFunc(d.blend_source, d.blend_destination);
  } else {
    gl.Disable(GL_BLEND);
  }
  gl.UniformMatrix4fv(r.u.modelview, 1, GL_FALSE, d.modelview.data());
  gl.UniformMatrix4fv(r.u.projection, 1, GL_FALSE, d.projection.data());
  gl.UniformMatrix3fv(r.u.normal_matrix, 1, GL_FALSE, d.normal_matrix);
  gl.Uniform1i(r.u.lighting, d.lighting ? 1 : 0);

  for (const WebGlRenderer::Batch& b : mesh.batches) {
    const bool smooth_points = b.mode == GL_POINTS && d.point_smooth;
    const float size = smooth_points ? d.point_size + kSmoothPointMargin : d.point_size;
    gl.Uniform1f(r.u.point_size, size);
    gl.Uniform1f(r.u.point_radius, smooth_point_radius(d.point_size));
    gl.Uniform1i(r.u.points, smooth_points ? 1 : 0);
    gl.DrawElements(b.mode, b.count, GL_UNSIGNED_INT,
                    reinterpret_cast<const void*>(b.first * sizeof(GLuint)));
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
  r.u = {at("u_modelview"), at("u_projection"), at("u_normal_matrix"), at("u_lighting"),
         at("u_point_size"), at("u_point_radius"), at("u_points"), at("u_light_enabled"),
         at("u_light_ambient"), at("u_light_diffuse"), at("u_light_specular"),
         at("u_light_position"), at("u_spot_direction"), at("u_spot_exponent"),
         at("u_spot_cos_cutoff"), at("u_attenuation"), at("u_model_ambient"),
         at("u_colour_material"), at("u_material_ambient"), at("u_material_diffuse"),
         at("u_material_specular"), at("u_material_emission"), at("u_shininess"), at("u_viewport")};
  gl.GenVertexArrays(1, &r.vertex_array);
  gl.BindVertexArray(r.vertex_array);
  gl.DepthFunc(GL_LESS);
  return true;
}

void webgl_draw_frame(WebGlRenderer& r, const gl_layer::State& state,
                      const gl_layer::Frame& frame) {
  const WebGl2Calls& gl = r.gl;
  gl.UseProgram(r.program);
  gl.BindVertexArray(r.vertex_array);
  int lighting_index = -1;
  int viewport[4] = {-1, -1, -1, -1};
  for (const gl_layer::Command& command : frame.commands) {
    if (!std::equal(viewport, viewport + 4, command.viewport)) {
      std::copy(command.viewport, command.viewport + 4, viewport);
      gl.Viewport(viewport[0], viewport[1], viewport[2], viewport[3]);
      const GLfloat box[4] = {static_cast<GLfloat>(viewport[0]), static_cast<GLfloat>(viewport[1]),
                              static_cast<GLfloat>(viewport[2]), static_cast<GLfloat>(viewport[3])};
      gl.Uniform4fv(r.u.viewport, 1, box);
    }
    if (command.scissor_test) {
      gl.Enable(GL_SCISSOR_TEST);
      gl.Scissor(command.scissor[0], command.scissor[1], command.scissor[2], command.scissor[3]);
    } else {
      gl.Disable(GL_SCISSOR_TEST);
    }
    if (command.kind == gl_layer::Command::clear_buffers) {
      gl.ClearColor(0, 0, 0, 0);
      gl.ClearDepthf(1);
      gl.Clear(command.clear_mask & (GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT));
      continue;
    }
    if (command.draw.lighting_index != lighting_index) {
      lighting_index = command.draw.lighting_index;
      set_lighting(r, frame.lighting[static_cast<std::size_t>(lighting_index)]);
    }
    draw(r, state, command.draw);
  }
}
