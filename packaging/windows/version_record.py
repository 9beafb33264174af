"""Gives a Windows program a version record of its own: rewrites each of the program's version
resources (RT_VERSION, one a language, as makensis writes them) in place with the texts given for
its language, keeping its version numbers. The installer's build runs it on the uninstaller, which
makensis writes with the installer's record.

  version_record.py FILE --language 0409 NAME=VALUE ... --language 0411 NAME=VALUE ...

A program made by makensis checks itself when it starts: a CRC-32 of the file from its second
512-byte block to the end of its data, written after them; it is made again over the new bytes.

A new record must not be larger than the one it replaces (it is written where that one lies), and
every resource's language must be given; the script fails, changing nothing, when not.
"""

import argparse
import os
import struct
import sys
import zlib

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import pe_records  # noqa: E402

RT_VERSION = pe_records.RT_VERSION
CODE_PAGE_UNICODE = 1200
INSTALLER_HEADER_MARK = b"\xef\xbe\xad\xdeNullsoftInst"
INSTALLER_CHECK_FROM = 512


def _pad4(data):
    data.extend(b"\0" * (-len(data) % 4))


def _node(key, value=b"", text=False, children=()):
    """One block of a version record: its length, value length and type, key, value, children."""
    out = bytearray(6)
    out += (key + "\0").encode("utf-16-le")
    _pad4(out)
    out += value
    for child in children:
        _pad4(out)
        out += child
    struct.pack_into("<HHH", out, 0, len(out), len(value) // 2 if text else len(value), int(text))
    return bytes(out)


def version_record(fixed_info, strings):
    """The whole record: the fixed numbers (VS_FIXEDFILEINFO, 52 bytes) and, for each language
    code (e.g. 0x0409), its texts (name, value) in order."""
    tables = [_node(f"{language:04x}{CODE_PAGE_UNICODE:04x}", text=True, children=[
        _node(name, (value + "\0").encode("utf-16-le"), text=True) for name, value in texts])
        for language, texts in strings]
    translations = b"".join(struct.pack("<HH", language, CODE_PAGE_UNICODE) for language, _ in strings)
    return _node("VS_VERSION_INFO", fixed_info, children=[
        _node("StringFileInfo", text=True, children=tables),
        _node("VarFileInfo", text=True, children=[_node("Translation", translations)])])


def installer_check_place(data):
    """Where the file's self-check value lies, when it is a makensis program whose value is right;
    None when it is not one."""
    header = data.find(INSTALLER_HEADER_MARK) - 4
    if header < 0:
        return None
    data_length = struct.unpack_from("<i", data, header + 24)[0]
    end = header + data_length
    if end > len(data) or zlib.crc32(data[INSTALLER_CHECK_FROM:end - 4]) != struct.unpack_from(
            "<I", data, end - 4)[0]:
        return None
    return end - 4


def rewrite(path, strings):
    """strings: {language code: [(name, value), ...]}."""
    with open(path, "rb") as f:
        data = bytearray(f.read())
    check = installer_check_place(bytes(data))
    try:
        entries = [(language, entry, at, size) for kind, _, language, entry, at, size
                   in pe_records.resource_entries(bytes(data)) if kind == RT_VERSION]
    except pe_records.NotAProgram as e:
        raise SystemExit(f"version_record.py: {path}: {e}")
    if not entries:
        raise SystemExit(f"version_record.py: {path} has no version record")
    for language, entry, at, size in entries:
        if language not in strings:
            raise SystemExit(f"version_record.py: no texts given for language {language:04x}")
        key_end = 6 + len("VS_VERSION_INFO\0") * 2
        fixed_at = at + key_end + (-key_end % 4)
        fixed = bytes(data[fixed_at:fixed_at + 52])
        if struct.unpack_from("<I", fixed)[0] != 0xFEEF04BD:
            raise SystemExit(f"version_record.py: {path}: no fixed version numbers where expected")
        new = version_record(fixed, [(language, strings[language])])
        if len(new) > size:
            raise SystemExit(f"version_record.py: the new record {language:04x} of {path} takes "
                             f"{len(new)} bytes, the old one {size}")
        data[at:at + size] = new + b"\0" * (size - len(new))
        struct.pack_into("<I", data, entry + 4, len(new))
    if check is not None:
        struct.pack_into("<I", data, check, zlib.crc32(data[INSTALLER_CHECK_FROM:check]))
    with open(path, "wb") as f:
        f.write(data)


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("file")
    parser.add_argument("--language", nargs="+", action="append", required=True,
                        metavar=("CODE", "NAME=VALUE"), help="a language code (hex) and its texts")
    args = parser.parse_args()
    strings = {int(code, 16): [tuple(pair.split("=", 1)) for pair in pairs]
               for code, *pairs in args.language}
    rewrite(args.file, strings)


if __name__ == "__main__":
    sys.exit(main())
