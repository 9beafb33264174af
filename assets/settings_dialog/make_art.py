#!/usr/bin/python3
"""Makes the settings dialog's artwork: the 24 banner frames (120 x 50 JPEG), the two 12 x 12
selector markers, the 32 x 32 pointing-hand cursor (hot spot 12, 1) and the 32 x 32 256-colour icon.
The frames and the markers are also drawn at the screen scales 125, 150 and 200 % (120, 144 and
192 dots per inch), each from the same drawing at that size, so that none is a stretched picture.

Run from anywhere: /usr/bin/python3 assets/settings_dialog/make_art.py
The output is deterministic; the generated files are kept beside this script.
"""
import io
import math
import os
import struct

from PIL import Image, ImageDraw, ImageFilter, ImageFont

HERE = os.path.dirname(os.path.abspath(__file__))
FONT = "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf"
FRAMES = 24
W, H = 120, 50
SIZE_RANGE = (1400, 2700)  # bytes of one banner frame
# The screen scales drawn: (factor, file name suffix). At 100 % the names carry no suffix.
SCALES = [(1, ""), (1.25, "_125"), (1.5, "_150"), (2, "_200")]


def scaled(length, scale):
    """A length in pixels at a scale, halves up."""
    return int(length * scale + 0.5)


def starfield(seed_count=40):
    """A fixed field of small stars, like the scene behind the screensaver."""
    stars = []
    x, y = 17, 5
    for i in range(seed_count):
        x = (x * 37 + 23) % W
        y = (y * 29 + 11) % H
        stars.append((x, y, 90 + (i * 53) % 160))
    return stars


def banner_frame(n, scale=1):
    """Frame n (1..24): a glowing sphere crosses the banner while 'Velmora' fades in behind it.
    Drawn at the size of the scale: every position, radius and font size grows with it."""
    t = (n - 1) / FRAMES
    w, h = scaled(W, scale), scaled(H, scale)
    img = Image.new("RGB", (w, h), (6, 8, 28))
    d = ImageDraw.Draw(img)
    for row in range(h):  # a deep blue gradient
        c = int(10 + 30 * row / h)
        d.line([(0, row), (w, row)], fill=(4, 6 + c // 3, c + 20))
    star = scaled(1, scale)
    for i, (sx, sy, b) in enumerate(starfield()):
        twinkle = 0.6 + 0.4 * math.sin(2 * math.pi * (t * 2 + i / 7))
        v = int(b * twinkle)
        at = (int(sx * scale), int(sy * scale))
        if star == 1:
            d.point(at, fill=(v, v, min(255, v + 30)))
        else:
            d.rectangle([at, (at[0] + star - 1, at[1] + star - 1)], fill=(v, v, min(255, v + 30)))

    # the orb: travels left to right on a gentle arc, its hue drifting
    ox = (-14 + (W + 28) * t) * scale
    oy = (25 - 9 * math.sin(math.pi * t)) * scale
    glow = Image.new("RGB", (w, h), (0, 0, 0))
    g = ImageDraw.Draw(glow)
    hue = (math.sin(2 * math.pi * t) * 0.5 + 0.5)
    orb = (int(120 + 120 * hue), int(90 + 60 * (1 - hue)), 255)
    for r, k in ((16, 0.25), (11, 0.5), (7, 1.0)):
        r *= scale
        g.ellipse([ox - r, oy - r, ox + r, oy + r],
                  fill=tuple(int(c * k) for c in orb))
    glow = glow.filter(ImageFilter.GaussianBlur(3 * scale))
    img = _add(img, glow)

    # the name: letters light up one after another as the orb passes them
    d = ImageDraw.Draw(img)
    font = ImageFont.truetype(FONT, scaled(19, scale))
    text = "Velmora"
    x0 = (w - d.textlength(text, font=font)) / 2
    x = x0
    for ch in text:
        cw = d.textlength(ch, font=font)
        centre = x + cw / 2
        lit = max(0.0, min(1.0, (ox - centre + 20 * scale) / (30 * scale)))
        col = (int(60 + 195 * lit), int(70 + 185 * lit), int(120 + 135 * lit))
        d.text((x, 12 * scale), ch, font=font, fill=col)
        x += cw
    small = ImageFont.truetype(FONT, scaled(7, scale))
    d.text((w - 2 * scale - d.textlength("screensaver", font=small), 39 * scale), "screensaver",
           font=small, fill=(120, 140, 200))
    return img


def _add(a, b):
    pa, pb = a.load(), b.load()
    out = a.copy()
    po = out.load()
    for yy in range(a.size[1]):
        for xx in range(a.size[0]):
            ca, cb = pa[xx, yy], pb[xx, yy]
            po[xx, yy] = tuple(min(255, ca[i] + cb[i]) for i in range(3))
    return out


def jpeg_in_range(img, scale=1):
    """The highest quality whose file still fits the banner's size range (at a larger scale, the
    range grown with the area; where no quality lands in it, the best one below its top)."""
    low, high = (int(b * scale * scale) for b in SIZE_RANGE)
    best = None
    for q in range(95, 20, -1):
        buf = io.BytesIO()
        img.save(buf, "JPEG", quality=q, optimize=True)
        data = buf.getvalue()
        if low <= len(data) <= high:
            return data
        if best is None and len(data) <= high and scale != 1:
            best = data
    if best is not None:
        return best
    raise SystemExit("no JPEG quality gives a frame of %d..%d bytes" % (low, high))


def bmp_24(img):
    buf = io.BytesIO()
    img.convert("RGB").save(buf, "BMP")
    return buf.getvalue()


def marker(selected, scale=1):
    """A 12 x 12 ring on the dialog's grey (at a scale, 12 times it); the selected one has a dark
    dot. Drawn eight times larger, then made small."""
    size = scaled(12, scale)
    s = 8 * size / 12
    big = Image.new("RGB", (8 * size, 8 * size), (0xE0, 0xE0, 0xE0))
    d = ImageDraw.Draw(big)
    d.ellipse([s * 0.5, s * 0.5, s * 11.5, s * 11.5], fill=(255, 255, 255), outline=(64, 64, 64),
              width=round(s))
    if selected:
        d.ellipse([s * 3.5, s * 3.5, s * 8.5, s * 8.5], fill=(24, 40, 120))
    return big.resize((size, size), Image.LANCZOS)


def hand_mask():
    """A 32 x 32 pointing hand, index finger up, its tip at (12, 1): 0 clear, 1 outline, 2 fill."""
    m = [[0] * 32 for _ in range(32)]

    def fill_rect(x0, y0, x1, y1):
        for y in range(y0, y1 + 1):
            for x in range(x0, x1 + 1):
                m[y][x] = 2

    fill_rect(11, 2, 13, 14)          # index finger
    fill_rect(14, 9, 16, 15)          # middle finger
    fill_rect(17, 10, 19, 15)         # ring finger
    fill_rect(20, 11, 21, 16)         # little finger
    fill_rect(11, 15, 21, 24)         # palm
    fill_rect(7, 14, 10, 18)          # thumb
    fill_rect(8, 19, 10, 20)
    fill_rect(12, 25, 20, 27)         # wrist
    m[1][12] = 2                      # finger tip
    out = [row[:] for row in m]
    for y in range(32):
        for x in range(32):
            if m[y][x] == 2:
                for dx, dy in ((1, 0), (-1, 0), (0, 1), (0, -1)):
                    nx, ny = x + dx, y + dy
                    if not (0 <= nx < 32 and 0 <= ny < 32) or m[ny][nx] == 0:
                        out[y][x] = 1
    return out


def cursor_file(mask, hotspot):
    """A .cur file: one 32 x 32 image in 16 colours (black outline, white fill) with its hot spot."""
    palette = [(0, 0, 0), (255, 255, 255)] + [(0, 0, 0)] * 14
    xor_rows, and_rows = [], []
    for y in range(31, -1, -1):  # bottom-up
        xr = bytearray(16)
        ar = bytearray(4)
        for x in range(32):
            v = mask[y][x]
            index = 1 if v == 2 else 0
            xr[x // 2] |= index << (4 if x % 2 == 0 else 0)
            if v == 0:
                ar[x // 8] |= 0x80 >> (x % 8)
        xor_rows.append(bytes(xr))
        and_rows.append(bytes(ar))
    header = struct.pack("<IiiHHIIiiII", 40, 32, 64, 1, 4, 0, 0, 0, 0, 16, 0)
    pal = b"".join(struct.pack("<BBBB", b, g, r, 0) for r, g, b in palette)
    image = header + pal + b"".join(xor_rows) + b"".join(and_rows)
    dirent = struct.pack("<BBBBHHII", 32, 32, 16, 0, hotspot[0], hotspot[1], len(image), 22)
    return struct.pack("<HHH", 0, 2, 1) + dirent + image


def icon_image():
    """The 32 x 32 icon: five glowing spheres in a ring of stars on a dark round tile."""
    s = 4
    big = Image.new("RGBA", (32 * s, 32 * s), (0, 0, 0, 0))
    d = ImageDraw.Draw(big)
    d.rounded_rectangle([s, s, 31 * s, 31 * s], radius=7 * s, fill=(10, 14, 48, 255))
    for i in range(12):
        a = 2 * math.pi * i / 12
        x, y = 16 * s + 12 * s * math.cos(a), 16 * s + 12 * s * math.sin(a)
        d.ellipse([x - s * 0.7, y - s * 0.7, x + s * 0.7, y + s * 0.7], fill=(230, 230, 255, 255))
    colours = [(255, 90, 90), (90, 200, 255), (120, 255, 140), (255, 220, 90), (220, 120, 255)]
    for i, c in enumerate(colours):
        a = 2 * math.pi * i / 5 - math.pi / 2
        x, y = 16 * s + 5 * s * math.cos(a), 16 * s + 5 * s * math.sin(a)
        r = 4 * s
        d.ellipse([x - r, y - r, x + r, y + r], fill=c + (255,))
        d.ellipse([x - r * 0.45, y - r * 0.6, x - r * 0.05, y - r * 0.2], fill=(255, 255, 255, 255))
    return big.resize((32, 32), Image.LANCZOS)


def icon_file(img):
    """An .ico file: one 32 x 32 image in 256 colours with its transparency mask."""
    alpha = img.getchannel("A")
    rgb = Image.new("RGB", img.size, (0, 0, 0))
    rgb.paste(img.convert("RGB"), mask=alpha)
    pal_img = rgb.quantize(colors=256, method=Image.MEDIANCUT, dither=Image.NONE)
    palette = pal_img.getpalette()[: 256 * 3]
    palette += [0] * (256 * 3 - len(palette))
    px = pal_img.load()
    am = alpha.load()
    xor_rows, and_rows = [], []
    for y in range(31, -1, -1):
        xor_rows.append(bytes(px[x, y] for x in range(32)))
        ar = bytearray(4)
        for x in range(32):
            if am[x, y] < 128:
                ar[x // 8] |= 0x80 >> (x % 8)
        and_rows.append(bytes(ar))
    header = struct.pack("<IiiHHIIiiII", 40, 32, 64, 1, 8, 0, 0, 0, 0, 256, 0)
    pal = b"".join(struct.pack("<BBBB", palette[3 * i + 2], palette[3 * i + 1], palette[3 * i], 0)
                   for i in range(256))
    image = header + pal + b"".join(xor_rows) + b"".join(and_rows)
    dirent = struct.pack("<BBBBHHII", 32, 32, 0, 0, 1, 8, len(image), 22)
    return struct.pack("<HHH", 0, 1, 1) + dirent + image


def write(name, data):
    with open(os.path.join(HERE, name), "wb") as f:
        f.write(data)


def main():
    for scale, suffix in SCALES:
        for n in range(1, FRAMES + 1):
            write("banner_%02d%s.jpg" % (n, suffix), jpeg_in_range(banner_frame(n, scale), scale))
        write("marker_off%s.bmp" % suffix, bmp_24(marker(False, scale)))
        write("marker_on%s.bmp" % suffix, bmp_24(marker(True, scale)))
    write("pointing_hand.cur", cursor_file(hand_mask(), (12, 1)))
    write("velmora.ico", icon_file(icon_image()))


if __name__ == "__main__":
    main()
