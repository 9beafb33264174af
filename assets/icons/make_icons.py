#!/usr/bin/python3
"""Makes the file icon of Velmora.scr, Setup and the uninstaller (velmora_file.ico): the scene
itself, frame 600 (ten seconds in at 60 frames per second, as the preview still) rendered off-screen by tools/still,
its centre on a round tile, at 16, 20, 24, 32, 40, 48, 64 and 256 pixels, each made small from
one large rendering, in 32-bit colour with alpha (the 256 one stored as PNG, the others as
bitmaps with their mask). What Explorer, the Apps list and the installer's file show at every
size and scale; the settings dialog keeps its own small window icon (assets/settings_dialog).

  /usr/bin/python3 assets/icons/make_icons.py [path/to/velmora_still]

Without a path it builds the tool in build/native. The same tool gives the same bytes; the
generated file is kept beside this script.
"""
import io
import os
import struct
import sys

from PIL import Image, ImageDraw, ImageEnhance

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(os.path.dirname(HERE), "installer"))
from make_art import still_frame, still_tool  # noqa: E402  (the scene's still tool and its frames)
FRAME = 600
SIZES = [16, 20, 24, 32, 40, 48, 64, 256]
PNG_FROM = 256  # sizes from here on are stored as PNG
MASTER = 1024   # the tile is drawn this large, then made small for each size
SCENE = (1600, 1200)  # the rendering whose centre the tile shows


def tile(tool):
    """The scene's centre, the cluster of spheres, on a round tile with a soft edge, MASTER large."""
    scene = still_frame(tool, SCENE, FRAME)
    side = SCENE[1] * 2 // 5
    left, top = (SCENE[0] - side) // 2, (SCENE[1] - side) // 2
    picture = scene.crop((left, top, left + side, top + side)).resize((MASTER, MASTER), Image.LANCZOS)
    picture = ImageEnhance.Brightness(picture).enhance(1.8)
    mask = Image.new("L", (MASTER * 4, MASTER * 4), 0)
    inset = MASTER * 4 // 32
    ImageDraw.Draw(mask).ellipse([inset, inset, MASTER * 4 - inset, MASTER * 4 - inset], fill=255)
    icon = picture.convert("RGBA")
    icon.putalpha(mask.resize((MASTER, MASTER), Image.LANCZOS))
    return icon


def bitmap_entry(img):
    """One icon image as a 32-bit bitmap: the header (twice the height: colours, then mask), the
    rows bottom-up in BGRA, then the 1-bit mask of the transparent pixels."""
    w, h = img.size
    header = struct.pack("<IiiHHIIiiII", 40, w, 2 * h, 1, 32, 0, 0, 0, 0, 0, 0)
    px = img.load()
    rows, mask_rows = [], []
    mask_stride = (w + 31) // 32 * 4
    for y in range(h - 1, -1, -1):
        rows.append(b"".join(struct.pack("<BBBB", px[x, y][2], px[x, y][1], px[x, y][0], px[x, y][3])
                             for x in range(w)))
        mask = bytearray(mask_stride)
        for x in range(w):
            if px[x, y][3] == 0:
                mask[x // 8] |= 0x80 >> (x % 8)
        mask_rows.append(bytes(mask))
    return header + b"".join(rows) + b"".join(mask_rows)


def png_entry(img):
    buf = io.BytesIO()
    img.save(buf, "PNG", optimize=True)
    return buf.getvalue()


def icon_file(master):
    """An .ico file with one image for each size, smallest first."""
    images = []
    for size in SIZES:
        small = master.resize((size, size), Image.LANCZOS)
        images.append((size, png_entry(small) if size >= PNG_FROM else bitmap_entry(small)))
    out = struct.pack("<HHH", 0, 1, len(images))
    offset = 6 + 16 * len(images)
    for size, data in images:
        out += struct.pack("<BBBBHHII", size % 256, size % 256, 0, 0, 1, 32, len(data), offset)
        offset += len(data)
    return out + b"".join(data for _, data in images)


def main(argv):
    with open(os.path.join(HERE, "velmora_file.ico"), "wb") as f:
        f.write(icon_file(tile(still_tool(argv))))


if __name__ == "__main__":
    main(sys.argv)
