#!/usr/bin/env python3
"""Stores a text file for the setup program: its length in bytes (4, little-endian), then the text
as one raw DEFLATE stream, which the program's own package decoder unpacks.

usage: deflate_text.py INPUT OUTPUT
"""
import struct
import sys
import zlib


def main(argv):
    source, target = argv[1:3]
    with open(source, "rb") as f:
        text = f.read().replace(b"\r\n", b"\n")
    packer = zlib.compressobj(9, zlib.DEFLATED, -15, 9)
    packed = packer.compress(text) + packer.flush()
    with open(target, "wb") as f:
        f.write(struct.pack("<I", len(text)) + packed)
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
