#!/usr/bin/env python3
"""Writes the fuzzers' seed files from the files of the settings peer test (the hand-edited and
Unicode files that the platform's reader was checked on), in each fuzzer's input form:
  seeds/peer_<case>.ini             settings_fuzzer: two key lengths, the two keys, the file
  round_trip_seeds/peer_<case>.ini  round_trip_fuzzer: encoding, five names, the file after its mark
Run it again when the peer test's cases change:  python3 tests/fuzz/make_seeds.py"""

import os
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path[:0] = [os.path.join(HERE, "..", "e2e"), os.path.join(HERE, "..", "e2e", "settings")]
import test_profile_peer as peer  # noqa: E402

ALPHABET = b"abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789"
MARKS = [b"\xef\xbb\xbf", b"\xff\xfe", b"\xfe\xff"]  # encodings 1, 2, 3; 0 is none


def settings_seed(keys, text):
    """settings_fuzzer's form: its keys are letters and digits, one input byte each."""
    keys = [k for k in keys if k and len(k) < 8 and all(c in ALPHABET for c in k)] or [b"Width"]
    key, other = keys[0], keys[-1] if len(keys) > 1 else b"Height"
    return bytes([len(key), len(other)]) + bytes(ALPHABET.index(c) for c in key + other) + text


def round_trip_seed(section, key, other_key, text):
    mark = next((i + 1 for i, m in enumerate(MARKS) if text.startswith(m)), 0)
    body = text[len(MARKS[mark - 1]):] if mark else text
    names = [section, key, b" 1024", section, other_key]
    return bytes([mark]) + b"".join(bytes([len(n)]) + n for n in names) + body


def main():
    for folder in ("settings_seeds", "round_trip_seeds"):
        os.makedirs(os.path.join(HERE, folder), exist_ok=True)
    for name, data, reads in peer.READ_CASES:
        keys = [k for _, k, _, _ in reads]
        section = reads[0][0][:16]
        with open(os.path.join(HERE, "settings_seeds", f"peer_{name}.ini"), "wb") as f:
            f.write(settings_seed(keys, data))
        with open(os.path.join(HERE, "round_trip_seeds", f"peer_{name}.ini"), "wb") as f:
            f.write(round_trip_seed(section, keys[0][:16], keys[-1][:16], data))


if __name__ == "__main__":
    main()
