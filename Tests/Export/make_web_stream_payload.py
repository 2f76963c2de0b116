"""Writes the decompressed payload of a small streamed web archive.

The build compresses it with `xz --format=lzma`, so that the archive reader is
also checked against a stream made by another encoder than the tests' own.
WebStreamTests builds the same payload with WebArchiveWriter and compares.
"""
import struct
import sys

FILES = [
    ("level0", b"level zero data\n" * 20),
    ("level1", bytes(range(256)) * 4),
]


def payload():
    table_size = 4 + sum(len(name) + 1 + 8 for name, _ in FILES)
    out = struct.pack(">i", len(FILES))
    offset = table_size
    for name, data in FILES:
        out += name.encode() + b"\0" + struct.pack(">ii", offset, len(data))
        offset += len(data)
    for _, data in FILES:
        out += data
    return out


if __name__ == "__main__":
    with open(sys.argv[1], "wb") as f:
        f.write(payload())
