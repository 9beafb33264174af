#!/usr/bin/python3
"""Makes the installer's pictures from the screensaver's own scene: the welcome and finish page's
picture (164 x 314) and the pages' header picture (150 x 57), 24-bit BMP files as NSIS takes
them. Each is frame 300 (five seconds in at 60 frames per second) rendered off-screen by
tools/still at twice the size, made small, lightened, and named; and each again for screens at
125, 150 and 200 % (file names ending _125, _150, _200), which Setup takes on such a screen.

  /usr/bin/python3 assets/installer/make_art.py [path/to/velmora_still]

Without a path it builds the tool in build/native. The same tool gives the same bytes; the
generated files are kept beside this script.
"""
import io
import os
import subprocess
import sys
import tempfile

from PIL import Image, ImageDraw, ImageEnhance, ImageFont

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.dirname(os.path.dirname(HERE))
FONT = "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf"
FRAME = 300
# (file name, size in pixels at 100 %)
WELCOME = ("welcome", (164, 314))
HEADER = ("header", (150, 57))
SCALES = [(1, ""), (1.25, "_125"), (1.5, "_150"), (2, "_200")]


def scaled(size, scale):
    """A size at a scale, halves up."""
    return tuple(int(v * scale + 0.5) for v in size)


def still_tool(argv):
    if len(argv) > 1:
        return argv[1]
    build = os.path.join(ROOT, "build", "native")
    subprocess.run(["cmake", "-S", ROOT, "-B", build, "-DCMAKE_BUILD_TYPE=Release"], check=True,
                   stdout=subprocess.DEVNULL)
    subprocess.run(["cmake", "--build", build, "--target", "velmora_still"], check=True,
                   stdout=subprocess.DEVNULL)
    return os.path.join(build, "bin", "velmora_still")


def still_frame(tool, size, frame=FRAME):
    """The scene's frame at 60 fps, as the still tool draws it at size (w, h), in RGB."""
    with tempfile.TemporaryDirectory() as folder:
        out = os.path.join(folder, "frame.png")
        subprocess.run([tool, "--frame", str(frame), "--fps", "60",
                        "--size", f"{size[0]}x{size[1]}", "--out", out], check=True)
        picture = Image.open(out).convert("RGB")
        picture.load()
    return picture


def scene(tool, size):
    """The frame at twice the size, made small: the scene's points and edges stay fine."""
    big = still_frame(tool, (size[0] * 2, size[1] * 2))
    small = big.resize(size, Image.LANCZOS)
    return ImageEnhance.Brightness(small).enhance(1.8)


def name(img, size, top, with_line, scale):
    """'Velmora' across the middle at a height, and 'screensaver' under it."""
    d = ImageDraw.Draw(img)
    font = ImageFont.truetype(FONT, int(size * scale + 0.5))
    x = (img.size[0] - d.textlength("Velmora", font=font)) / 2
    d.text((x, top * scale), "Velmora", font=font, fill=(235, 238, 255))
    if with_line:
        small = ImageFont.truetype(FONT, int(max(7, size // 3) * scale + 0.5))
        width = d.textlength("screensaver", font=small)
        d.text(((img.size[0] - width) / 2, (top + size + 4) * scale), "screensaver", font=small,
               fill=(150, 165, 220))


def bmp(img):
    buf = io.BytesIO()
    img.save(buf, "BMP")
    return buf.getvalue()


def main(argv):
    tool = still_tool(argv)
    for scale, suffix in SCALES:
        welcome = scene(tool, scaled(WELCOME[1], scale))
        name(welcome, 26, 236, True, scale)
        header = scene(tool, scaled(HEADER[1], scale))
        name(header, 15, 18, False, scale)
        for (file, _), img in ((WELCOME, welcome), (HEADER, header)):
            with open(os.path.join(HERE, file + suffix + ".bmp"), "wb") as f:
                f.write(bmp(img))


if __name__ == "__main__":
    main(sys.argv)
