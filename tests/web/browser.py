"""Test support for the site: a static server on 127.0.0.1 and headless Chromium on the DevTools
protocol, both on free ports of their own, both started here and stopped by their process ids.
The checks, waits and the runner are the shared test support's (tests/support/testkit.py), offered
here under the same names so that a web test imports only this module."""

import base64
import contextlib
import hashlib
import json
import os
import shutil
import socket
import struct
import subprocess
import sys
import tempfile
import urllib.request

from PIL import Image

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), os.pardir, "support"))
from testkit import TestFailure, check, run_tests, stop_pid, wait_until  # noqa: E402,F401

SITE = os.environ.get("VELMORA_WEB_SITE", "")
VELMORA_STILL = os.environ.get("VELMORA_STILL", "")
WEB_LAYER_STILL = os.environ.get("WEB_LAYER_STILL", "")
WORK = os.environ.get("VELMORA_WEB_WORK", tempfile.gettempdir())
ROOT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
SERVER = os.path.join(ROOT, "site", "serve.py")
PUBLIC_URL = os.environ.get("VELMORA_HOME_PAGE_URL", "https://www.velmora.example/")


def free_port():
    with socket.socket() as s:
        s.bind(("127.0.0.1", 0))
        return s.getsockname()[1]


@contextlib.contextmanager
def static_server(folder, port=None):
    """Serves `folder` at http://127.0.0.1:<port>/ with the site's own server (scripts/web.sh's)
    until the block ends; yields the base address. A port given again gives the same origin,
    which keeps its service worker and caches in the browser."""
    port = port or free_port()
    proc = subprocess.Popen(["/usr/bin/python3", SERVER, "--port", str(port), "--quiet",
                             "--directory", folder],
                            stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    base = f"http://127.0.0.1:{port}/"
    try:
        def answers():
            check(proc.poll() is None, "the static server ended")
            try:
                with urllib.request.urlopen(base, timeout=1):
                    return True
            except OSError:
                return False
        wait_until(answers, 15, f"the static server on port {port}")
        yield base
    finally:
        stop_pid(proc, grace=5)


def fetch(url, with_type=False):
    with urllib.request.urlopen(url, timeout=10) as answer:
        if with_type:
            return answer.status, answer.headers.get("Content-Type", ""), answer.read()
        return answer.status, answer.read()


def sha256(data):
    return hashlib.sha256(data).hexdigest()


def chromium_path():
    path = os.environ.get("VELMORA_CHROMIUM") or shutil.which("chromium")
    check(path, "no chromium on PATH (Debian package chromium)")
    return path


class WebSocket:
    """Just enough of a WebSocket client for the DevTools protocol: text frames, one connection."""

    def __init__(self, url):
        host_port, path = url[len("ws://"):].split("/", 1)
        host, port = host_port.split(":")
        self.sock = socket.create_connection((host, int(port)), timeout=60)
        key = base64.b64encode(os.urandom(16)).decode()
        self.sock.sendall((f"GET /{path} HTTP/1.1\r\nHost: {host_port}\r\nUpgrade: websocket\r\n"
                           f"Connection: Upgrade\r\nSec-WebSocket-Key: {key}\r\n"
                           "Sec-WebSocket-Version: 13\r\n\r\n").encode())
        answer = b""
        while b"\r\n\r\n" not in answer:
            chunk = self.sock.recv(4096)
            check(chunk, "the DevTools connection closed during its handshake")
            answer += chunk
        check(answer.startswith(b"HTTP/1.1 101"), f"DevTools handshake: {answer[:80]!r}")
        self.buffer = answer.split(b"\r\n\r\n", 1)[1]

    def send(self, text):
        data = text.encode()
        header = bytearray([0x81])
        if len(data) < 126:
            header.append(0x80 | len(data))
        elif len(data) < 65536:
            header += bytes([0x80 | 126]) + struct.pack(">H", len(data))
        else:
            header += bytes([0x80 | 127]) + struct.pack(">Q", len(data))
        mask = os.urandom(4)
        self.sock.sendall(bytes(header) + mask + bytes(b ^ mask[i % 4] for i, b in enumerate(data)))

    def _read(self, n):
        while len(self.buffer) < n:
            chunk = self.sock.recv(1 << 20)
            check(chunk, "the DevTools connection closed")
            self.buffer += chunk
        data, self.buffer = self.buffer[:n], self.buffer[n:]
        return data

    def receive(self):
        message = b""
        while True:
            first, second = self._read(2)
            length = second & 0x7f
            if length == 126:
                length = struct.unpack(">H", self._read(2))[0]
            elif length == 127:
                length = struct.unpack(">Q", self._read(8))[0]
            payload = self._read(length)
            message += payload
            if first & 0x80:
                return message.decode()

    def close(self):
        self.sock.close()


# Where the scene runs in the tests' browser: "worker" (as this Chromium offers, the default) or
# "page", the page's thread, as in a browser that offers no OffscreenCanvas to a worker.
SCENE_THREAD = os.environ.get("VELMORA_SCENE_THREAD", "worker")
NO_WORKER_CANVAS = "delete HTMLCanvasElement.prototype.transferControlToOffscreen;"

# Keeps the scene's WebGL2 context where the tests can reach it (self.velmoraContext), in the page
# and in a worker alike; run before the page's and the worker's own scripts.
KEEP_CONTEXT = """(() => {
  for (const kind of [self.HTMLCanvasElement, self.OffscreenCanvas]) {
    if (!kind) continue;
    const getContext = kind.prototype.getContext;
    kind.prototype.getContext = function (type, attributes) {
      const context = getContext.call(this, type, attributes);
      if (type === 'webgl2' && context) self.velmoraContext = context;
      return context;
    };
  }
})();"""


# Chromium's --disable-3d-apis leaves WebGL2 to an OffscreenCanvas in a worker; a browser without
# WebGL2 has it nowhere, so a browser started with that flag gets this script too.
NO_WEBGL2_IN_WORKERS = """if (self.OffscreenCanvas) {
  const getContext = OffscreenCanvas.prototype.getContext;
  OffscreenCanvas.prototype.getContext = function (type, attributes) {
    return type === 'webgl2' ? null : getContext.call(this, type, attributes);
  };
}"""


class Page:
    """One page of the browser on the DevTools protocol. Console errors and uncaught exceptions of
    the page (and of its workers) are collected in `errors`. The scene may run in a worker: the
    scripts given to `add_scene_script` run before the page's own and before each worker's, and
    `scene_evaluate` evaluates where the scene runs."""

    def __init__(self, ws_url):
        self.ws = WebSocket(ws_url)
        self.next_id = 0
        self.errors = []
        self.requests = []
        self.scene_scripts = []
        self.worker_session = None
        self.trace = []  # the events of Tracing, while it runs
        self.trace_complete = False
        for domain in ("Runtime", "Page", "Log", "Network"):
            self.call(f"{domain}.enable")
        self.call("Emulation.setFocusEmulationEnabled", enabled=True)  # keys reach the page
        self.call("Target.setAutoAttach", autoAttach=True, waitForDebuggerOnStart=True,
                  flatten=True)
        if SCENE_THREAD == "page":
            self.call("Page.addScriptToEvaluateOnNewDocument", source=NO_WORKER_CANVAS)
        self.add_scene_script(KEEP_CONTEXT)

    def add_scene_script(self, source):
        self.scene_scripts.append(source)
        self.call("Page.addScriptToEvaluateOnNewDocument", source=source)

    def _send(self, method, session=None, **params):
        self.next_id += 1
        message = {"id": self.next_id, "method": method, "params": params}
        if session:
            message["sessionId"] = session
        self.ws.send(json.dumps(message))
        return self.next_id

    def _worker_attached(self, params):
        session = params["sessionId"]
        if params.get("targetInfo", {}).get("type") != "worker":
            if params.get("waitingForDebugger"):
                self._send("Runtime.runIfWaitingForDebugger", session)
            return
        self.worker_session = session
        self._send("Runtime.enable", session)
        for source in self.scene_scripts:
            self._send("Runtime.evaluate", session, expression=source)
        self._send("Runtime.runIfWaitingForDebugger", session)

    def _event(self, message):
        method, params = message.get("method"), message.get("params", {})
        if method == "Tracing.dataCollected":
            self.trace.extend(params.get("value", []))
        elif method == "Tracing.tracingComplete":
            self.trace_complete = True
        elif method == "Target.attachedToTarget":
            self._worker_attached(params)
        elif method == "Target.detachedFromTarget":
            if params.get("sessionId") == self.worker_session:
                self.worker_session = None
        elif method == "Runtime.consoleAPICalled" and params.get("type") in ("error", "assert"):
            self.errors.append("console: " + " ".join(
                str(a.get("value", a.get("description", ""))) for a in params.get("args", [])))
        elif method == "Runtime.exceptionThrown":
            details = params.get("exceptionDetails", {})
            self.errors.append("exception: " + details.get("exception", {}).get(
                "description", details.get("text", "")))
        elif method == "Log.entryAdded" and params.get("entry", {}).get("level") == "error":
            self.errors.append("log: " + params["entry"].get("text", ""))
        elif method == "Network.requestWillBeSent":
            self.requests.append(params.get("request", {}).get("url", ""))

    def call(self, method, session=None, **params):
        waiting = self._send(method, session, **params)
        while True:
            message = json.loads(self.ws.receive())
            if message.get("id") == waiting:
                if "error" in message:
                    raise TestFailure(f"{method}: {message['error']}")
                return message.get("result", {})
            self._event(message)

    def evaluate(self, expression, await_promise=False, session=None):
        result = self.call("Runtime.evaluate", session, expression=expression, returnByValue=True,
                           awaitPromise=await_promise, userGesture=True)
        if "exceptionDetails" in result:
            raise TestFailure(f"script failed: {result['exceptionDetails']}")
        return result.get("result", {}).get("value")

    def scene_evaluate(self, expression):
        """`expression` evaluated where the scene runs: in its worker, else in the page."""
        return self.evaluate(expression, session=self.worker_session)

    def open(self, url, width, height):
        self.call("Emulation.setDeviceMetricsOverride", width=width, height=height,
                  deviceScaleFactor=1, mobile=False)
        self.call("Page.navigate", url=url)
        self.wait_for("document.readyState === 'complete'", 30, f"load {url}")

    def wait_for(self, expression, seconds, what):
        def attempt():
            try:
                return self.evaluate(expression)
            except TestFailure:  # between two documents (a redirect): not yet
                return False
        return wait_until(attempt, seconds, what)

    def key(self, key, code, key_code, text=""):
        """A key pressed and let go, as a person's (a user gesture); `text` for keys that type."""
        self.call("Input.dispatchKeyEvent", type="keyDown", key=key, code=code,
                  windowsVirtualKeyCode=key_code, text=text)
        self.call("Input.dispatchKeyEvent", type="keyUp", key=key, code=code,
                  windowsVirtualKeyCode=key_code)

    def screenshot(self, path):
        data = self.call("Page.captureScreenshot", format="png")["data"]
        with open(path, "wb") as f:
            f.write(base64.b64decode(data))

    def canvas_picture(self):
        """The scene's drawing buffer as an RGB picture, top row first."""
        value = self.scene_evaluate("""(() => {
          const gl = self.velmoraContext;
          const width = gl.drawingBufferWidth, height = gl.drawingBufferHeight;
          const p = new Uint8Array(width * height * 4);
          gl.readPixels(0, 0, width, height, gl.RGBA, gl.UNSIGNED_BYTE, p);
          let s = '';
          for (let i = 0; i < p.length; i += 0x8000)
            s += String.fromCharCode.apply(null, p.subarray(i, i + 0x8000));
          return [width, height, btoa(s)];
        })()""")
        width, height, data = value
        picture = Image.frombytes("RGBA", (width, height), base64.b64decode(data))
        return picture.transpose(Image.Transpose.FLIP_TOP_BOTTOM).convert("RGB")


@contextlib.contextmanager
def chromium(extra_flags=(), environment=None):
    """Headless Chromium with WebGL2 on SwiftShader; yields a Page on about:blank. `environment`
    adds to the browser's environment (FONTCONFIG_FILE, for example)."""
    profile = tempfile.mkdtemp(prefix="velmora-chromium-", dir=WORK)
    flags = ["--headless=new", "--use-angle=swiftshader", "--enable-unsafe-swiftshader",
             "--remote-debugging-port=0", f"--user-data-dir={profile}", "--no-first-run",
             "--no-default-browser-check", "--disable-background-networking",
             "--disable-component-update", "--disable-sync", "--disable-quic",
             "--disable-dev-shm-usage", "--mute-audio", "--hide-scrollbars",
             "--window-size=1024,768", "--force-device-scale-factor=1",
             *extra_flags]
    if hasattr(os, "geteuid") and os.geteuid() == 0:
        flags.append("--no-sandbox")  # Chromium will not start as root without it
    log = open(os.path.join(profile, "chromium.log"), "wb")
    proc = subprocess.Popen([chromium_path(), *flags, "about:blank"], stdout=log,
                            stderr=subprocess.STDOUT, env={**os.environ, **(environment or {})})
    page = None
    try:
        port_file = os.path.join(profile, "DevToolsActivePort")
        wait_until(lambda: os.path.exists(port_file) and open(port_file).read().count("\n") >= 1,
                   30, "Chromium's DevTools port")
        port = int(open(port_file).read().split("\n")[0])
        _, listing = fetch(f"http://127.0.0.1:{port}/json/list")
        target = next(t for t in json.loads(listing) if t.get("type") == "page")
        page = Page(target["webSocketDebuggerUrl"])
        page.browser_pid = proc.pid  # for a benchmark that reads its processes
        if "--disable-3d-apis" in flags:
            page.add_scene_script(NO_WEBGL2_IN_WORKERS)
        yield page
    finally:
        if page:
            page.ws.close()
        stop_pid(proc, grace=5)
        log.close()
        shutil.rmtree(profile, ignore_errors=True)
