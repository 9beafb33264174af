"""A music file setting that names something a read would wait on for ever: a named pipe whose
server takes the connection and never sends a byte. Velmora.scr only opens and closes the path,
so the settings dialog and the run mode still start at once (and the user can mend the setting)."""

import harness as h

DIALOG_MARK = "\u25a0Velmora\u25a0"
PIPE = "velmora_silent_pipe"


def setup():
    server = h.start("silent_pipe.exe", [PIPE])
    h.wait_until(lambda: "ready" in server.stdout(), timeout=15, what="the pipe server")


def settings_naming_the_pipe():
    h.write_settings("[Settings]\r\nBGM区分= 2\r\nBGMﾘﾋﾟｰﾄ= 0\r\nBGMﾌｧｲﾙ=\\\\.\\pipe\\" + PIPE + "\r\n")


def test_settings_dialog_opens():
    setup()
    settings_naming_the_pipe()
    prog = h.start("Velmora.scr", ["/c"])
    dialog = h.wait_window(title=DIALOG_MARK, timeout=5, visible=True)
    h.driver("close", dialog["hwnd"])
    h.check_equal(prog.wait(10), 0, "host exit code")


def test_run_mode_starts_the_renderer():
    setup()
    settings_naming_the_pipe()
    prog = h.start("Velmora.scr", ["/s"])
    vc = h.wait_window(title="Orvane_VC", timeout=10)
    h.check(prog.running(), "the host ended while the renderer runs")
    h.driver("key", vc["hwnd"], "ESCAPE")
    h.check_equal(prog.wait(5), 0, "host exit code")


if __name__ == "__main__":
    h.run_tests(globals())
