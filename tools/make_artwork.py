#!/usr/bin/env python3
"""Draws the program's own artwork: the application icon (16, 32 and 48 pixels, BMP entries that
Windows XP reads too) and the PNG logo. Usage: make_artwork.py ICON.ico LOGO.png"""
import ctypes
import ctypes.util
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
    """One icon image as an 8-bit BMP with a palette of just the colours it uses. The mark is
    either opaque or clear (the AND mask says which), with a few dozen colours: the palette form
    shows exactly what a 32-bit image would, in a third of the bytes - and the icon travels in a
    program that every user downloads."""
    pixels = [[shape(size, x, y) for x in range(size)] for y in range(size)]
    palette = sorted({(r, g, b) for row in pixels for (r, g, b, a) in row if a != 0} | {(0, 0, 0)})
    assert len(palette) <= 256, "the mark has more colours than an 8-bit palette holds"
    index = {colour: i for i, colour in enumerate(palette)}
    stride = (size + 3) // 4 * 4
    rows = bytearray()
    for y in range(size - 1, -1, -1):  # bottom-up
        row = bytearray(stride)
        for x in range(size):
            r, g, b, a = pixels[y][x]
            # A clear pixel is black in the image and set in the mask: the screen shows through.
            row[x] = index[(r, g, b)] if a != 0 else index[(0, 0, 0)]
        rows += row
    mask_stride = ((size + 31) // 32) * 4
    mask = bytearray()
    for y in range(size - 1, -1, -1):
        bits = bytearray(mask_stride)
        for x in range(size):
            if pixels[y][x][3] == 0:
                bits[x // 8] |= 0x80 >> (x % 8)
        mask += bits
    header = struct.pack("<IiiHHIIiiII", 40, size, size * 2, 1, 8, 0, 0, 0, 0, len(palette), 0)
    colours = b"".join(bytes((b, g, r, 0)) for (r, g, b) in palette)
    return header + colours + bytes(rows) + bytes(mask)


def write_icon(path):
    sizes = [16, 32, 48]
    images = [icon_entry(s) for s in sizes]
    out = bytearray(struct.pack("<HHH", 0, 1, len(sizes)))
    offset = 6 + 16 * len(sizes)
    for s, img in zip(sizes, images):
        out += struct.pack("<BBBBHHII", s, s, 0, 0, 1, 8, len(img), offset)
        offset += len(img)
    for img in images:
        out += img
    with open(path, "wb") as f:
        f.write(out)


# A small pixel font for the word mark: 5 x 7 cells, "#" set.
GLYPHS = {
    "V": ["#...#", "#...#", "#...#", "#...#", ".#.#.", ".#.#.", "..#.."],
    "A": [".###.", "#...#", "#...#", "#####", "#...#", "#...#", "#...#"],
    "L": ["#....", "#....", "#....", "#....", "#....", "#....", "#####"],
    "M": ["#...#", "##.##", "#.#.#", "#.#.#", "#...#", "#...#", "#...#"],
    "O": [".###.", "#...#", "#...#", "#...#", "#...#", "#...#", ".###."],
    "X": ["#...#", "#...#", ".#.#.", "..#..", ".#.#.", "#...#", "#...#"],
    "2": [".###.", "#...#", "....#", "...#.", "..#..", ".#...", "#####"],
    " ": [".....", ".....", ".....", ".....", ".....", ".....", "....."],
}
WORD = "VALMOX 2"
INK = (34, 64, 140)


def word_coverage(text, glyph_height, u, v):
    """Whether the point (u, v), in pixels from the word's top left, falls on a set cell."""
    cell = glyph_height / 7.0
    column = int(u / cell)
    row = int(v / cell)
    index, offset = divmod(column, 6)  # five cells and one of spacing per character
    if row < 0 or row >= 7 or index < 0 or index >= len(text) or offset >= 5:
        return False
    return GLYPHS[text[index]][row][offset] == "#"


def logo_pixel(width, height, x, y):
    """Colour (r, g, b) of one pixel of a logo of this size: the mark at the left, the word mark
    beside it, on white. Four by four samples a pixel smooth the letters' edges."""
    if x < height:
        r, g, b, a = shape(height, x, y)
        return (r, g, b) if a else (255, 255, 255)
    room = width - height - height // 6
    glyph_height = min(0.62 * height, room / (6.0 * len(WORD) - 1) * 7.0)
    left = height + height // 6
    top = (height - glyph_height) / 2.0
    hits = 0
    for sy in range(4):
        for sx in range(4):
            if word_coverage(WORD, glyph_height, x - left + (sx + 0.5) / 4, y - top + (sy + 0.5) / 4):
                hits += 1
    share = hits / 16.0
    return tuple(int(round(255 + (ink - 255) * share)) for ink in INK)


# Where the welcome page cuts its logo from the image, by screen resolution: below 120 dpi, 120
# to 143 dpi, 144 dpi and above.
LOGO_PARTS = [(0, 0, 118, 26), (0, 26, 153, 32), (0, 58, 177, 38)]


class ZopfliOptions(ctypes.Structure):
    _fields_ = [(name, ctypes.c_int) for name in
                ("verbose", "verbose_more", "numiterations", "blocksplitting", "blocksplittinglast", "blocksplittingmax")]


def zlib_stream(data):
    """data as one zlib stream, as small as the zopfli library makes it (about a tenth smaller
    than zlib's best for the logo): it travels in the program that every user downloads. The
    stream is checked against the data before it is used."""
    library = ctypes.CDLL(ctypes.util.find_library("zopfli") or "libzopfli.so.1")
    libc = ctypes.CDLL(ctypes.util.find_library("c"))
    options = ZopfliOptions()
    library.ZopfliInitOptions(ctypes.byref(options))
    options.numiterations = 50
    out, out_size = ctypes.POINTER(ctypes.c_ubyte)(), ctypes.c_size_t(0)
    zopfli_format_zlib = 1
    library.ZopfliCompress(ctypes.byref(options), zopfli_format_zlib, data, ctypes.c_size_t(len(data)),
                           ctypes.byref(out), ctypes.byref(out_size))
    stream = ctypes.string_at(out, out_size.value)
    libc.free(out)
    assert zlib.decompress(stream) == data, "the zopfli stream does not give back the image"
    return stream


def write_png(path, width, height):
    """The welcome page's logo image: the logo in three sizes stacked at the rectangles of
    LOGO_PARTS on a white ground, 8-bit RGB (colour type 2) in one IDAT chunk holding one complete
    zlib stream - the only kind the setup's own decoder reads."""
    pixels = [[(255, 255, 255)] * width for _ in range(height)]
    for left, top, part_width, part_height in LOGO_PARTS:
        for y in range(part_height):
            for x in range(part_width):
                pixels[top + y][left + x] = logo_pixel(part_width, part_height, x, y)
    raw = bytearray()
    for row in pixels:
        raw.append(0)
        for r, g, b in row:
            raw += bytes((r, g, b))
    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF)
    # Every row unfiltered (filter type 0): on this flat artwork the filters only cost bytes.
    idat = zlib_stream(bytes(raw))
    assert len(idat) <= 0x40000, "the decoder takes at most 0x40000 bytes in one IDAT chunk"
    png = b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 2, 0, 0, 0))
    png += chunk(b"IDAT", idat) + chunk(b"IEND", b"")
    with open(path, "wb") as f:
        f.write(png)


if __name__ == "__main__":
    write_icon(sys.argv[1])
    write_png(sys.argv[2], 177, 96)
