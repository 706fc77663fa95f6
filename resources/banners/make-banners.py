#!/usr/bin/env python3
"""Draws the two product banner pictures (906 x 288, RGBA) with nothing but the standard library.

Each is a dark abstract picture whose opacity rises from about 65 % on the left to about 90 %
on the right, with fully transparent outer columns, so that the banner's background shows
through. Run from this folder: python3 make-banners.py
"""
import math
import struct
import zlib

WIDTH, HEIGHT = 906, 288


def write_png(path, pixels):
    rows = b"".join(b"\x00" + bytes(row) for row in pixels)

    def chunk(kind, data):
        body = kind + data
        return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body) & 0xFFFFFFFF)

    header = struct.pack(">IIBBBBB", WIDTH, HEIGHT, 8, 6, 0, 0, 0)
    with open(path, "wb") as out:
        out.write(b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) + chunk(b"IDAT", zlib.compress(rows, 9)) + chunk(b"IEND", b""))


def draw(path, base, glow, shape):
    pixels = []
    for y in range(HEIGHT):
        row = bytearray()
        for x in range(WIDTH):
            if x < 2 or x >= WIDTH - 2:
                row += b"\x00\x00\x00\x00"
                continue
            u, v = x / (WIDTH - 1), y / (HEIGHT - 1)
            light = shape(u, v)
            colour = [min(255, int(b + (g - b) * light)) for b, g in zip(base, glow)]
            alpha = int(255 * (0.65 + 0.25 * u))
            row += bytes(colour + [alpha])
        pixels.append(row)
    write_png(path, pixels)


def orvix(u, v):
    # Three soft orange bands sweeping up to the right, like a level meter in motion.
    bands = sum(max(0.0, 1.0 - abs(v - (0.9 - 0.6 * u) - k * 0.22) * 9.0) for k in (-1, 0, 1))
    return min(1.0, 0.15 + 0.55 * bands * u)


def lumo(u, v):
    # Concentric blue rings around a point on the right, like a sound wave.
    d = math.hypot((u - 0.78) * 3.1, v - 0.5)
    ring = 0.5 + 0.5 * math.cos(d * 28.0)
    return min(1.0, 0.1 + 0.6 * ring * max(0.0, 1.0 - d / 1.6))


draw("banner-orvix.png", (34, 10, 6), (210, 96, 30), orvix)
draw("banner-lumo.png", (8, 16, 40), (40, 140, 230), lumo)
