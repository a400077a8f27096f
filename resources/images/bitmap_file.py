"""Writes the 24-bit bitmaps that the image scripts draw."""

import os
import struct


def write_bmp(path, rows):
    """A 24-bit bottom-up bitmap of rows of (r, g, b), at path beside the scripts."""
    height, width = len(rows), len(rows[0])
    stride = (width * 3 + 3) & ~3
    pixels = b""
    for row in reversed(rows):
        line = b"".join(bytes((b, g, r)) for r, g, b in row)
        pixels += line + b"\0" * (stride - len(line))
    header = struct.pack("<IiiHHIIiiII", 40, width, height, 1, 24, 0, len(pixels), 0, 0, 0, 0)
    data = b"BM" + struct.pack("<IHHI", 14 + len(header) + len(pixels), 0, 0, 14 + len(header)) + header + pixels
    with open(os.path.join(os.path.dirname(os.path.abspath(__file__)), path), "wb") as f:
        f.write(data)
