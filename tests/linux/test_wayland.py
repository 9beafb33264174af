"""velmora-wayland on real headless compositors: each output shows the still of its own size
(sharp at scale 2), outputs come and go while it runs, Escape ends it with status 0 while other
keys and the pointer leave it running with the pointer hidden, the stop signals end it by the
signal within a second even while nothing of it is shown, a lost compositor ends it with a
message; weston, without layer-shell, shows it in full-screen windows; swayidle starts it on idle
and its resume hook stops it."""

import os
import re
import signal
import time

from wayland_session import (VELMORA_WAYLAND, NestedSway, Sway, Weston, still_frame,
                             wait_for_scene)
from xsession import (TestFailure, check, check_equal, differing_pixels, pid_alive, run_tests,
                      wait_until)

RATE, FRAME = 30, 20  # the fixed frame the picture tests stop at
FIXED = {"VELMORA_FRAME_RATE": str(RATE), "VELMORA_LAST_FRAME": str(FRAME)}


def wait_for_still(take, still, what, timeout=15):
    """Waits until take() (a screenshot) equals the still, pixel for pixel."""
    last = [None]

    def same():
        picture = take()
        last[0] = differing_pixels(picture, still) if picture.size == still.size else picture.size
        return last[0] == 0

    try:
        wait_until(same, timeout, what)
    except TestFailure:
        raise TestFailure(f"{what}: {last[0]} pixels differ from the still of "
                          f"{still.size[0]}x{still.size[1]}") from None


def test_each_output_shows_the_still_of_its_own_size_sharp_at_scale_2():
    """Also: it binds layer-shell at no version above 3, the highest KDE's compositor offers (the
    bind as the protocol library logs it)."""
    with Sway([(640, 480, 1), (800, 600, 2)]) as sway:
        prog = sway.start([VELMORA_WAYLAND, "-delay", "0"],
                          extra_env=dict(FIXED, WAYLAND_DEBUG="client"))
        for output, (width, height) in (("HEADLESS-1", (640, 480)), ("HEADLESS-2", (800, 600))):
            wait_for_still(lambda: sway.screenshot(output),
                           still_frame(sway.folder, width, height, FRAME, RATE),
                           f"frame {FRAME} on {output}")
        check(prog.running(), f"it ended: {prog.stderr()[-600:]}")
        bound = re.findall(r'-> wl_registry@\d+\.bind\(\d+, "zwlr_layer_shell_v1", (\d+)',
                           prog.stderr())
        check(len(bound) == 1 and 1 <= int(bound[0]) <= 3, f"layer-shell bound at {bound}")


def test_delay_pauses_after_each_frame():
    """Frame 1, then frame 2 only after the pause (at a fixed rate of one frame a second, each
    frame is the still of its number)."""
    pause_s = 2.0
    with Sway([(320, 240, 1)]) as sway:
        sway.start([VELMORA_WAYLAND, "-delay", str(int(pause_s * 1e6))],
                   extra_env={"VELMORA_FRAME_RATE": "1", "VELMORA_LAST_FRAME": "2"})
        first, second = (still_frame(sway.folder, 320, 240, n, 1) for n in (1, 2))
        wait_for_still(lambda: sway.screenshot("HEADLESS-1"), first, "frame 1")
        seen_first = time.monotonic()
        wait_for_still(lambda: sway.screenshot("HEADLESS-1"), second, "frame 2")
        waited = time.monotonic() - seen_first
        # Frame 1 was on the screen before it was seen; frame 2 comes a pause after it was drawn.
        check(waited > pause_s - 1.0, f"frame 2 came {waited:.2f} s after frame 1 was seen")


def test_fps_shows_the_readout_on_every_output_and_only_with_fps():
    readout = (255, 255, 102)  # the frames-per-second readout's colour
    with Sway([(640, 480, 1), (800, 600, 2)]) as sway:
        for args, shown in (([], False), (["-fps"], True)):
            prog = sway.start([VELMORA_WAYLAND, *args])
            for output in ("HEADLESS-1", "HEADLESS-2"):
                def corner_pixels():
                    shot = sway.screenshot(output)
                    corner = shot.crop((0, shot.height - 40, 160, shot.height))
                    return sum(1 for p in corner.getdata() if p == readout)
                if shown:
                    wait_until(lambda: corner_pixels() > 50, 10, f"the readout on {output}")
                else:
                    wait_for_scene(lambda: sway.screenshot(output), output)
                    check(corner_pixels() == 0, f"a readout on {output} without -fps")
            prog.stop()


def test_outputs_added_later_get_the_scene_and_removed_ones_are_dropped():
    """An output removed is dropped as the compositor sees it: its surface destroyed and the
    output released (the client's requests, as the protocol library logs them)."""
    with NestedSway([(640, 480, 1)]) as sway:
        prog = sway.start([VELMORA_WAYLAND, "-delay", "0"],
                          extra_env=dict(FIXED, WAYLAND_DEBUG="client"))
        wait_for_still(lambda: sway.screenshot("WL-1"),
                       still_frame(sway.folder, 640, 480, FRAME, RATE), "the first output")
        sway.add_output(400, 300, 2, 640)
        wait_for_still(lambda: sway.screenshot("WL-2"),
                       still_frame(sway.folder, 400, 300, FRAME, RATE), "WL-2, added at scale 2")
        before = len(prog.stderr())
        sway.remove_output("WL-2")
        for request in (r"zwlr_layer_surface_v1@\d+\.destroy\(\)", r"wl_surface@\d+\.destroy\(\)",
                        r"wl_output@\d+\.release\(\)"):
            wait_until(lambda: re.search(r"-> " + request, prog.stderr()[before:]), 5,
                       f"{request} once WL-2 has gone")
        sway.add_output(320, 240, 1, 640)
        wait_for_still(lambda: sway.screenshot("WL-3"),
                       still_frame(sway.folder, 320, 240, FRAME, RATE), "WL-3, added after")
        check(prog.running(), f"it ended: {prog.stderr()[-600:]}")


def test_escape_ends_it_with_0_other_keys_and_the_pointer_leave_it_running_unseen():
    with Sway([(640, 480, 1)]) as sway:
        prog = sway.start([VELMORA_WAYLAND, "-delay", "0"], extra_env=FIXED)
        still = still_frame(sway.folder, 640, 480, FRAME, RATE)
        wait_for_still(lambda: sway.screenshot("HEADLESS-1"), still, "the scene")
        for what, act in [("a letter and Shift", lambda: sway.key("a", "Shift_L", "space")),
                          ("a pointer motion", lambda: sway.pointer(320, 240)),
                          ("a click", lambda: sway.pointer(100, 100, click=True))]:
            act()
            time.sleep(0.3)
            check(prog.running(), f"{what} ended it: status {prog.proc.poll()}")
        # The pointer rests over the surface; a picture with the cursor drawn in shows none.
        sway.hold_pointer(320, 240)
        wait_for_still(lambda: sway.screenshot("HEADLESS-1", cursor=True), still,
                       "the picture with the cursor drawn in")
        sway.key("Escape")
        check_equal(prog.wait(5), 0, "status after Escape")


def signal_ends_it(session, number, what):
    prog = session.programs[-1]
    began = time.monotonic()
    prog.proc.send_signal(number)
    status = prog.wait(5)
    took = time.monotonic() - began
    check_equal(status, -number, f"{what}: exit status")
    check(took < 1.0, f"{what}: ended after {took:.2f} s")


def test_stop_signals_end_it_by_the_signal_within_a_second_also_unseen():
    with Sway([(640, 480, 1)]) as sway:
        for number in (signal.SIGTERM, signal.SIGINT):
            sway.start([VELMORA_WAYLAND])
            wait_for_scene(lambda: sway.screenshot("HEADLESS-1"), number.name)
            signal_ends_it(sway, number, number.name)
    # Weston blanks its output after a second without input and then asks for no more frames: a
    # program whose swaps waited for the compositor would hang there.
    with Weston((640, 480), idle_time=1) as weston:
        weston.start([VELMORA_WAYLAND])
        time.sleep(3)
        signal_ends_it(weston, signal.SIGTERM, "SIGTERM with the output blank")


def test_a_lost_compositor_ends_it_with_a_message():
    with Sway([(640, 480, 1)]) as sway:
        prog = sway.start([VELMORA_WAYLAND])
        wait_for_scene(lambda: sway.screenshot("HEADLESS-1"), "sway")
        sway.server.proc.kill()
        sway.server.proc.wait(5)
        check_equal(prog.wait(5), 1, "exit status")
        check("lost the connection to the compositor" in prog.stderr(),
              f"no message: {prog.stderr()!r}")


def test_weston_without_layer_shell_shows_the_full_screen_window():
    for scale in (1, 2):  # weston's size is in surface units: 640x480 pixels either way
        with Weston((640 // scale, 480 // scale), scale=scale) as weston:
            prog = weston.start([VELMORA_WAYLAND, "-delay", "0"], extra_env=FIXED)
            wait_for_still(weston.screenshot, still_frame(weston.folder, 640, 480, FRAME, RATE),
                           f"frame {FRAME} on weston at scale {scale}")
            prog.proc.terminate()
            check_equal(prog.wait(5), -signal.SIGTERM, f"exit status at scale {scale}")


SOURCE_DIR = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))


def readme_swayidle():
    """The swayidle lines README.Debian gives for the sway configuration, each as the command its
    exec runs (continued lines joined): {"Ends on Escape only": ..., "Ends on any activity": ...,
    "lock": the lines it says to add for a lock}."""
    with open(os.path.join(SOURCE_DIR, "packaging", "linux", "README.Debian")) as f:
        text = f.read()
    found = {}
    for name in ("Ends on Escape only", "Ends on any activity"):
        block = re.search(re.escape(name) + r"[^\n]*\n\n  exec (swayidle -w \\\n(?:    [^\n]*\n)+)",
                          text)
        check(block, f"README.Debian has no swayidle line for {name!r}")
        found[name] = block.group(1).replace("\\\n", " ").strip()
    lock = re.search(r"end the saver first; add to either line:\n\n((?:    [^\n]*\n)+)", text)
    check(lock, "README.Debian has no lines that end the saver before locking")
    found["lock"] = lock.group(1).replace("\\\n", " ").strip()
    return found


def with_timeouts(command, seconds):
    """The command with each timeout's seconds replaced, in order, by those given."""
    given = iter(seconds)
    return re.sub(r"\btimeout \d+", lambda _: f"timeout {next(given)}", command)


def saver_pid(sway, timeout=10):
    pid_file = os.path.join(sway.runtime, "velmora.pid")
    wait_until(lambda: os.path.exists(pid_file) and open(pid_file).read().strip(), timeout,
               "swayidle to start it")
    return int(open(pid_file).read())


def test_the_readme_swayidle_lines_start_it_on_idle_and_end_it_as_they_say():
    """Each line run as sway runs its configuration's exec lines (swaymsg exec)."""
    lines = readme_swayidle()
    # (line, the key typed first, whether that ends it); Escape ends it in every case.
    cases = [("Ends on any activity", "a", True), ("Ends on Escape only", "a", False)]
    for name, key, ends in cases:
        with Sway([(640, 480, 1)], programs_folder=os.path.dirname(VELMORA_WAYLAND)) as sway:
            sway.swaymsg("exec", with_timeouts(lines[name], [1]))
            pid = saver_pid(sway)
            wait_for_scene(lambda: sway.screenshot("HEADLESS-1"), f"{name}: the idle output")
            sway.key(key)
            if ends:
                wait_until(lambda: not pid_alive(pid), 5, f"{name}: the resume hook to stop it")
            else:
                time.sleep(0.5)
                check(pid_alive(pid), f"{name}: {key!r} ended it")
                sway.key("Escape")
                wait_until(lambda: not pid_alive(pid), 5, f"{name}: Escape to end it")
            # No pid is left behind for a later kill to reach another process by.
            wait_until(lambda: not os.path.exists(os.path.join(sway.runtime, "velmora.pid")), 5,
                       f"{name}: the pid file to go with the saver")


def test_the_readme_lock_lines_end_it_before_the_lock_which_then_gets_the_keys():
    lines = readme_swayidle()
    with Sway([(640, 480, 1)], programs_folder=os.path.dirname(VELMORA_WAYLAND)) as sway:
        sway.swaymsg("exec", with_timeouts(lines["Ends on Escape only"] + " " + lines["lock"],
                                           [1, 3]))
        pid = saver_pid(sway)
        wait_for_scene(lambda: sway.screenshot("HEADLESS-1"), "the idle output")
        wait_until(lambda: not pid_alive(pid), 10, "the lock line to end the saver")
        # swaylock's screen: white, its ring shown once keys come.
        white = (255, 255, 255)
        locked = wait_until(lambda: (lambda shot: shot if shot.getcolors(1 << 20) and
                                     max(shot.getcolors(1 << 20))[1] == white else None)(
                                         sway.screenshot("HEADLESS-1")), 10, "the lock screen")
        sway.key("a", "b")
        typed = sway.screenshot("HEADLESS-1")
        check(differing_pixels(locked, typed) > 0, "the lock screen did not take the keys")


def test_help_names_the_options_and_ends_with_0_without_a_compositor():
    with Sway([(640, 480, 1)]) as sway:
        result = sway.run([VELMORA_WAYLAND, "-help"])
        usage = result.stdout.decode()
        for option in ("-delay", "-fps", "-help"):
            check(option in usage, f"the usage names no {option}: {usage!r}")
        bad = sway.run([VELMORA_WAYLAND, "-no-such-option"], check_status=False)
        check_equal(bad.returncode, 1, "status for an unknown option")


if __name__ == "__main__":
    run_tests(globals())
