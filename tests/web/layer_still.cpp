// web_layer_still: frame N of the scene through the browser shell's layer and its WebGL2 shaders,
// drawn natively on a Mesa off-screen context of the core profile, into a PNG file, so that it can
// be set beside velmora_still's frame of the fixed-function path.
//   web_layer_still --frame N --fps F --size WxH --out FILE [--new-context-after K]
// --new-context-after K: after frame K the drawing moves to a new context, as after a lost WebGL
// context, and is made again there (web_shell_restore) before the frames go on.
//
// Mesa is opened at run time and its functions are taken by name from it: this program itself
// defines the OpenGL 1.x entry points the scene calls (the layer's), and they must not meet Mesa's.
#include <dlfcn.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include <stb/stb_image_write.h>

#include "renderer/frame_clock.h"
#include "renderer/web/web_shell.h"

namespace {

// From GL/osmesa.h, which cannot be included beside the desktop core header.
constexpr int kOsmesaFormat = 0x22, kOsmesaRgba = 0x1908, kOsmesaDepthBits = 0x30;
constexpr int kOsmesaProfile = 0x33, kOsmesaCoreProfile = 0x34, kOsmesaMajor = 0x36,
              kOsmesaMinor = 0x37;
using CreateContext = void* (*)(const int*, void*);
using MakeCurrent = unsigned char (*)(void*, void*, GLenum, GLsizei, GLsizei);
using GetProcAddress = void* (*)(const char*);

template <typename F>
bool load(GetProcAddress get, const char* name, F& f) {
  f = reinterpret_cast<F>(get(name));
  if (!f) std::fprintf(stderr, "web_layer_still: no %s\n", name);
  return f != nullptr;
}

bool load_calls(GetProcAddress get, WebGl2Calls& c) {
  bool ok = true;
#define LOAD(name) ok = load(get, "gl" #name, c.name) && ok
  LOAD(Enable); LOAD(Disable); LOAD(BlendFunc); LOAD(DepthFunc); LOAD(Viewport); LOAD(Scissor);
  LOAD(ClearColor); LOAD(ClearDepthf); LOAD(Clear); LOAD(CreateShader); LOAD(ShaderSource);
  LOAD(CompileShader); LOAD(GetShaderiv); LOAD(GetShaderInfoLog); LOAD(DeleteShader);
  LOAD(CreateProgram); LOAD(AttachShader); LOAD(BindAttribLocation); LOAD(LinkProgram);
  LOAD(GetProgramiv); LOAD(GetProgramInfoLog); LOAD(UseProgram); LOAD(GetUniformLocation);
  LOAD(Uniform1i); LOAD(Uniform1iv); LOAD(Uniform1f); LOAD(Uniform1fv); LOAD(Uniform2fv); LOAD(Uniform3fv);
  LOAD(Uniform4fv); LOAD(UniformMatrix3fv); LOAD(UniformMatrix4fv); LOAD(GenBuffers);
  LOAD(BindBuffer); LOAD(BufferData); LOAD(GenVertexArrays); LOAD(BindVertexArray);
  LOAD(VertexAttribPointer); LOAD(EnableVertexAttribArray); LOAD(DisableVertexAttribArray);
  LOAD(DrawElementsInstanced);
#undef LOAD
  return ok;
}

int usage() {
  std::fprintf(stderr, "usage: web_layer_still --frame N --fps F --size WxH --out FILE"
                       " [--new-context-after K]\n");
  return 2;
}

// Mesa's off-screen context of the core profile, drawing into `pixels`; nullptr when there is none.
void* core_context(CreateContext create, MakeCurrent make_current, unsigned char* pixels,
                   int width, int height) {
  const int attributes[] = {kOsmesaFormat, kOsmesaRgba, kOsmesaDepthBits, 24,
                            kOsmesaProfile, kOsmesaCoreProfile, kOsmesaMajor, 3,
                            kOsmesaMinor, 3, 0};
  void* context = create(attributes, nullptr);
  if (!context || !make_current(context, pixels, GL_UNSIGNED_BYTE, width, height)) return nullptr;
  return context;
}

}  // namespace

int main(int argc, char** argv) {
  int frame = 0, width = 0, height = 0, new_context_after = 0;
  double fps = 60;
  std::string out;
  for (int i = 1; i + 1 < argc; i += 2) {
    if (!std::strcmp(argv[i], "--frame")) frame = std::atoi(argv[i + 1]);
    else if (!std::strcmp(argv[i], "--fps")) fps = std::atof(argv[i + 1]);
    else if (!std::strcmp(argv[i], "--out")) out = argv[i + 1];
    else if (!std::strcmp(argv[i], "--new-context-after")) new_context_after = std::atoi(argv[i + 1]);
    else if (!std::strcmp(argv[i], "--size")) std::sscanf(argv[i + 1], "%dx%d", &width, &height);
    else return usage();
  }
  if (argc % 2 == 0 || frame < 1 || fps <= 0 || width < 1 || height < 1 || out.empty())
    return usage();

  void* mesa = dlopen("libOSMesa.so.8", RTLD_NOW | RTLD_LOCAL);
  if (!mesa) {
    std::fprintf(stderr, "web_layer_still: %s\n", dlerror());
    return 1;
  }
  auto create = reinterpret_cast<CreateContext>(dlsym(mesa, "OSMesaCreateContextAttribs"));
  auto make_current = reinterpret_cast<MakeCurrent>(dlsym(mesa, "OSMesaMakeCurrent"));
  auto get = reinterpret_cast<GetProcAddress>(dlsym(mesa, "OSMesaGetProcAddress"));
  std::vector<unsigned char> pixels(static_cast<std::size_t>(width) * height * 4);
  void* context = create && make_current && get
                      ? core_context(create, make_current, pixels.data(), width, height)
                      : nullptr;
  if (!context) {
    std::fprintf(stderr, "web_layer_still: no core-profile off-screen context\n");
    return 1;
  }
  WebGl2Calls calls{};
  void (*enable)(GLenum) = nullptr;
  void (*finish)() = nullptr;
  if (!load_calls(get, calls) || !load(get, "glEnable", enable) || !load(get, "glFinish", finish))
    return 1;
  enable(GL_PROGRAM_POINT_SIZE);  // both always on in WebGL2
  enable(GL_PRIMITIVE_RESTART_FIXED_INDEX);

  WebShell shell;
  std::string log;
  if (!web_shell_start(shell, calls, width, height, log)) {
    std::fprintf(stderr, "web_layer_still: %s\n", log.c_str());
    return 1;
  }
  for (int n = 1; n <= frame; ++n) {
    web_shell_frame(shell, fixed_rate_ms(n, fps), n == frame);
    if (n != new_context_after) continue;
    // A context of its own, sharing nothing with the first: the names the drawing kept mean
    // nothing on it.
    if (!core_context(create, make_current, pixels.data(), width, height)) {
      std::fprintf(stderr, "web_layer_still: no second off-screen context\n");
      return 1;
    }
    enable(GL_PROGRAM_POINT_SIZE);
    enable(GL_PRIMITIVE_RESTART_FIXED_INDEX);
    if (!web_shell_restore(shell, calls, log)) {
      std::fprintf(stderr, "web_layer_still: %s\n", log.c_str());
      return 1;
    }
  }
  finish();

  std::vector<unsigned char> rgb(static_cast<std::size_t>(width) * height * 3);
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x)
      for (int c = 0; c < 3; ++c)
        rgb[(static_cast<std::size_t>(y) * width + x) * 3 + c] =
            pixels[(static_cast<std::size_t>(height - 1 - y) * width + x) * 4 + c];
  if (!stbi_write_png(out.c_str(), width, height, 3, rgb.data(), width * 3)) {
    std::fprintf(stderr, "web_layer_still: cannot write %s\n", out.c_str());
    return 1;
  }
  return 0;
}
