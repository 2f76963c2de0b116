"""The two file forms the content generators write: an 8-bit RGB PNG and a
16-bit PCM mono WAV. Both come out byte for byte the same for the same input,
so a generator run again over unchanged code leaves the committed files as
they are."""

import struct
import wave
import zlib


def png(width, height, rows):
    """A PNG of 8-bit RGB rows (each row a sequence of width * 3 values)."""
    raw = b"".join(b"\x00" + bytes(row) for row in rows)

    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF)

    header = struct.pack(">IIBBBBB", width, height, 8, 2, 0, 0, 0)
    return b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) + chunk(b"IDAT", zlib.compress(raw, 9)) + chunk(b"IEND", b"")


def write_wav(path, samples, rate):
    """Writes integer samples (-32768..32767) as a mono 16-bit WAV at rate Hz."""
    with wave.open(path, "wb") as out:
        out.setnchannels(1)
        out.setsampwidth(2)
        out.setframerate(rate)
        out.writeframes(b"".join(struct.pack("<h", s) for s in samples))
