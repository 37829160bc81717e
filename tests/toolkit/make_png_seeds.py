#!/usr/bin/env python3
"""Writes the PNG fuzzer's seed files into png_seeds/: small images of the kinds the decoder
accepts, so that the fuzzer starts from deep inside the chunk loop and the filters.
Usage: make_png_seeds.py OUTPUT_DIR"""
import os
import struct
import sys
import zlib


def chunk(kind, data):
    return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF)


def png(width, height, colour, rows, streams=1, extra=b""):
    channels = 4 if colour == 6 else 3
    raw = bytearray()
    for y in range(height):
        raw.append(rows[y % len(rows)])
        raw += bytes((x * 37 + y * 91 + c * 53) & 0xFF for x in range(width) for c in range(channels))
    out = b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, colour, 0, 0, 0)) + extra
    cut = len(raw) // streams
    for i in range(streams):
        part = raw[i * cut:] if i == streams - 1 else raw[i * cut:(i + 1) * cut]
        out += chunk(b"IDAT", zlib.compress(bytes(part), 9))
    return out + chunk(b"IEND", b"")


SEEDS = {
    "rgb_every_filter.png": png(7, 5, 2, [0, 1, 2, 3, 4]),
    "rgba_paeth.png": png(4, 4, 6, [1, 4]),
    "rgb_up_first_row.png": png(3, 3, 2, [2]),
    "rgba_two_streams.png": png(6, 4, 6, [0, 3], streams=2),
    "rgb_text_chunk.png": png(2, 2, 2, [0], extra=chunk(b"tEXt", b"Title\0Valmox")),
}

if __name__ == "__main__":
    os.makedirs(sys.argv[1], exist_ok=True)
    for name, data in SEEDS.items():
        with open(os.path.join(sys.argv[1], name), "wb") as f:
            f.write(data)
