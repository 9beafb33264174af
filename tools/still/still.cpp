// velmora_still: renders frame N of the scene at a fixed frame rate into a PNG or JPEG file.
//   velmora_still --frame N [--fps F] [--size WxH] [--quality Q] --out FILE
// Frame 1 is the first frame the renderer draws; its clock reads 1000/F ms.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "tools/still/offscreen.h"

namespace {

int usage() {
  std::fprintf(stderr,
               "usage: velmora_still --frame N [--fps F] [--size WxH] [--quality Q] --out FILE\n");
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  int frame = 0, width = 1024, height = 768, quality = 90;
  double fps = 60;
  std::string out;
  for (int i = 1; i + 1 < argc; i += 2) {
    const char* value = argv[i + 1];
    if (!std::strcmp(argv[i], "--frame")) frame = std::atoi(value);
    else if (!std::strcmp(argv[i], "--fps")) fps = std::atof(value);
    else if (!std::strcmp(argv[i], "--quality")) quality = std::atoi(value);
    else if (!std::strcmp(argv[i], "--out")) out = value;
    else if (!std::strcmp(argv[i], "--size")) {
      if (std::sscanf(value, "%dx%d", &width, &height) != 2) return usage();
    } else return usage();
  }
  if (argc % 2 == 0 || frame < 1 || fps <= 0 || width < 1 || height < 1 || out.empty())
    return usage();

  OffscreenContext context(width, height);
  if (!context.ok()) {
    std::fprintf(stderr, "velmora_still: no off-screen OpenGL context\n");
    return 1;
  }
  Still still;
  still_start(still, width, height);
  still_run(still, 1, frame, fps);
  if (!still_write(context, out, quality)) {
    std::fprintf(stderr, "velmora_still: cannot write %s\n", out.c_str());
    return 1;
  }
  return 0;
}
