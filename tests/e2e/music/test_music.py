"""The music module under Wine with real sound: the MP3 player through MCI "MPEGVideo", the WAV
player through the sound player, and the CD player on a machine without a CD drive. The probe
program drives the module one command at a time; what it plays is captured and measured."""

import os
import subprocess

import harness as h
import sound

MUSIC_DIR = os.path.join(h.DRIVE_C, "Velmora music")  # a folder whose name has a blank
LOUD = 0.5    # amplitude of the loud part of the test tones (RMS about 0.35)
QUIET = 0.1   # amplitude of the quiet part (RMS about 0.07)

server = None
capture = None


def make_media():
    """An MP3 of 1 s loud then 1 s quiet 440 Hz, and a WAV of 1 s loud 440 Hz."""
    os.makedirs(MUSIC_DIR, exist_ok=True)
    parts = os.path.join(MUSIC_DIR, "parts")
    os.makedirs(parts, exist_ok=True)

    def sox(*args):
        subprocess.run(["sox", *args], check=True, stdin=subprocess.DEVNULL, capture_output=True)

    sox("-n", "-r", "44100", "-c", "2", "-b", "16", os.path.join(parts, "loud.wav"),
        "synth", "1", "sine", "440", "vol", str(LOUD))
    sox("-n", "-r", "44100", "-c", "2", "-b", "16", os.path.join(parts, "quiet.wav"),
        "synth", "1", "sine", "440", "vol", str(QUIET))
    sox(os.path.join(parts, "loud.wav"), os.path.join(parts, "quiet.wav"),
        os.path.join(MUSIC_DIR, "tone two.mp3"))
    sox(os.path.join(parts, "loud.wav"), os.path.join(MUSIC_DIR, "loop one.wav"))


class Probe:
    """The music probe under Wine, fed one command per line."""

    def __init__(self):
        state = h.load_state()
        logs = os.path.join(h.STATE_DIR, "logs")
        os.makedirs(logs, exist_ok=True)
        self.stderr_path = os.path.join(logs, "music_probe.stderr")
        with open(self.stderr_path, "wb") as err:
            self.popen = subprocess.Popen(
                ["wine", os.path.join(h.BIN, "music_probe.exe")], stdin=subprocess.PIPE,
                stdout=subprocess.PIPE, stderr=err, cwd=h.BIN,
                env=h.wine_env(extra=server.env(), state=state))
        h.record_pid(self.popen.pid, "music_probe.exe")

    def send(self, command):
        """Sends one command; returns (ApiResult, CdPollActive, extra lines)."""
        data = command.encode("cp932") if isinstance(command, str) else command
        self.popen.stdin.write(data + b"\n")
        self.popen.stdin.flush()
        lines = []
        while True:
            line = self.popen.stdout.readline()
            h.check(line, f"the probe ended after {command!r}: {self.stderr_tail()}")
            line = line.rstrip(b"\r\n").decode("cp932", "replace")
            if line == "end":
                break
            lines.append(line)
        h.check(lines and lines[0].startswith("ok "), f"{command!r}: {lines}")
        _, api, active = lines[0].split()
        return int(api), active == "1", lines[1:]

    def value(self, command):
        return self.send(command)[2][0].split()[1]

    def log(self):
        """The platform calls made since the last log, as (kind, result, size/flags, what, reply)."""
        calls = []
        for line in self.send("log")[2]:
            fields = line.split("\t")
            calls.append((fields[0], int(fields[1]), int(fields[2]), fields[3],
                          fields[4] if len(fields) > 4 else ""))
        return calls

    def stderr_tail(self):
        with open(self.stderr_path, "rb") as f:
            return f.read()[-800:].decode("utf-8", "replace")

    def stop(self):
        if self.popen.poll() is None:
            try:
                self.popen.stdin.write(b"quit\n")
                self.popen.stdin.flush()
                self.popen.wait(3)
            except (BrokenPipeError, subprocess.TimeoutExpired):
                pass
        h.stop_pid(self.popen)


def levels(values):
    return "[" + " ".join(f"{v:.3f}" for v in values) + "]"


def loud(values):
    """Every window is nearer the loud part's level than the quiet part's (a short drop-out on a
    busy machine still passes), and their median is the loud level (sine RMS: amplitude / sqrt 2)."""
    threshold = (LOUD + QUIET) / 2 / 2 ** 0.5
    median = sorted(values)[len(values) // 2]
    return min(values) > threshold and abs(median - LOUD / 2 ** 0.5) < 0.05


def test_mp3_in_a_folder_with_a_blank_plays_restarts_from_zero_and_stops():
    probe = Probe()
    try:
        path = h.windows_path(os.path.join(MUSIC_DIR, "tone two.mp3"))
        probe.send("file " + path)
        capture.mark()
        probe.send("mp3start")
        calls = probe.log()
        h.check_equal([(c[3], c[1], c[2]) for c in calls],
                      [(f'open "{path}" type MPEGVideo Alias MP3Play', 0, 0), ("play MP3Play", 0, 0)],
                      "commands, results and reply sizes of Mp3Start")

        started = capture.wait_for_sound(timeout=3)
        first = capture.listen(0.6)
        h.check_equal(probe.value("mp3playing"), "1", "Mp3IsPlaying while the file plays")
        api, _, _ = probe.send("mp3keep")  # playing: only the mode query goes out
        h.check_equal([c[3] for c in probe.log()], ["status MP3Play mode", "status MP3Play mode"],
                      "commands while playing (mp3playing, then Mp3KeepPlaying)")
        print(f"  MP3 heard {started:.2f} s after the play; loud part {levels(first)}")
        h.check(loud(first), f"the loud first second of the file should play: {levels(first)}")

        # The file ends (2 s); the module notices and plays it again from its beginning.
        ended_after = capture.wait_for_silence(timeout=4)
        tail = capture.window_rms(capture.position() - int(sound.RATE * 1.6), capture.position())
        h.wait_until(lambda: probe.value("mp3playing") == "0", 3, interval=0.1,
                     what="Mp3IsPlaying to turn false after the end")
        probe.log()
        capture.mark()
        probe.send("mp3keep")
        h.check_equal([(c[3], c[1]) for c in probe.log()],
                      [("status MP3Play mode", 0), ("stop MP3Play", 0), ("play MP3Play from 0", 0)],
                      "commands and results of Mp3KeepPlaying after the end")
        restarted = capture.wait_for_sound(timeout=3)
        again = capture.listen(0.6)
        print(f"  end of file: quiet part then silence {levels(tail)}; restart heard after "
              f"{restarted:.2f} s: {levels(again)}")
        h.check(any(abs(v - QUIET * 0.7071) < 0.03 for v in tail),
                f"the quiet second half should have played before the end: {levels(tail)}")
        h.check(loud(again), f"after the restart the loud beginning should play again: {levels(again)}")

        capture.mark()
        probe.send("mp3stop")
        h.check_equal([(c[3], c[1]) for c in probe.log()], [("stop MP3Play", 0), ("close MP3Play", 0)],
                      "commands and results of Mp3Stop")
        silent_after = capture.wait_for_silence(timeout=2)
        after = capture.listen(1.0)
        print(f"  Mp3Stop: silent after {silent_after:.2f} s, then {levels(after)}")
        h.check(max(after) < sound.SILENCE, f"silence after Mp3Stop: {levels(after)}")
        h.check(ended_after > 0.5, f"the file should play on before it ends ({ended_after:.2f} s)")
    finally:
        probe.stop()


def test_mp3_path_in_the_system_code_page():
    """BgmFile holds the path in the ANSI code page: under code page 932 a Japanese folder name
    travels to the device as its Shift-JIS bytes."""
    if not h.LOCALE.startswith("ja"):
        print("  (needs code page 932)")
        return
    folder = os.path.join(h.DRIVE_C, "音楽 フォルダ")
    os.makedirs(folder, exist_ok=True)
    with open(os.path.join(MUSIC_DIR, "tone two.mp3"), "rb") as src, \
            open(os.path.join(folder, "曲.mp3"), "wb") as dst:
        dst.write(src.read())
    probe = Probe()
    try:
        path = h.windows_path(os.path.join(folder, "曲.mp3"))
        probe.send(b"file " + path.encode("cp932"))
        capture.mark()
        probe.send("mp3start")
        h.check_equal([(c[3], c[1]) for c in probe.log()],
                      [(f'open "{path}" type MPEGVideo Alias MP3Play', 0), ("play MP3Play", 0)],
                      "Mp3Start of a Japanese path")
        capture.wait_for_sound(timeout=3)
        heard = capture.listen(0.3)
        print(f"  {path}: {levels(heard)}")
        h.check(loud(heard), f"the file should play: {levels(heard)}")
        capture.mark()
        probe.send("mp3stop")
        capture.wait_for_silence(timeout=2)
    finally:
        probe.stop()


def test_wav_loops_until_wavstop():
    probe = Probe()
    try:
        path = h.windows_path(os.path.join(MUSIC_DIR, "loop one.wav"))
        h.check(int(probe.value("devices")) > 0, "Wine should give a wave output device")
        probe.send("file " + path)
        probe.log()
        capture.mark()
        api, _, _ = probe.send("wavstart")
        h.check_equal(probe.log(), [("sound", 1, 9, path, "")], "PlaySoundA call of WavStart")
        h.check_equal(api, 1, "ApiResult after WavStart")
        capture.wait_for_sound(timeout=3)
        played = capture.listen(2.5, window=0.25)  # the file lasts 1 s
        print(f"  WAV (1 s file), 2.5 s in 0.25 s windows: {levels(played)}")
        h.check(min(played) > 0.1, f"the WAV should sound all the time, looping: {levels(played)}")

        capture.mark()
        api, _, _ = probe.send("wavstop")
        h.check_equal(probe.log(), [("sound", 1, 0, "(null)", "")], "PlaySoundA call of WavStop")
        silent_after = capture.wait_for_silence(timeout=2)
        after = capture.listen(1.0)
        print(f"  WavStop: silent after {silent_after:.2f} s, then {levels(after)}")
        h.check(max(after) < sound.SILENCE, f"silence after WavStop: {levels(after)}")
    finally:
        probe.stop()


def test_without_cd_drive_the_first_poll_fails_and_nothing_plays():
    probe = Probe()
    try:
        capture.mark()
        probe.send("cdopen")
        _, active, _ = probe.send("cdpoll")
        h.check(not active, "CdPollActive after the first poll")
        probe.send("cdstop")
        calls = probe.log()
        commands = [c[3] for c in calls]
        h.check_equal(commands, ["open cdaudio", "set cdaudio time format tmsf",
                                 "status cdaudio current track", "stop cdaudio", "close cdaudio"],
                      "commands of CdOpen, a failed CdPoll and CdStop")
        h.check(calls[0][1] != 0, f'"open cdaudio" should fail without a drive: {calls[0]}')
        h.check(calls[2][1] != 0 and calls[2][2] == 512, f"the current-track query: {calls[2]}")
        h.check(not any(c.startswith("play") for c in commands), "no play command")
        quiet = capture.listen(0.5)
        print(f"  no drive: open result {calls[0][1]}, query result {calls[2][1]}; level {levels(quiet)}")
        h.check(max(quiet) < sound.SILENCE, f"nothing heard: {levels(quiet)}")
    finally:
        probe.stop()


if __name__ == "__main__":
    make_media()
    server = sound.SoundServer("music_sound").start()
    try:
        capture = server.capture()
        try:
            h.run_tests(globals())
        finally:
            capture.stop()
    finally:
        server.stop()
