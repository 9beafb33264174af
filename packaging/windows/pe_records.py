"""What a Windows program file says of itself, read from its resources as Explorer and the loader
read them: the version record (VS_VERSIONINFO: the fixed numbers and the texts) and the
application manifest. package.py checks with it that every file it ships names the build's version,
maker and copyright, and that each program's manifest asks for what it should.

  pe_records.py <program>...   # prints each file's records
"""

import struct
import sys
import xml.etree.ElementTree as ET

RT_VERSION, RT_MANIFEST = 16, 24


class NotAProgram(Exception):
    pass


def resource_entries(data):
    """Every numbered resource of a PE file: (type, name, language, the file offset of its data
    entry (address, size), the file offset of its bytes, their size)."""
    if data[:2] != b"MZ":
        raise NotAProgram("no MZ header")
    pe = struct.unpack_from("<I", data, 0x3C)[0]
    if data[pe:pe + 4] != b"PE\0\0":
        raise NotAProgram("no PE header")
    sections, optional_size = struct.unpack_from("<H12xH", data, pe + 6)
    optional = pe + 24
    magic = struct.unpack_from("<H", data, optional)[0]
    directories = optional + (112 if magic == 0x20B else 96)
    rsrc_rva, rsrc_size = struct.unpack_from("<II", data, directories + 2 * 8)
    table = optional + optional_size
    spans = [struct.unpack_from("<8xIIII", data, table + 40 * i) for i in range(sections)]

    def offset(rva):
        for size, address, raw_size, raw in spans:
            if address <= rva < address + max(size, raw_size):
                return raw + rva - address
        raise NotAProgram(f"address {rva:#x} is in no section")

    if not rsrc_rva:
        return []
    base = offset(rsrc_rva)

    def entries(at):
        named, numbered = struct.unpack_from("<12xHH", data, base + at)
        for i in range(named + numbered):
            ident, target = struct.unpack_from("<II", data, base + at + 16 + 8 * i)
            yield (None if ident & 0x80000000 else ident), target

    found = []
    for kind, names in entries(0):
        for name, languages in entries(names & 0x7FFFFFFF) if names & 0x80000000 else ():
            for language, leaf in entries(languages & 0x7FFFFFFF) if languages & 0x80000000 else ():
                rva, size = struct.unpack_from("<II", data, base + leaf)
                found.append((kind, name, language, base + leaf, offset(rva), size))
    return found


def _resources(data):
    """{(type, name): bytes} of the first language of each resource of a PE file (numbered ones)."""
    found = {}
    for kind, name, _, _, at, size in resource_entries(data):
        found.setdefault((kind, name), data[at:at + size])
    return found


def _block(data, at):
    """One node of a version record: (key, value, children, the offset after it)."""
    length, value_length, kind = struct.unpack_from("<HHH", data, at)
    end = at + length
    key_end = at + 6
    while data[key_end:key_end + 2] != b"\0\0":
        key_end += 2
    key = data[at + 6:key_end].decode("utf-16-le")
    value_at = (key_end + 2 + 3) & ~3
    value_size = value_length * 2 if kind == 1 else value_length
    value = data[value_at:value_at + value_size]
    children = []
    child = (value_at + value_size + 3) & ~3
    while child < end:
        node = _block(data, child)
        children.append(node[:3])
        child = (node[3] + 3) & ~3
    return key, value, children, end


def version_record(data):
    """{"file_version": "a.b.c.d", "product_version": ..., "tables": {language: {name: text}},
    "strings": the first table} of a program."""
    raw = _resources(data).get((RT_VERSION, 1))
    if raw is None:
        raise NotAProgram("no version record")
    key, fixed, children, _ = _block(raw, 0)
    if key != "VS_VERSION_INFO" or struct.unpack_from("<I", fixed)[0] != 0xFEEF04BD:
        raise NotAProgram("not a version record")
    ms, ls, pms, pls = struct.unpack_from("<8xIIII", fixed)
    numbers = lambda high, low: f"{high >> 16}.{high & 0xFFFF}.{low >> 16}.{low & 0xFFFF}"  # noqa: E731
    tables = {}
    for key, _, blocks in children:
        if key == "StringFileInfo":
            for language, _, entries in blocks:
                tables[language] = {name: text.decode("utf-16-le").rstrip("\0")
                                    for name, text, _ in entries}
    return {"file_version": numbers(ms, ls), "product_version": numbers(pms, pls),
            "strings": next(iter(tables.values()), {}), "tables": tables}


def manifest(data):
    """The application manifest's XML root, or None when the program has none."""
    raw = _resources(data).get((RT_MANIFEST, 1))
    return None if raw is None else ET.fromstring(raw)


def records(data):
    """(version record, manifest root or None) of a program's bytes; NotAProgram when they cannot
    be read."""
    try:
        return version_record(data), manifest(data)
    except (struct.error, IndexError, UnicodeDecodeError, ET.ParseError) as e:
        raise NotAProgram(f"broken resources: {e}") from e


def main():
    for path in sys.argv[1:]:
        with open(path, "rb") as f:
            data = f.read()
        record, root = records(data)
        print(path, record)
        print(ET.tostring(root, encoding="unicode") if root is not None else "(no manifest)")


if __name__ == "__main__":
    main()
