"""Real sound for end-to-end tests: a private PulseAudio server with one null sink that the Wine
programs play into, and a real-time capture of the sink's monitor whose loudness a test measures.

    import harness as h
    import sound

    with sound.SoundServer() as server, server.capture() as cap:
        prog = h.start("Velmora.scr", ["/s"], extra_env=server.env())
        cap.wait_for_sound()                 # fails the test if nothing is heard in time
        ...
        cap.wait_for_silence()               # fails the test if it does not go quiet
        levels = cap.listen(1.0)             # RMS of each 0.1 s window of the next second

Levels are RMS over a window as a fraction of full scale (0 silence, 0.707 a full-scale sine). A
null sink with nothing playing gives exact zeros, so any level above SILENCE is a program's sound.
"""

import array
import math
import os
import shutil
import subprocess
import tempfile
import time

import harness as h

RATE = 44100           # capture rate, frames per second, one 16-bit channel
SINK = "velmora_capture"
SILENCE = 0.001        # RMS below this is silence (an idle null sink gives exactly 0)
SOUND = 0.01           # RMS above this is sound (a test tone at half scale gives about 0.35)


def module_argument(value):
    """A value of a PulseAudio module argument, quoted so that blanks cannot split it."""
    return '"' + value.replace("\\", "\\\\").replace('"', '\\"') + '"'


class SoundServer:
    """A PulseAudio server of this test alone: a null sink and a Unix socket with anonymous access.
    Its files (script, log, state, captures) lie in a folder of the run's state directory; the
    socket and the runtime folder lie in a short private folder of the run's temporary folder, as
    a socket's path has room for only 107 bytes wherever the checkout lies. Runs as root too
    (PulseAudio only warns)."""

    def __init__(self, name="sound"):
        self.folder = os.path.join(h.STATE_DIR, name)
        self.private = None  # made by start, removed by stop
        self.run_id = None
        self.popen = None

    @property
    def socket(self):
        return os.path.join(self.private, "native")

    def env(self):
        """What a client process (a Wine program, parec) needs to play into this server."""
        return {"PULSE_SERVER": "unix:" + self.socket,
                "PULSE_RUNTIME_PATH": os.path.join(self.private, "runtime")}

    def _client_env(self):
        env = dict(os.environ)
        env.update(self.env())
        env["HOME"] = self.folder
        env["VELMORA_E2E_RUN"] = self.run_id  # env_down.py stops what a test could not
        return env

    def start(self, timeout=10):
        """Starts the server and waits until it answers; on failure it is stopped and the test
        fails with the end of the server's log."""
        os.makedirs(os.path.join(self.folder, "state"), exist_ok=True)
        state = h.load_state()
        self.run_id = state["run_id"]
        self.private = tempfile.mkdtemp(prefix="snd-", dir=state["private_dir"])
        os.makedirs(os.path.join(self.private, "runtime"))
        config = os.path.join(self.folder, "server.pa")
        with open(config, "w") as f:
            f.write(f"load-module module-null-sink sink_name={SINK} rate={RATE} channels=2\n"
                    f"load-module module-native-protocol-unix auth-anonymous=1 "
                    f"socket={module_argument(self.socket)}\n"
                    f"set-default-sink {SINK}\n")
        env = self._client_env()
        env["PULSE_STATE_PATH"] = os.path.join(self.folder, "state")
        log = open(self.log_path(), "wb")
        # -n: no default script; -F: ours. No idle exit, no pid file, no D-Bus lookups that matter.
        self.popen = subprocess.Popen(
            ["pulseaudio", "-n", "-F", config, "--daemonize=no", "--exit-idle-time=-1",
             "--use-pid-file=no", "--disallow-exit", "--log-target=stderr"],
            stdin=subprocess.DEVNULL, stdout=log, stderr=log, env=env)
        log.close()
        try:
            h.record_pid(self.popen.pid, "pulseaudio")
            h.wait_until(self._answers, timeout, interval=0.1, what="the PulseAudio server")
        except h.TestFailure as failure:
            self.stop()
            raise h.TestFailure(f"{failure}; the end of {self.log_path()}:\n{self.log_tail()}")
        except BaseException:
            self.stop()
            raise
        return self

    def log_path(self):
        return os.path.join(self.folder, "server.log")

    def log_tail(self, lines=12):
        """The server's last log lines, where it states why it failed."""
        try:
            with open(self.log_path(), "rb") as f:
                text = f.read().decode("utf-8", "replace")
        except FileNotFoundError:
            return "(no log)"
        return "\n".join(text.splitlines()[-lines:])

    def _answers(self):
        h.check(self.popen.poll() is None, f"pulseaudio ended with {self.popen.returncode}")
        r = subprocess.run(["pactl", "info"], stdin=subprocess.DEVNULL, capture_output=True,
                           env=self._client_env(), timeout=5)
        return r.returncode == 0 and SINK.encode() in r.stdout

    def stop(self):
        if self.popen is not None:
            h.stop_pid(self.popen)
            self.popen = None
        if self.private is not None:
            shutil.rmtree(self.private, ignore_errors=True)
            self.private = None

    def capture(self, name="capture.raw"):
        """Starts recording the sink's monitor in real time; returns the running Capture."""
        return Capture(self, os.path.join(self.folder, name)).start()

    def __enter__(self):
        return self.start()

    def __exit__(self, *_):
        self.stop()


class Capture:
    """What the sink plays, as 16-bit mono samples at RATE, written to a file as it happens.
    Positions are frame counts from the start of the capture; position() is "now"."""

    def __init__(self, server, path):
        self.server = server
        self.path = path
        self.popen = None
        self._cursor = 0

    def start(self, timeout=10):
        out = open(self.path, "wb")
        self.popen = subprocess.Popen(
            ["parec", f"--device={SINK}.monitor", "--raw", "--format=s16le", f"--rate={RATE}",
             "--channels=1", "--latency-msec=20"],
            stdin=subprocess.DEVNULL, stdout=out, stderr=subprocess.DEVNULL,
            env=self.server._client_env())
        out.close()
        h.record_pid(self.popen.pid, "parec")
        # An idle null sink can deliver nothing for a while: wait until the samples flow.
        h.wait_until(lambda: self.position() > RATE // 10, timeout, what="captured samples")
        self._cursor = self.position()
        return self

    def stop(self):
        if self.popen is not None:
            h.stop_pid(self.popen)
            self.popen = None

    def __enter__(self):
        return self

    def __exit__(self, *_):
        self.stop()

    def position(self):
        """Frames captured so far."""
        try:
            return os.path.getsize(self.path) // 2
        except FileNotFoundError:
            return 0

    def samples(self, start, end=None):
        """The samples from frame start to frame end (default: all captured so far)."""
        end = self.position() if end is None else end
        with open(self.path, "rb") as f:
            f.seek(start * 2)
            data = f.read(max(0, end - start) * 2)
        values = array.array("h")
        values.frombytes(data[:len(data) // 2 * 2])
        return values

    def rms(self, start, end=None):
        """RMS of the samples between the two positions, as a fraction of full scale."""
        values = self.samples(start, end)
        if not values:
            return 0.0
        return math.sqrt(sum(v * v for v in values) / len(values)) / 32768.0

    def window_rms(self, start, end=None, window=0.1):
        """RMS of each whole window of `window` seconds between the two positions."""
        end = self.position() if end is None else end
        size = max(1, int(RATE * window))
        return [self.rms(at, at + size) for at in range(start, end - size + 1, size)]

    def listen(self, seconds, window=0.1):
        """Waits `seconds` and returns the window RMS values of what was played meanwhile.
        The waits below go on from the end of what was listened to."""
        start = self.position()
        target = start + int(RATE * seconds)
        h.wait_until(lambda: self.position() >= target, seconds + 5, interval=0.02,
                     what=f"{seconds} s of captured sound")
        self._cursor = max(self._cursor, target)
        return self.window_rms(start, target, window)

    def mark(self):
        """Makes the waits below look only at what is played from now on; returns the position."""
        self._cursor = self.position()
        return self._cursor

    def _wait_windows(self, condition, timeout, window, what):
        """Reads windows from the cursor on as they arrive until condition(rms) holds for one;
        returns the seconds from the call to the end of that window's audio."""
        size = max(1, int(RATE * window))
        began = self._cursor
        deadline = time.time() + timeout
        while True:
            while self.position() >= self._cursor + size:
                level = self.rms(self._cursor, self._cursor + size)
                self._cursor += size
                if condition(level):
                    return (self._cursor - began) / RATE
            if time.time() >= deadline:
                raise h.TestFailure(f"no {what} within {timeout} s (last window RMS "
                                    f"{self.rms(max(began, self._cursor - size), self._cursor):.4f})")
            time.sleep(0.02)

    def wait_for_sound(self, timeout=5, threshold=SOUND, window=0.05):
        """Waits until a window louder than threshold arrives (after the last mark or wait);
        returns how many seconds of audio passed until then. Fails the test on timeout."""
        return self._wait_windows(lambda level: level > threshold, timeout, window, "sound")

    def wait_for_silence(self, timeout=5, threshold=SILENCE, hold=0.3, window=0.05):
        """Waits until `hold` seconds in a row stay below threshold; returns the seconds of audio
        until the quiet began. Fails the test on timeout."""
        need = max(1, round(hold / window))
        quiet = [0]
        began = self._cursor

        def quiet_enough(level):
            quiet[0] = quiet[0] + 1 if level < threshold else 0
            return quiet[0] >= need

        self._wait_windows(quiet_enough, timeout, window, f"{hold} s of silence")
        return max(0.0, (self._cursor - began) / RATE - need * window)
