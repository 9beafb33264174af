"""The platform's profile reader as a peer of ours.

settings_probe.exe reads each file below with GetPrivateProfileStringA (256-byte buffer) and
GetPrivateProfileIntA under Wine, and with our reader compiled into the same program, in the code
page of the test's locale. Both must give the answer listed; the listed answers are what the
platform gives (a dict holds one per code page where they differ).
"""

import os
import re
import shutil

import harness as h
from harness import TestFailure, check, check_equal

# On the prefix's drive C: its Windows paths (C:\...) are ASCII wherever the checkout lies, and
# each code page can spell them.
WORK = os.path.join(h.DRIVE_C, "profile_peer_files")
INT_DEFAULT = -7777  # the probe's default for GetPrivateProfileIntA

S = b"Settings"
BGM_KIND = b"BGM\x8b\xe6\x95\xaa"   # "BGM区分" in code page 932
BGM_FILE = b"BGM\xcc\xa7\xb2\xd9"   # "BGMﾌｧｲﾙ"
HIRAGANA_A = b"\x82\xa0"            # one double-byte character

# (file name, contents, [(section, key, platform's text or None for no value, its integer)])
# The integer is given where the text does not say it plainly; None means "as the text reads".
READ_CASES = [
    ("lf", b"[Settings]\nWidth= 1024\nHeight=768\n",
     [(S, b"Width", b"1024", 1024), (S, b"Height", b"768", 768)]),
    ("cr_only", b"[Settings]\rWidth=9\rHeight=8\r", [(S, b"Width", b"9", 9), (S, b"Height", b"8", 8)]),
    ("blanks_tabs", b"[Settings]\r\n \tWidth \t=\t 800 \t\r\n", [(S, b"Width", b"800", 800)]),
    ("letter_case", b"[sETTINGS]\r\nwIDTH=5\r\n",
     [(S, b"Width", b"5", 5), (b"SETTINGS", b"WIDTH", b"5", 5), (b" Settings\t", b" Width ", b"5", 5)]),
    ("comments", b"; top\r\n[Settings]\r\n;Width=5\r\nWidth=6\r\n# x=1\r\n",
     [(S, b"Width", b"6", 6), (S, b";Width", b"5", 5), (S, b"# x", b"1", 1)]),
    ("duplicate_keys", b"[Settings]\r\nWidth=1\r\nWidth=2\r\n", [(S, b"Width", b"1", 1)]),
    ("duplicate_sections",
     b"[Settings]\r\nWidth=1\r\n[Other]\r\nA=1\r\n[Settings]\r\nWidth=2\r\nHeight=3\r\n",
     [(S, b"Width", b"1", 1), (S, b"Height", None, None), (b"Other", b"A", b"1", 1)]),
    ("no_final_line_end", b"[Settings]\r\nWidth=77", [(S, b"Width", b"77", 77)]),
    ("utf8_bom", b"\xef\xbb\xbf[Settings]\r\nWidth=9\r\n", [(S, b"Width", b"9", 9)]),
    ("header_forms", b"  [ Settings ] tail\r\nWidth=9\r\n[Sett]ings]\r\nA=1\r\n[Open\r\nB=2\r\n",
     [(S, b"Width", b"9", 9), (b"Sett]ings", b"A", b"1", 1), (b"Sett]ings", b"[Open", None, None),
      (b"Sett]ings", b"B", b"2", 2)]),
    ("bare_and_empty", b"[Settings]\r\nWidth\r\nWidth=5\r\nHeight=\r\nDepth= \r\nA = = 5\r\n",
     [(S, b"Width", None, None), (S, b"Height", b"", INT_DEFAULT), (S, b"Depth", b"", INT_DEFAULT),
      (S, b"A", b"= 5", 0)]),
    ("before_first_header", b"Width=3\r\n[Settings]\r\nHeight=4\r\n",
     [(S, b"Width", None, None), (b"", b"Width", b"3", 3)]),
    ("quotes", b"[Settings]\r\nA=\"x y\"\r\nB='q'\r\nC=\"\r\nD=\"abc\r\nE=\"\"\r\nF=\"7\"\r\n",
     [(S, b"A", b"x y", 0), (S, b"B", b"q", 0), (S, b"C", b"\"", 0), (S, b"D", b"\"abc", 0),
      (S, b"E", b"", INT_DEFAULT), (S, b"F", b"7", 7)]),
    ("numbers",
     b"[Settings]\r\nA=0x10\r\nB=-5\r\nC=12abc\r\nD=abc\r\nE=99999999999\r\nF=+7\r\nG=1.9\r\n"
     b"H=0b101\r\nI=0o17\r\nJ=- 5\r\nK=4294967295\r\nL=010\r\nM=0X10\r\nN=" + b"0" * 34 + b"1\r\n",
     [(S, b"A", b"0x10", 16), (S, b"B", b"-5", -5), (S, b"C", b"12abc", 12), (S, b"D", b"abc", 0),
      (S, b"E", b"99999999999", 1215752191), (S, b"F", b"+7", 7), (S, b"G", b"1.9", 1),
      (S, b"H", b"0b101", 5), (S, b"I", b"0o17", 15), (S, b"J", b"- 5", 0),
      (S, b"K", b"4294967295", -1), (S, b"L", b"010", 10), (S, b"M", b"0X10", 0),
      (S, b"N", b"0" * 34 + b"1", 0)]),
    ("nul_bytes", b"[Settings]\r\nWi\x00dth=5\r\nA=1\x002\r\nB=3 \x00x\r\n",
     [(S, b"Wi", b"5", 5), (S, b"A", b"1", 1), (S, b"B", b"3 ", 3)]),
    ("wide_blanks", b"[Settings]\r\nA=\xa05\xa0\r\nB=\x81\x405\x81\x40\r\n",
     [(S, b"A", b"\xa05\xa0", 0), (S, b"B", b"\x81\x405\x81\x40", 0)]),
    ("control_blanks", b"[Settings]\r\nA=\x1a5\x1a\r\nB=\x0b6\x0c\r\n", [(S, b"A", b"5", 5), (S, b"B", b"6", 6)]),
    ("long_values",
     b"[Settings]\r\nA=" + b"a" * 300 + b"\r\nB=\"" + b"b" * 254 + b"\"\r\nC=\"" + b"c" * 255 +
     b"\"\r\nD=\"" + b"d" * 256 + b"\"\r\nE=" + HIRAGANA_A * 200 + b"\r\nF=" + b"f" * 254 +
     HIRAGANA_A + b"\r\n",
     [(S, b"A", b"a" * 255, 0), (S, b"B", b"b" * 254, 0), (S, b"C", b"c" * 254, 0),
      (S, b"D", b"d" * 255, 0),
      (S, b"E", {932: HIRAGANA_A * 127, 1252: (HIRAGANA_A * 128)[:255]}, 0),
      (S, b"F", {932: b"f" * 254, 1252: b"f" * 254 + b"\x82"}, 0)]),
    ("long_line", b"[Settings]\r\nX=" + b"x" * 100000 + b"\r\nWidth=5\r\n", [(S, b"Width", b"5", 5)]),
    ("binary", bytes(range(256)) * 4 + b"\r\n[Settings]\r\nWidth=5\r\n" + bytes(range(255, -1, -1)),
     [(S, b"Width", b"5", 5)]),
    ("japanese_keys",
     b"[Settings]\r\n" + BGM_KIND + b"= 2\r\n" + BGM_FILE + b"=C:\\\x95\\.mp3\r\n\x83A=1\r\n",
     [(S, BGM_KIND, b"2", 2), (S, BGM_FILE, b"C:\\\x95\\.mp3", 0),
      (S, b"\x83a", {932: None, 1252: b"1"}, None), (S, b"\x83A", b"1", 1)]),
    ("letter_case_beyond_ascii", b"[Settings]\r\n\xe9=1\r\n\x82\x60=2\r\n",
     [(S, b"\xc9", None, None), (S, b"\x82\x81", None, None)]),
    ("bracket_second_byte", b"[Settings]\r\nA=1\r\n[\x83]\r\nB=2\r\n",
     [(S, b"B", {932: b"2", 1252: None}, None), (b"\x83", b"B", {932: None, 1252: b"2"}, None)]),
]

# Files a person saved as "Unicode" or UTF-8 with a byte-order mark: read as Unicode, the answers
# converted to the code page (区分 has no spelling in 1252).
UNICODE_TEXT = "[Settings]\r\nWidth=5\r\nJ=区分\r\n区分=7\r\n"
UNICODE_READS = [(S, b"Width", b"5", 5), (S, b"J", {932: b"\x8b\xe6\x95\xaa", 1252: b"??"}, 0),
                 (S, BGM_KIND[3:], {932: b"7", 1252: None}, None)]
UNICODE_FILES = [("utf16le_bom", b"\xff\xfe" + UNICODE_TEXT.encode("utf-16-le")),
                 ("utf16be_bom", b"\xfe\xff" + UNICODE_TEXT.encode("utf-16-be")),
                 ("utf8_bom_japanese", b"\xef\xbb\xbf" + UNICODE_TEXT.encode("utf-8"))]
READ_CASES += [(name, data, UNICODE_READS) for name, data in UNICODE_FILES]


def hexed(data):
    return data.hex() if data else "-"


def unhexed(field):
    return b"" if field == "-" else bytes.fromhex(field)


def put(name, data):
    path = os.path.join(WORK, name + ".ini")
    with open(path, "wb") as f:
        f.write(data)
    return path


def wpath(path):
    return h.windows_path(path).encode("ascii")


_runs = [0]


def probe(commands):
    """Runs the probe over the commands (lists of byte fields); returns its answer lines, split."""
    _runs[0] += 1
    path = os.path.join(WORK, f"commands-{_runs[0]}.txt")
    with open(path, "w") as f:
        for verb, *fields in commands:
            f.write(" ".join([verb] + [hexed(x) for x in fields]) + "\n")
    prog = h.start("settings_probe.exe", [h.windows_path(path)])
    check_equal(prog.wait(30), 0, "probe exit code")
    lines = [line.split() for line in prog.stdout().splitlines()]
    check_equal(len(lines), len(commands), f"probe answers ({prog.stderr()[-300:]})")
    return lines


def code_page():
    return int(probe([("acp",)])[0][1])


def pick(expected, cp):
    return expected[cp] if isinstance(expected, dict) else expected


def setup():
    os.makedirs(WORK, exist_ok=True)


def test_locale_code_page():
    want = 932 if h.LOCALE.startswith("ja") else 1252
    check_equal(code_page(), want, "system code page")


def compare_reads(queries, cp):
    """queries: (label, path, section, key, expected text or None, expected int or None)."""
    answers = probe([("read", wpath(p), s, k) for _, p, s, k, _, _ in queries])
    problems = []
    for (label, _, section, key, text, number), answer in zip(queries, answers):
        plat_text, plat_int = unhexed(answer[1]), int(answer[2])
        our_text, our_int = unhexed(answer[3]), int(answer[4])
        text = pick(text, cp)
        want_text = b"" if text is None else text
        want_int = INT_DEFAULT if text is None else (number if number is not None else int(text))
        where = f"{label} [{section!r}] {key!r}"
        if (plat_text, plat_int) != (want_text, want_int):
            problems.append(f"{where}: platform gave {plat_text[:60]!r} ({len(plat_text)} bytes), "
                            f"{plat_int}; listed {want_text[:60]!r} ({len(want_text)} bytes), {want_int}")
        if (our_text, our_int) != (plat_text, plat_int):
            problems.append(f"{where}: ours gave {our_text[:60]!r} ({len(our_text)} bytes), {our_int}; "
                            f"platform {plat_text[:60]!r} ({len(plat_text)} bytes), {plat_int}")
    if problems:
        raise TestFailure(f"{len(problems)} of {len(queries)} reads differ:\n  " + "\n  ".join(problems))


def test_hand_edited_files_read_alike():
    cp = code_page()
    queries = []
    for name, data, reads in READ_CASES:
        path = put(name, data)
        queries += [(name, path, s, k, text, number) for s, k, text, number in reads]
    compare_reads(queries, cp)


def test_files_of_our_writer_read_alike():
    cp = code_page()
    fresh = os.path.join(WORK, "written_fresh.ini")
    edited = put("written_edited", b"; mine\n[Other]\nA=1\n\n[settings]\n width = 640 \nX=1\n\n[Last]\nB=2")
    if os.path.exists(fresh):
        os.remove(fresh)
    writes = [
        (fresh, S, b"Width", b" 1024"), (fresh, S, b"Height", b" 768"),
        (fresh, S, BGM_KIND, b" 2"), (fresh, S, BGM_FILE, b""), (fresh, S, b"Width", b" 800"),
        (edited, S, b"Width", b" 1024"), (edited, S, b"Height", b" 768"),
        (edited, b"Last", b"C", b"-3"), (edited, b"New", b"D", b"4"),
    ]
    answers = probe([("write", wpath(p), s, k, v) for p, s, k, v in writes])
    check_equal([a for _, a in answers], ["1"] * len(writes), "writes succeeded")
    with open(fresh, "rb") as f:
        check_equal(f.read(), b"[Settings]\r\nWidth= 800\r\nHeight= 768\r\n" + BGM_KIND + b"= 2\r\n" +
                    BGM_FILE + b"=\r\n", "file written from nothing")
    with open(edited, "rb") as f:
        check_equal(f.read(), b"; mine\n[Other]\nA=1\n\n[settings]\n width = 1024\nX=1\nHeight= 768\r\n"
                    b"\n[Last]\nB=2\r\nC=-3\r\n[New]\r\nD=4\r\n", "hand-edited file after writing")
    left = [n for n in os.listdir(WORK) if n.startswith("written_") and n.endswith(".tmp")]
    check_equal(left, [], "temporary files left")
    compare_reads([
        ("fresh", fresh, S, b"Width", b"800", None), ("fresh", fresh, S, b"Height", b"768", None),
        ("fresh", fresh, S, BGM_KIND, b"2", None), ("fresh", fresh, S, BGM_FILE, b"", INT_DEFAULT),
        ("edited", edited, S, b"Width", b"1024", None), ("edited", edited, S, b"X", b"1", None),
        ("edited", edited, S, b"Height", b"768", None), ("edited", edited, b"Other", b"A", b"1", None),
        ("edited", edited, b"Last", b"C", b"-3", None), ("edited", edited, b"New", b"D", b"4", None),
    ], cp)


def test_unicode_files_stay_in_their_encoding():
    # The platform's writer keeps such a file in its encoding; ours does the same and keeps every
    # other line as it was.
    cp = code_page()
    value = {932: "表x", 1252: "éx"}[cp]
    writes = [(S, b"Width", b" 1024"), (S, b"Height", b" 768"), (b"New", b"K", value.encode(f"cp{cp}"))]
    want_text = ("[Settings]\r\nWidth= 1024\r\nJ=区分\r\n区分=7\r\nHeight= 768\r\n"
                 f"[New]\r\nK={value}\r\n")
    encodings = {b"\xff\xfe": "utf-16-le", b"\xfe\xff": "utf-16-be", b"\xef\xbb\xbf": "utf-8"}
    commands, queries = [], []
    for name, data in UNICODE_FILES:
        ours, theirs = put("ours_" + name, data), put("platform_" + name, data)
        commands += [("write", wpath(ours), *w) for w in writes]
        commands += [("pwrite", wpath(theirs), *w) for w in writes]
        for label, path in (("ours " + name, ours), ("platform " + name, theirs)):
            queries += [(label, path, S, b"Width", b"1024", None), (label, path, S, b"Height", b"768", None),
                        (label, path, b"New", b"K", value.encode(f"cp{cp}"), 0),
                        (label, path, S, b"J", UNICODE_READS[1][2], 0)]
    answers = probe(commands)
    check_equal([a for _, a in answers], ["1"] * len(commands), "writes succeeded")
    for name, data in UNICODE_FILES:
        mark = next(m for m in encodings if data.startswith(m))
        for who in ("ours_", "platform_"):
            with open(os.path.join(WORK, who + name + ".ini"), "rb") as f:
                written = f.read()
            check(written.startswith(mark), f"{who}{name}: the mark stays ({written[:4]!r})")
            try:
                text = written[len(mark):].decode(encodings[mark])
            except UnicodeDecodeError as e:
                raise TestFailure(f"{who}{name}: not all {encodings[mark]}: {e}")
            if who == "ours_":
                check_equal(text, want_text, f"{name} after our writes")
    compare_reads(queries, cp)


def test_leftover_temporary_names_and_failed_writes():
    old = b"[Settings]\r\nWidth= 800\r\n; mine\r\n"
    folder = os.path.join(WORK, "leftovers")
    shutil.rmtree(folder, ignore_errors=True)
    os.makedirs(folder)
    path = os.path.join(folder, "x.ini")
    with open(path, "wb") as f:
        f.write(old)
    os.makedirs(path + ".tmp")  # what a crashed writer of the fixed temporary name left
    in_place = os.path.join(folder, "folder.ini")
    os.makedirs(in_place)
    missing = os.path.join(WORK, "no_such_folder", "x.ini")
    answers = probe([("write", wpath(path), S, b"Width", b" 1024"),
                     ("write", wpath(in_place), S, b"K", b"v"), ("write", wpath(missing), S, b"K", b"v")])
    check_equal([a for _, a in answers], ["1", "0", "0"], "write results")
    with open(path, "rb") as f:
        check_equal(f.read(), old.replace(b"800", b"1024"), "file after the write")
    check_equal(sorted(os.listdir(folder)), ["folder.ini", "x.ini", "x.ini.tmp"], "files in the folder")


def writers_value(prefix, i):
    """The probe's "writes" value number i (lengths change, so a torn file shows)."""
    return prefix + str(i * 7919 % 100003).encode()


def test_two_writers_at_once():
    # Both succeed every time, the file is always whole (one of the forms the two writers' complete
    # writes give), and neither undoes the other's change: each writer's last value is there at the
    # end. Writers take turns through a lock file beside the settings file, which goes with them.
    writes = 1000
    start = b"; mine\r\n[Settings]\r\nA=a0\r\nKeep= 1\r\nB=b0\r\n"
    form = re.compile(rb"; mine\r\n\[Settings\]\r\nA=a[0-9]+\r\nKeep= 1\r\nB=b[0-9]+\r\n\Z")
    path = put("two_writers", start)
    writers = []
    for key in (b"A", b"B"):
        commands = os.path.join(WORK, f"writer-{key.decode()}.txt")
        fields = (wpath(path), S, key, key.lower(), str(writes).encode())
        with open(commands, "w") as f:
            f.write(" ".join(["writes"] + [hexed(x) for x in fields]) + "\n")
        writers.append(h.start("settings_probe.exe", [h.windows_path(commands)]))
    snapshots, torn = 0, []
    while any(w.running() for w in writers):
        with open(path, "rb") as f:
            data = f.read()
        snapshots += 1
        if not form.match(data):
            torn.append(data)
    for w, key in zip(writers, "AB"):
        check_equal(w.wait(120), 0, f"writer {key} exit code")
        check_equal(w.stdout().split(), ["writes", "0"], f"writer {key}: failed writes")
    check_equal(torn[:3], [], f"torn files among {snapshots} snapshots")
    with open(path, "rb") as f:
        check_equal(f.read(), b"; mine\r\n[Settings]\r\nA=" + writers_value(b"a", writes) +
                    b"\r\nKeep= 1\r\nB=" + writers_value(b"b", writes) + b"\r\n",
                    "the file after both writers: each one's last value")
    left = [n for n in os.listdir(WORK) if n.startswith("two_writers.ini.")]
    check_equal(left, [], "temporary and lock files left")


def test_read_only_file_is_kept():
    # Marked read-only (as "attrib +r" does), the file is the user's to keep: our write fails at
    # once and changes nothing, as the platform's writer does on Windows (Wine's, run as root here,
    # writes it). How long ours took is printed.
    old = b"[Settings]\r\nWidth= 800\r\n"
    path = put("read_only", old)
    answers = probe([("readonly", wpath(path)), ("twrite", wpath(path), S, b"Width", b" 1024"),
                     ("attributes", wpath(path))])
    check_equal(answers[0], ["readonly", "1"], "the read-only mark set")
    print(f"our write of a read-only file: result {answers[1][1]} after {answers[1][2]} ms")
    check_equal(answers[1][1], "0", "our write's result")
    check(int(answers[2][1], 16) & 1, f"the file is still read-only (attributes {answers[2][1]})")
    with open(path, "rb") as f:
        check_equal(f.read(), old, "the read-only file")
    check_equal([n for n in os.listdir(WORK) if n.startswith("read_only.ini.")], [], "files left")
    os.chmod(path, 0o644)  # for the next run


def test_symbolic_links_are_written_through():
    # A settings file that is a link (made on the Unix side, which Windows programs see as a plain
    # file): the write changes the file it leads to and the link stays, as with the platform's writer.
    folder = os.path.join(WORK, "links")
    shutil.rmtree(folder, ignore_errors=True)
    os.makedirs(os.path.join(folder, "real"))
    old = b"[Settings]\r\nWidth= 800\r\n"
    commands = []
    for who, verb in (("ours", "write"), ("platform", "pwrite")):
        with open(os.path.join(folder, "real", who + ".ini"), "wb") as f:
            f.write(old)
        os.symlink(os.path.join("real", who + ".ini"), os.path.join(folder, who + ".ini"))
        commands.append((verb, wpath(os.path.join(folder, who + ".ini")), S, b"Width", b"1024"))
    check_equal([a for _, a in probe(commands)], ["1", "1"], "writes succeeded")
    for who in ("ours", "platform"):
        link = os.path.join(folder, who + ".ini")
        check(os.path.islink(link), f"{who}: the link is still a link")
        with open(os.path.join(folder, "real", who + ".ini"), "rb") as f:
            check_equal(f.read(), old.replace(b" 800", b"1024"), f"{who}: the file the link leads to")
    check_equal(sorted(os.listdir(os.path.join(folder, "real"))), ["ours.ini", "platform.ini"],
                "files beside the target")


def test_file_held_by_another_program_is_waited_for():
    # A program that has the file open without sharing its renaming holds up our write until it
    # lets go, within the write's wait; one that holds on longer fails the write, file unchanged.
    old = b"[Settings]\r\nWidth= 800\r\n"
    for hold_ms, want in ((300, "1"), (4000, "0")):
        path = put(f"held_{hold_ms}", old)
        commands = os.path.join(WORK, f"hold-{hold_ms}.txt")
        with open(commands, "w") as f:
            f.write(f"hold {hexed(wpath(path))} {hexed(str(hold_ms).encode())}\n")
        holder = h.start("settings_probe.exe", [h.windows_path(commands)])
        h.wait_until(lambda: "hold" in holder.stdout(), timeout=15, what="the file held")
        check_equal(holder.stdout().split(), ["hold", "1"], "the holder opened the file")
        answer = probe([("twrite", wpath(path), S, b"Width", b" 1024")])[0]
        print(f"held {hold_ms} ms: our write's result {answer[1]} after {answer[2]} ms")
        check_equal(holder.wait(30), 0, "holder exit code")
        check_equal(answer[1], want, f"our write while the file is held {hold_ms} ms")
        with open(path, "rb") as f:
            check_equal(f.read(), old.replace(b"800", b"1024") if want == "1" else old,
                        f"the file held {hold_ms} ms")


def test_path_operations():
    cp = code_page()
    folder = os.path.join(WORK, "paths")
    os.makedirs(folder, exist_ok=True)
    with open(os.path.join(folder, "song.mp3"), "wb") as f:
        f.write(b"ID3")
    base = wpath(folder)
    cases = [
        (("exists", base + b"\\song.mp3"), "1"), (("exists", base + b"\\song.mp3\\"), "1"),
        (("exists", base), "0"), (("exists", base + b"\\"), "0"), (("exists", base + b"\\none.mp3"), "0"),
        (("exists", b""), "0"),
        (("folder", b"C:\\Music\\a.mp3"), b"C:\\Music"), (("folder", b"C:a.mp3"), b"C:"),
        (("folder", b"a.mp3"), b""),
    ]
    if cp == 932:
        # 表 is 0x95 0x5C in code page 932: its second byte is not a path separator.
        with open(os.path.join(folder, "表.mp3"), "wb") as f:
            f.write(b"ID3")
        with open(os.path.join(folder, "表"), "wb") as f:
            f.write(b"x")
        cases += [
            (("exists", base + b"\\\x95\\.mp3"), "1"), (("exists", base + b"\\\x95\\"), "1"),
            (("folder", b"C:\\\x8b\xc8\\\x95\\.mp3"), b"C:\\\x8b\xc8"),
        ]
    else:
        cases += [(("folder", b"C:\\\x8b\xc8\\\x95\\.mp3"), b"C:\\\x8b\xc8\\\x95")]
    answers = probe([c for c, _ in cases])
    for (command, want), answer in zip(cases, answers):
        got = unhexed(answer[1]) if command[0] == "folder" else answer[1]
        check_equal(got, want, f"{command[0]} {command[1]!r}")


if __name__ == "__main__":
    h.run_tests(globals(), setup=setup)
