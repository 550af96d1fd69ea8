#!/usr/bin/env python3
"""Draws the bundle icons into icons/: a near-black rounded square on a transparent
ground with three white bars growing taller from left to right, lit by a violet glow at
the lower left and an amber glow at the lower right.

Writes 32x32.png, 128x128.png, 128x128@2x.png (256 x 256), icon.icns and icon.ico.
Standard library only; the output is byte-for-byte reproducible.

    python3 tools/draw_icon.py [output folder]
"""

import math
import os
import struct
import sys
import zlib

BASE = (20, 18, 26)
VIOLET = (139, 92, 246)
AMBER = (245, 166, 35)
WHITE = (255, 255, 255)

# Geometry in units of the canvas side (0..1).
SQUARE_MARGIN = 0.0625
CORNER_RADIUS = 0.2
BAR_WIDTH = 0.125
BAR_CENTRES = (0.31, 0.5, 0.69)
BAR_BOTTOM = 0.74
BAR_HEIGHTS = (0.24, 0.36, 0.48)
GLOWS = (  # colour, centre, radius, strength
    (VIOLET, (0.14, 0.92), 0.62, 0.75),
    (AMBER, (0.88, 0.94), 0.55, 0.7),
)


def inside_rounded_square(x, y):
    lo, hi = SQUARE_MARGIN, 1.0 - SQUARE_MARGIN
    if x < lo or x > hi or y < lo or y > hi:
        return False
    r = CORNER_RADIUS
    cx = min(max(x, lo + r), hi - r)
    cy = min(max(y, lo + r), hi - r)
    return (x - cx) ** 2 + (y - cy) ** 2 <= r * r


def inside_bar(x, y):
    half = BAR_WIDTH / 2
    for centre, height in zip(BAR_CENTRES, BAR_HEIGHTS):
        if abs(x - centre) > half:
            continue
        # A capsule: a vertical segment between the centres of its two round ends.
        top = BAR_BOTTOM - height + half
        bottom = BAR_BOTTOM - half
        ny = min(max(y, top), bottom)
        if (x - centre) ** 2 + (y - ny) ** 2 <= half * half:
            return True
    return False


def ground_colour(x, y):
    colour = list(BASE)
    for glow, (gx, gy), radius, strength in GLOWS:
        d = math.hypot(x - gx, y - gy) / radius
        if d >= 1.0:
            continue
        weight = strength * (1.0 - d) ** 2
        for i in range(3):
            colour[i] += (glow[i] - colour[i]) * weight
    return colour


def draw(size):
    samples = max(4, 256 // size)  # supersampling per axis, for smooth edges
    step = 1.0 / (size * samples)
    pixels = bytearray()
    for py in range(size):
        for px in range(size):
            acc = [0.0, 0.0, 0.0]
            covered = 0
            for sy in range(samples):
                y = (py * samples + sy + 0.5) * step
                for sx in range(samples):
                    x = (px * samples + sx + 0.5) * step
                    if not inside_rounded_square(x, y):
                        continue
                    colour = WHITE if inside_bar(x, y) else ground_colour(x, y)
                    covered += 1
                    for i in range(3):
                        acc[i] += colour[i]
            if covered == 0:
                pixels += bytes(4)
                continue
            alpha = covered / (samples * samples)
            pixels += bytes(round(acc[i] / covered) for i in range(3))
            pixels.append(round(alpha * 255))
    return pixels


def png(size, rgba):
    def chunk(kind, data):
        return (struct.pack(">I", len(data)) + kind + data
                + struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF))

    stride = size * 4
    raw = b"".join(b"\x00" + bytes(rgba[row * stride:(row + 1) * stride]) for row in range(size))
    header = struct.pack(">IIBBBBB", size, size, 8, 6, 0, 0, 0)
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header)
            + chunk(b"IDAT", zlib.compress(raw, 9)) + chunk(b"IEND", b""))


def icns(entries):
    """entries: (type code, PNG bytes) pairs."""
    body = b"".join(kind + struct.pack(">I", len(data) + 8) + data for kind, data in entries)
    return b"icns" + struct.pack(">I", len(body) + 8) + body


def ico(entries):
    """entries: (size, PNG bytes) pairs; 256 is written as 0 in the directory."""
    header = struct.pack("<HHH", 0, 1, len(entries))
    offset = len(header) + 16 * len(entries)
    directory = b""
    images = b""
    for size, data in entries:
        side = 0 if size >= 256 else size
        directory += struct.pack("<BBBBHHII", side, side, 0, 0, 1, 32, len(data), offset)
        images += data
        offset += len(data)
    return header + directory + images


def main():
    out = sys.argv[1] if len(sys.argv) > 1 else os.path.join(
        os.path.dirname(os.path.abspath(__file__)), "..", "icons")
    os.makedirs(out, exist_ok=True)
    pngs = {size: png(size, draw(size)) for size in (32, 128, 256)}
    files = {
        "32x32.png": pngs[32],
        "128x128.png": pngs[128],
        "128x128@2x.png": pngs[256],
        "icon.icns": icns([(b"ic07", pngs[128]), (b"ic08", pngs[256])]),
        "icon.ico": ico([(32, pngs[32]), (128, pngs[128]), (256, pngs[256])]),
    }
    for name, data in files.items():
        with open(os.path.join(out, name), "wb") as f:
            f.write(data)


if __name__ == "__main__":
    main()
