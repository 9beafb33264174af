"""What a picture of the scene shows, measured on a PIL image of one window or one monitor: the lit,
coloured cluster around its middle, stars on black away from it."""


def centre_stats(image):
    """Mean brightness, lit share and coloured share of the 160x160 box around the middle."""
    w, h = image.size
    px = image.load()
    n = total = lit = coloured = 0
    for y in range(h // 2 - 80, h // 2 + 80, 2):
        for x in range(w // 2 - 80, w // 2 + 80, 2):
            p = px[x, y]
            n += 1
            total += max(p)
            lit += max(p) > 20
            coloured += max(p) - min(p) > 6
    return total / n, lit / n, coloured / n


def stars_and_black(image):
    """Bright local maxima and the black share outside the middle half of the picture."""
    w, h = image.size
    px = image.load()
    stars = black = n = 0
    for y in range(1, h - 1):
        for x in range(1, w - 1):
            if abs(x - w // 2) < w // 4 and abs(y - h // 2) < h // 4:
                continue
            n += 1
            v = max(px[x, y])
            black += v == 0
            if v > 40 and all(v >= max(px[a, b])
                              for a, b in ((x - 1, y), (x + 1, y), (x, y - 1), (x, y + 1))):
                stars += 1
    return stars, black / n


def changed_pixels(a, b):
    """Pixels that differ between two pictures of the same size."""
    x, y = a.tobytes(), b.tobytes()
    return sum(1 for i in range(0, len(x), 3) if x[i:i + 3] != y[i:i + 3])
