"""How near a frame drawn by the browser shell is to the fixed-function path's frame of the same
clock readings: the mean difference per channel, the share of pixels within +-2 and +-8 levels, and
the lit pixels of the stars (small lit spots, apart from the spheres' large lit area) in each."""

from PIL import Image, ImageChops

STAR_SPOT_MOST_PIXELS = 40  # a star's spot, or a few stars run together; the spheres are far larger

# The agreement the browser's frame must reach.
MEAN_AT_MOST = 0.1
WITHIN_2_AT_LEAST = 0.995
WITHIN_8_AT_LEAST = 0.999
STAR_PIXELS_WITHIN = 0.005


def star_pixels(image):
    """The lit pixels that lie in small lit spots (8-connected)."""
    width, height = image.size
    lit = bytearray(image.convert("L").point(lambda v: 1 if v > 0 else 0).tobytes())
    count = 0
    for start in range(width * height):
        if not lit[start]:
            continue
        lit[start] = 0
        stack, size = [start], 0
        while stack:
            p = stack.pop()
            size += 1
            x, y = p % width, p // width
            for dy in (-1, 0, 1):
                for dx in (-1, 0, 1):
                    nx, ny = x + dx, y + dy
                    if 0 <= nx < width and 0 <= ny < height and lit[ny * width + nx]:
                        lit[ny * width + nx] = 0
                        stack.append(ny * width + nx)
        if size <= STAR_SPOT_MOST_PIXELS:
            count += size
    return count


def agreement(picture, reference):
    """The figures of `picture` against `reference` (same size, RGB)."""
    picture, reference = picture.convert("RGB"), reference.convert("RGB")
    if picture.size != reference.size:
        raise ValueError(f"sizes differ: {picture.size} and {reference.size}")
    difference = ImageChops.difference(picture, reference)
    channels = difference.split()
    pixels = picture.size[0] * picture.size[1]
    total = sum(level * n for channel in channels for level, n in enumerate(channel.histogram()))
    largest = ImageChops.lighter(ImageChops.lighter(channels[0], channels[1]), channels[2])
    histogram = largest.histogram()
    return {
        "mean": total / (3 * pixels),
        "within_2": sum(histogram[:3]) / pixels,
        "within_8": sum(histogram[:9]) / pixels,
        "stars": star_pixels(picture),
        "reference_stars": star_pixels(reference),
    }


def problems(figures):
    """What falls short of the agreement asked for; empty when all is met."""
    found = []
    if figures["mean"] > MEAN_AT_MOST:
        found.append(f"mean difference {figures['mean']:.4f} > {MEAN_AT_MOST}")
    if figures["within_2"] < WITHIN_2_AT_LEAST:
        found.append(f"{figures['within_2']:.4%} within +-2 < {WITHIN_2_AT_LEAST:.1%}")
    if figures["within_8"] < WITHIN_8_AT_LEAST:
        found.append(f"{figures['within_8']:.4%} within +-8 < {WITHIN_8_AT_LEAST:.1%}")
    stars, reference = figures["stars"], figures["reference_stars"]
    if reference == 0 or abs(stars - reference) > STAR_PIXELS_WITHIN * reference:
        found.append(f"{stars} lit star pixels against {reference}")
    return found


def describe(figures):
    return (f"mean {figures['mean']:.4f}, {figures['within_2']:.3%} within +-2, "
            f"{figures['within_8']:.3%} within +-8, star pixels {figures['stars']} / "
            f"{figures['reference_stars']}")


def open_rgb(path):
    with Image.open(path) as image:
        return image.convert("RGB")
