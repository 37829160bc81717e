#!/usr/bin/env python3
"""Draws the program's own artwork: the application icon (16, 32 and 48 pixels, 32-bit BMP
entries that Windows XP reads too) and the PNG logo. Usage: make_artwork.py ICON.ico LOGO.png"""
import math
import struct
import sys
import zlib


def shape(size, x, y):
    """Colour (r, g, b, a) of one pixel of the mark: a blue disc with a white circular arrow
    around a white dot - a backup that goes round and comes back."""
    c = (size - 1) / 2.0
    dx, dy = x - c, y - c
    r = math.hypot(dx, dy) / (size / 2.0)
    if r > 0.98:
        return (0, 0, 0, 0)
    t = (y / size)
    base = (int(30 + 40 * t), int(90 + 50 * t), int(200 - 30 * t), 255)
    angle = math.degrees(math.atan2(dy, dx)) % 360
    if 0.50 < r < 0.68 and not (300 < angle < 350):
        return (255, 255, 255, 255)
    # arrow head at the gap, pointing clockwise
    hx, hy = c + 0.59 * (size / 2) * math.cos(math.radians(300)), c + 0.59 * (size / 2) * math.sin(math.radians(300))
    if abs(x - hx) + abs(y - hy) < size * 0.16 and angle > 270 and angle < 330:
        return (255, 255, 255, 255)
    if r < 0.22:
        return (255, 255, 255, 255)
    return base


def icon_entry(size):
    rows = []
    for y in range(size - 1, -1, -1):  # bottom-up
        row = bytearray()
        for x in range(size):
            r, g, b, a = shape(size, x, y)
            row += bytes((b, g, r, a))
        rows.append(bytes(row))
    mask_stride = ((size + 31) // 32) * 4
    mask = bytearray()
    for y in range(size - 1, -1, -1):
        bits = bytearray(mask_stride)
        for x in range(size):
            if shape(size, x, y)[3] == 0:
                bits[x // 8] |= 0x80 >> (x % 8)
        mask += bits
    header = struct.pack("<IiiHHIIiiII", 40, size, size * 2, 1, 32, 0, 0, 0, 0, 0, 0)
    return header + b"".join(rows) + bytes(mask)


def write_icon(path):
    sizes = [16, 32, 48]
    images = [icon_entry(s) for s in sizes]
    out = bytearray(struct.pack("<HHH", 0, 1, len(sizes)))
    offset = 6 + 16 * len(sizes)
    for s, img in zip(sizes, images):
        out += struct.pack("<BBBBHHII", s, s, 0, 0, 1, 32, len(img), offset)
        offset += len(img)
    for img in images:
        out += img
    with open(path, "wb") as f:
        f.write(out)


def write_png(path, width, height):
    """The welcome page's logo: the mark at the left on a white ground, 8-bit RGB (colour type 2)
    in one IDAT chunk holding one complete zlib stream - the only kind the setup's own decoder
    reads."""
    raw = bytearray()
    for y in range(height):
        raw.append(0)
        for x in range(width):
            r, g, b, a = shape(height, x, y) if x < height else (0, 0, 0, 0)
            raw += bytes((r, g, b)) if a else b"\xff\xff\xff"
    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF)
    idat = zlib.compress(bytes(raw), 9)
    assert len(idat) <= 0x40000, "the decoder takes at most 0x40000 bytes in one IDAT chunk"
    png = b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 2, 0, 0, 0))
    png += chunk(b"IDAT", idat) + chunk(b"IEND", b"")
    with open(path, "wb") as f:
        f.write(png)


if __name__ == "__main__":
    write_icon(sys.argv[1])
    write_png(sys.argv[2], 177, 96)
