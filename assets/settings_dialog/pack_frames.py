#!/usr/bin/python3
"""Packs the frames of an animation, each a baseline JPEG file, into one compressed resource that
gives back every file byte for byte (host/picture_frames.cpp unpacks it).

Consecutive frames share most of their picture, so the pack keeps each frame's headers as they are
and, in place of its Huffman-coded data, the quantised DCT coefficients of its blocks as the
difference from the same block of the frame before, which is mostly zero; zlib then shrinks the
whole. The program codes the coefficients again with the frame's own Huffman tables.

Layout before zlib: "VPF1", the frame count (u32, little-endian); then for each frame the length
of its headers (u32), the headers (from the start-of-image marker to the end of the scan header),
the number of blocks (u32) and 64 numbers a block in the order of the file (zig-zag order, blocks
in scan order), each the difference from the frame before as a signed LEB128 number.

Run by the build: pack_frames.py OUT FRAME.jpg...
"""
import struct
import sys
import zlib

MAGIC = b"VPF1"


def segments(data):
    """(marker, segment body, offset after it) of each header segment up to the scan header."""
    if data[:2] != b"\xff\xd8":
        raise SystemExit("not a JPEG file")
    at = 2
    while True:
        if data[at] != 0xFF:
            raise SystemExit("a JPEG header is broken at byte %d" % at)
        marker = data[at + 1]
        length = struct.unpack(">H", data[at + 2:at + 4])[0]
        yield marker, data[at + 4:at + 2 + length], at + 2 + length
        if marker == 0xDA:
            return
        at += 2 + length


def huffman_table(counts, symbols):
    """{(length, code): symbol} of a DHT table."""
    table, code, k = {}, 0, 0
    for length in range(1, 17):
        for _ in range(counts[length - 1]):
            table[(length, code)] = symbols[k]
            k += 1
            code += 1
        code <<= 1
    return table


def coefficients(data):
    """The headers of a baseline JPEG file and the coefficients of its blocks in scan order."""
    tables, components, scan = {}, [], {}
    for marker, body, end in segments(data):
        if marker == 0xC4:
            at = 0
            while at < len(body):
                counts = body[at + 1:at + 17]
                n = sum(counts)
                tables[(body[at] >> 4, body[at] & 15)] = huffman_table(counts, body[at + 17:at + 17 + n])
                at += 17 + n
        elif marker == 0xC0:
            height, width = struct.unpack(">HH", body[1:5])
            for c in range(body[5]):
                cid, sampling = body[6 + 3 * c], body[7 + 3 * c]
                components.append((cid, sampling >> 4, sampling & 15))
        elif marker in (0xC1, 0xC2, 0xC3, 0xDD) or 0xC5 <= marker <= 0xCF and marker != 0xC8:
            raise SystemExit("only baseline JPEG files without restart intervals can be packed")
        elif marker == 0xDA:
            for c in range(body[0]):
                scan[body[1 + 2 * c]] = (body[2 + 2 * c] >> 4, body[2 + 2 * c] & 15)
            headers_end = end
    if len(components) < 2 or len(scan) != len(components):
        raise SystemExit("only JPEG files with one interleaved scan can be packed")
    finish = data.rindex(b"\xff\xd9")
    coded = data[headers_end:finish].replace(b"\xff\x00", b"\xff")
    bits = "".join("{:08b}".format(b) for b in coded)
    pos = 0

    def read(n):
        nonlocal pos
        value = int(bits[pos:pos + n], 2) if n else 0
        pos += n
        return value

    def symbol(table):
        code = 0
        for length in range(1, 17):
            code = (code << 1) | read(1)
            if (length, code) in table:
                return table[(length, code)]
        raise SystemExit("a Huffman code that no table holds")

    def extend(value, size):
        return value - (1 << size) + 1 if size and value < (1 << (size - 1)) else value

    h_max = max(c[1] for c in components)
    v_max = max(c[2] for c in components)
    mcus = ((width + 8 * h_max - 1) // (8 * h_max)) * ((height + 8 * v_max - 1) // (8 * v_max))
    dc = {c[0]: 0 for c in components}
    blocks = []
    for _ in range(mcus):
        for cid, h, v in components:
            dc_table, ac_table = tables[(0, scan[cid][0])], tables[(1, scan[cid][1])]
            for _ in range(h * v):
                block = [0] * 64
                size = symbol(dc_table)
                dc[cid] += extend(read(size), size)
                block[0] = dc[cid]
                k = 1
                while k < 64:
                    rs = symbol(ac_table)
                    run, size = rs >> 4, rs & 15
                    if size == 0:
                        if run != 15:
                            break
                        k += 16
                        continue
                    k += run
                    block[k] = extend(read(size), size)
                    k += 1
                blocks.append(block)
    return data[:headers_end], blocks


def leb128(value, out):
    """A signed LEB128 number."""
    while True:
        byte = value & 0x7F
        value >>= 7
        if (value == 0 and not byte & 0x40) or (value == -1 and byte & 0x40):
            out.append(byte)
            return
        out.append(byte | 0x80)


def pack(frames):
    out = bytearray(MAGIC + struct.pack("<I", len(frames)))
    before = []
    for data in frames:
        headers, blocks = coefficients(data)
        out += struct.pack("<I", len(headers)) + headers + struct.pack("<I", len(blocks))
        for i, block in enumerate(blocks):
            prior = before[i] if i < len(before) else [0] * 64
            for k in range(64):
                leb128(block[k] - prior[k], out)
        before = blocks
    return zlib.compress(bytes(out), 9)


def main():
    out, names = sys.argv[1], sys.argv[2:]
    frames = []
    for name in names:
        with open(name, "rb") as f:
            frames.append(f.read())
    with open(out, "wb") as f:
        f.write(pack(frames))


if __name__ == "__main__":
    main()
