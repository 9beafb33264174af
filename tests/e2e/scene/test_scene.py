"""Velmora.dll under Wine at 1024x768: what its window shows. The lit, coloured sphere cluster
around the middle, stars on black away from it, and a picture that moves from second to second."""

import time

import harness as h

TITLE = "Orvane_VC"
W, H = 1024, 768


def brightest(p):
    return max(p)


def centre_stats(image):
    """Mean brightness, lit share and coloured share of the box around the middle."""
    px = image.load()
    n = total = lit = coloured = 0
    for y in range(H // 2 - 80, H // 2 + 80, 2):
        for x in range(W // 2 - 80, W // 2 + 80, 2):
            p = px[x, y]
            n += 1
            total += max(p)
            lit += max(p) > 20
            coloured += max(p) - min(p) > 6
    return total / n, lit / n, coloured / n


def stars_and_black(image):
    """Bright local maxima and the black share outside the middle half of the window."""
    px = image.load()
    stars = black = n = 0
    for y in range(1, H - 1):
        for x in range(1, W - 1):
            if abs(x - W // 2) < W // 4 and abs(y - H // 2) < H // 4:
                continue
            n += 1
            v = brightest(px[x, y])
            black += v == 0
            if v > 40 and all(v >= brightest(px[a, b])
                              for a, b in ((x - 1, y), (x + 1, y), (x, y - 1), (x, y + 1))):
                stars += 1
    return stars, black / n


def test_the_window_shows_stars_around_the_lit_cluster_and_moves():
    h.write_settings("[Settings]\nWidth= 1024\nHeight= 768\n")
    prog = h.start("Velmora.dll")
    window = h.wait_window(title=TITLE, visible=True, timeout=15)
    time.sleep(1.5)

    first = h.screenshot()
    shown = first.crop((0, 0, W, H))
    mean, lit, coloured = centre_stats(shown)
    # The light colours drift through near-grey mixes now and then: colour is asked of a few pixels.
    h.check(mean > 8 and lit > 0.15 and coloured > 0.03,
            f"centre cluster: mean {mean:.1f}, lit {lit:.2f}, coloured {coloured:.2f} ({first.filename})")
    stars, black = stars_and_black(shown)
    h.check(stars > 30, f"{stars} stars away from the centre ({first.filename})")
    h.check(black > 0.8, f"black share away from the centre {black:.2f} ({first.filename})")

    time.sleep(1.0)
    second = h.screenshot().crop((0, 0, W, H))
    a, b = shown.tobytes(), second.tobytes()
    differing = sum(1 for i in range(0, len(a), 3) if a[i:i + 3] != b[i:i + 3])
    h.check(differing > W * H // 100, f"{differing} pixels changed in a second")

    h.driver("key", window["hwnd"], "ESCAPE")
    h.check_equal(prog.wait(5), 0, "exit code after Escape")
    h.remove_settings()


if __name__ == "__main__":
    h.run_tests(globals())
