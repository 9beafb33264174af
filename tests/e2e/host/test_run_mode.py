"""The run-mode supervisor under Wine with real sound: music while the renderer runs, silence and
the cursor back once its window has gone; a slow renderer still gets its music; the faults of a
renderer that cannot start, ends at once or is killed, no CD drive, no sound device, a music file
that cannot play."""

import os
import random
import signal
import subprocess
import time

import harness as h
import host_common as c
import sound

MUSIC = os.path.join(h.DRIVE_C, "Velmora host music")  # a folder whose name has a blank
MP3 = os.path.join(MUSIC, "tone loop.mp3")
WAV = os.path.join(MUSIC, "tone loop.wav")
BROKEN_MP3 = os.path.join(MUSIC, "not music.mp3")
RANDOM_MP3 = os.path.join(MUSIC, "random bytes.mp3")

server = None
WS_CAPTION, WS_THICKFRAME, WS_BORDER, WS_SYSMENU = 0xC00000, 0x40000, 0x800000, 0x80000
WS_EX_TOOLWINDOW, WS_EX_APPWINDOW = 0x80, 0x40000


def setup_module():
    global server
    os.makedirs(MUSIC, exist_ok=True)
    if not os.path.exists(MP3):
        sox = ["sox", "-n", "-r", "44100", "-c", "2", "-b", "16"]
        subprocess.run(sox + [WAV, "synth", "2", "sine", "440", "vol", "0.5"], check=True,
                       capture_output=True)
        subprocess.run(["sox", WAV, MP3], check=True, capture_output=True)
        with open(BROKEN_MP3, "wb") as f:
            f.write(b"this is not an MP3 file\n" * 100)
    if not os.path.exists(RANDOM_MP3):
        with open(RANDOM_MP3, "wb") as f:
            f.write(random.Random(10).randbytes(256 * 1024))
    server = sound.SoundServer("host_sound")  # set first, so that a failed start is still stopped
    server.start()


def music_settings(kind, path=None):
    keys = {"kind": f" {kind}", "track": " 0"}
    if path is not None:  # a Linux path, or a Windows one with its drive
        keys["file"] = path if path[1:3] == ":\\" else h.windows_path(path)
    h.write_settings(c.settings_key_block(**keys))


def start_host(arguments, folder=None, extra_env=None, debug="+cursor"):
    env = dict(server.env())
    env.update(extra_env or {})
    program = os.path.join(folder, "Velmora.scr") if folder else "Velmora.scr"
    return h.start(program, arguments, debug=debug, extra_env=env)


def test_escape_stops_the_music_and_gives_the_cursor_back():
    for name, path in (("MP3", MP3), ("WAV", WAV)):
        music_settings(2, path)
        with server.capture(f"escape {name}.raw") as cap:
            prog = start_host(["/s"])
            cap.wait_for_sound(timeout=10)
            vc = h.wait_window(title="Orvane_VC", timeout=15)
            host = h.wait_window(title="Orvane_Main", timeout=5)
            h.check(min(cap.listen(1.0)) > sound.SILENCE, f"{name}: plays on while the renderer runs")
            h.driver("key", vc["hwnd"], "ESCAPE")
            pressed = time.time()
            h.check_equal(prog.wait(5), 0, f"{name}: host exit code")
            took = time.time() - pressed
            print(f"  {name}: host ended {took:.2f} s after Escape")
            # One watch interval (500 ms), plus a margin for the driver's key and Wine's teardown.
            h.check(took < 1.2, f"{name}: host ended {took:.2f} s after Escape")
            cap.mark()
            cap.wait_for_silence(timeout=3)
            h.check(max(cap.listen(1.0)) < sound.SILENCE, f"{name}: stays silent")
        # Hidden at start with the count it returned, shown with that count at the end.
        h.check_equal(c.cursor_calls(prog, host["tid"]), [(0, -1), (-1, 0)], f"{name}: cursor calls")
        h.check_equal(h.find_windows(title="Orvane_Main"), [], f"{name}: run-mode window left")


def test_closed_by_the_system_the_host_ends_and_the_renderer_runs_on():
    folder = c.bin_copy("closed host", renderer="stand_in")
    music_settings(2, WAV)
    with server.capture("closed host.raw") as cap:
        prog = start_host(["/s"], folder, c.stand_in_env())
        cap.wait_for_sound(timeout=10)
        vc = h.wait_window(title="Orvane_VC", timeout=15)
        host = h.wait_window(title="Orvane_Main", timeout=5)
        h.driver("close", host["hwnd"])
        h.check_equal(prog.wait(5), 0, "host exit code")
        cap.mark()
        cap.wait_for_silence(timeout=3)
        h.check_equal(c.cursor_calls(prog, host["tid"]), [(0, -1), (-1, 0)], "cursor calls")
        h.check(h.find_window(title="Orvane_VC") is not None, "the renderer runs on")
        h.driver("key", vc["hwnd"], "ESCAPE")
        h.wait_gone(title="Orvane_VC", timeout=5)


def test_no_arguments_leave_the_cursor_alone():
    music_settings(0)
    prog = start_host([])
    vc = h.wait_window(title="Orvane_VC", timeout=15)
    host = h.wait_window(title="Orvane_Main", timeout=5)
    # The run-mode window: hidden, without border or caption, off the taskbar.
    h.check(not host["visible"], "the run-mode window is hidden")
    h.check_equal(int(host["style"], 16) & (WS_CAPTION | WS_THICKFRAME | WS_BORDER | WS_SYSMENU), 0,
                  "border bits of the run-mode window")
    h.check(int(host["exstyle"], 16) & WS_EX_TOOLWINDOW and
            not int(host["exstyle"], 16) & WS_EX_APPWINDOW, "the run-mode window is off the taskbar")
    h.driver("key", vc["hwnd"], "ESCAPE")
    h.check_equal(prog.wait(5), 0, "host exit code")
    h.check_equal(c.cursor_calls(prog, host["tid"]), [], "the host's cursor calls")
    renderer_calls = c.cursor_calls(prog, vc["tid"])
    h.check(renderer_calls, "the trace shows the renderer's own cursor calls")


def test_slow_renderer_still_gets_its_music():
    folder = c.bin_copy("slow renderer", renderer="stand_in")
    music_settings(2, WAV)
    with server.capture("slow renderer.raw") as cap:
        prog = start_host(["/s"], folder, c.stand_in_env(delay_ms=3000))
        started = time.time()
        cap.wait_for_sound(timeout=10)
        h.wait_until(lambda: time.time() - started > 2.0, 5)
        h.check(prog.running(), "the host waits for a renderer that is still starting")
        h.check_equal(h.find_windows(title="Orvane_VC"), [], "the stand-in's window, early")
        vc = h.wait_window(title="Orvane_VC", timeout=10)
        h.check(min(cap.listen(1.5)) > sound.SILENCE, "music after the window opened")
        h.check(prog.running(), "the host runs beside the renderer")
        h.driver("key", vc["hwnd"], "ESCAPE")
        h.check_equal(prog.wait(5), 0, "host exit code")
        cap.mark()
        cap.wait_for_silence(timeout=3)


def test_renderer_that_cannot_run_ends_the_host():
    # (renderer, stand-in plan): not an executable; an executable that ends at once. The host
    # must not wait out the grace period for either, and shows nothing.
    cases = [("text", None), ("stand_in", "exit")]
    for renderer, mode in cases:
        what = f"{renderer}: "
        folder = c.bin_copy(f"renderer {renderer}", renderer=renderer)
        music_settings(2, WAV)
        with server.capture(f"renderer {renderer}.raw") as cap:
            env = c.stand_in_env(delay_ms=0, mode=mode) if mode else None
            began = time.time()
            prog = start_host(["/s"], folder, env)
            h.check_equal(prog.wait(8), 0, what + "host exit code")
            print(f"  {renderer}: host ended {time.time() - began:.2f} s after its start")
            h.check(time.time() - began < 8, what + "ended before the grace period")
            cap.mark()
            cap.wait_for_silence(timeout=3)
        h.check_equal(h.find_windows(cls="#32770"), [], what + "message boxes")
        h.check(b"Width= 1280" in h.read_settings(), what + "size written")


def test_no_cd_drive_and_music_files_that_cannot_play():
    # Kind 1 with no drive: the CD polling stops itself; a missing file loads as no music; a file
    # that is no MP3 keeps failing its restarts. Each run goes on silently and ends on Escape.
    folder = c.bin_copy("quiet faults", renderer="stand_in")
    cases = [("no CD drive", 1, None),
             ("missing MP3", 2, os.path.join(MUSIC, "gone.mp3")),
             ("broken MP3", 2, BROKEN_MP3),
             ("random bytes named .mp3", 2, RANDOM_MP3),
             ("MP3 on a drive that does not exist", 2, "Q:\\Velmora music\\tone loop.mp3")]
    for what, kind, path in cases:
        music_settings(kind, path)
        with server.capture(f"{what}.raw") as cap:
            prog = start_host(["/s"], folder, c.stand_in_env())
            vc = h.wait_window(title="Orvane_VC", timeout=15)
            h.check(max(cap.listen(2.5)) < sound.SILENCE, f"{what}: silence")
            h.check(prog.running(), f"{what}: the host runs on")
            h.check_equal(h.find_windows(cls="#32770"), [], f"{what}: message boxes")
            h.driver("key", vc["hwnd"], "ESCAPE")
            h.check_equal(prog.wait(5), 0, f"{what}: host exit code")


def no_sound_env():
    """A sound server that is not there, and no server started in its place."""
    config = os.path.join(h.STATE_DIR, "no sound client.conf")
    with open(config, "w") as f:
        f.write("autospawn = no\n")
    return {"PULSE_SERVER": "unix:" + os.path.join(h.STATE_DIR, "no sound server"),
            "PULSE_CLIENTCONFIG": config}


def wave_devices(env):
    """waveOutGetNumDevs() of a Wine process with this environment, through the music probe."""
    r = subprocess.run(["wine", os.path.join(h.BIN, "music_probe.exe")], input=b"devices\nquit\n",
                       capture_output=True, env=h.wine_env(extra=env), timeout=30, cwd=h.BIN)
    values = [line.split()[1] for line in r.stdout.decode().splitlines() if line.startswith("value ")]
    h.check(values, f"the music probe gave no device count: {r.stdout[-300:]!r} {r.stderr[-300:]!r}")
    return int(values[0])


def test_no_sound_device_at_all_the_run_goes_on_and_ends_on_escape():
    env = no_sound_env()
    h.check_equal(wave_devices(env), 0, "wave output devices without a sound server")
    for name, path in (("WAV", WAV), ("MP3", MP3)):
        music_settings(2, path)
        prog = start_host(["/s"], extra_env=env)
        vc = h.wait_window(title="Orvane_VC", timeout=15)
        host = h.wait_window(title="Orvane_Main", timeout=5)
        # The first MP3 open of a prefix may take seconds (the decoder's plugin scan): wait until
        # the host's thread answers a message, then past a few MP3 restarts.
        h.wait_until(lambda: h.driver("send", host["hwnd"], 0, 0, 0, check_exit=False)[0] == 0,
                     30, what="the host to answer a message")
        time.sleep(2.5)
        h.check(prog.running(), f"{name}: the host runs on")
        h.check(h.find_window(title="Orvane_VC") is not None, f"{name}: the renderer runs on")
        h.check_equal(h.find_windows(cls="#32770"), [], f"{name}: message boxes")
        h.driver("key", vc["hwnd"], "ESCAPE")
        pressed = time.time()
        h.check_equal(prog.wait(5), 0, f"{name}: host exit code")
        h.check(time.time() - pressed < 1.5, f"{name}: host ended {time.time() - pressed:.2f} s "
                "after Escape")
        h.wait_gone(title="Orvane_VC", timeout=5)


def test_renderer_killed_mid_run_the_host_stops_the_music_and_ends():
    music_settings(2, WAV)
    with server.capture("renderer killed.raw") as cap:
        prog = start_host(["/s"])
        cap.wait_for_sound(timeout=10)
        h.wait_window(title="Orvane_VC", timeout=15)
        renderer = c.renderer_pid()
        time.sleep(1.0)
        os.kill(renderer, signal.SIGKILL)
        killed = time.time()
        h.check_equal(prog.wait(5), 0, "host exit code")
        took = time.time() - killed
        print(f"  host ended {took:.2f} s after the renderer was killed")
        # One watch interval (500 ms), plus Wine's cleaning up after the dead process.
        h.check(took < 1.5, f"host ended {took:.2f} s after the renderer was killed")
        cap.mark()
        cap.wait_for_silence(timeout=3)
        h.check(max(cap.listen(1.0)) < sound.SILENCE, "stays silent")


if __name__ == "__main__":
    try:
        setup_module()
        h.run_tests(globals())
    finally:
        if server is not None:
            server.stop()
