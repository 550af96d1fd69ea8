#!/usr/bin/env python3
"""Decodes a PNG into raw 8-bit RGBA rows from the top, straight alpha, for embedding.
Fails unless the picture has the expected size. Standard library only.

    python3 tools/png_to_rgba.py input.png width height output.rgba
"""

import os
import struct
import sys
import zlib

CHANNELS = {0: 1, 2: 3, 3: 1, 4: 2, 6: 4}  # colour type -> samples per pixel


def paeth(a, b, c):
    p = a + b - c
    pa, pb, pc = abs(p - a), abs(p - b), abs(p - c)
    if pa <= pb and pa <= pc:
        return a
    return b if pb <= pc else c


def unfilter(data, width, height, bpp):
    stride = width * bpp
    rows = []
    previous = bytearray(stride)
    pos = 0
    for _ in range(height):
        kind = data[pos]
        line = bytearray(data[pos + 1:pos + 1 + stride])
        pos += 1 + stride
        for i in range(stride):
            left = line[i - bpp] if i >= bpp else 0
            up = previous[i]
            upper_left = previous[i - bpp] if i >= bpp else 0
            if kind == 1:
                line[i] = (line[i] + left) & 0xFF
            elif kind == 2:
                line[i] = (line[i] + up) & 0xFF
            elif kind == 3:
                line[i] = (line[i] + (left + up) // 2) & 0xFF
            elif kind == 4:
                line[i] = (line[i] + paeth(left, up, upper_left)) & 0xFF
            elif kind != 0:
                raise ValueError(f"unknown filter type {kind}")
        rows.append(line)
        previous = line
    return rows


def decode(blob):
    if blob[:8] != b"\x89PNG\r\n\x1a\n":
        raise ValueError("not a PNG file")
    pos = 8
    idat = b""
    palette = transparency = None
    header = None
    while pos < len(blob):
        length, kind = struct.unpack(">I4s", blob[pos:pos + 8])
        data = blob[pos + 8:pos + 8 + length]
        pos += 12 + length
        if kind == b"IHDR":
            header = struct.unpack(">IIBBBBB", data)
        elif kind == b"PLTE":
            palette = data
        elif kind == b"tRNS":
            transparency = data
        elif kind == b"IDAT":
            idat += data
        elif kind == b"IEND":
            break
    width, height, depth, colour, _, _, interlace = header
    if depth != 8 or colour not in CHANNELS or interlace != 0:
        raise ValueError("only 8-bit, non-interlaced PNG files are supported")
    bpp = CHANNELS[colour]
    rows = unfilter(zlib.decompress(idat), width, height, bpp)
    out = bytearray()
    for line in rows:
        for x in range(width):
            px = line[x * bpp:(x + 1) * bpp]
            if colour == 6:
                out += px
            elif colour == 2:
                out += px + b"\xff"
            elif colour == 0:
                out += bytes((px[0], px[0], px[0], 255))
            elif colour == 4:
                out += bytes((px[0], px[0], px[0], px[1]))
            else:
                index = px[0]
                alpha = transparency[index] if transparency and index < len(transparency) else 255
                out += palette[index * 3:index * 3 + 3] + bytes((alpha,))
    return width, height, bytes(out)


def main():
    source, width, height, target = sys.argv[1], int(sys.argv[2]), int(sys.argv[3]), sys.argv[4]
    with open(source, "rb") as f:
        got_width, got_height, rgba = decode(f.read())
    if (got_width, got_height) != (width, height):
        sys.exit(f"{source}: {got_width}x{got_height}, expected {width}x{height}")
    with open(target + ".tmp", "wb") as f:
        f.write(rgba)
    os.replace(target + ".tmp", target)


if __name__ == "__main__":
    main()
