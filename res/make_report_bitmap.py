#!/usr/bin/env python3
"""Draws bitmap 2300 of the module: ten 16x16 images side by side (160x16,
24 bits per pixel) on the magenta mask colour, written as a Windows BMP.

Images, left to right: check mark, cross, start triangle, stop square,
pause bars, up arrow, down arrow, clock, dot, hand-back arrow.
Run it to regenerate Report.bmp; the build embeds that file."""
import math
import struct
import sys

W, H = 160, 16
MAGENTA = (255, 0, 255)
px = [[MAGENTA for _ in range(W)] for _ in range(H)]


def put(img, x, y, color):
    if 0 <= x < 16 and 0 <= y < 16:
        px[y][img * 16 + x] = color


def line(img, x0, y0, x1, y1, color, width=1):
    steps = max(abs(x1 - x0), abs(y1 - y0), 1)
    for i in range(steps + 1):
        x = round(x0 + (x1 - x0) * i / steps)
        y = round(y0 + (y1 - y0) * i / steps)
        for dx in range(width):
            for dy in range(width):
                put(img, x + dx, y + dy, color)


def rect(img, x0, y0, x1, y1, color):
    for y in range(y0, y1 + 1):
        for x in range(x0, x1 + 1):
            put(img, x, y, color)


GREEN, RED, BLUE, DARK, GREY, ORANGE = (0, 128, 0), (192, 0, 0), (0, 64, 160), (32, 32, 32), (128, 128, 128), (224, 128, 0)

# 0 check mark
line(0, 3, 8, 6, 11, GREEN, 2)
line(0, 6, 11, 12, 4, GREEN, 2)
# 1 cross
line(1, 3, 3, 12, 12, RED, 2)
line(1, 12, 3, 3, 12, RED, 2)
# 2 start triangle
for y in range(3, 13):
    line(2, 4, y, 4 + (5 - abs(y - 8)) * 2, y, GREEN)
# 3 stop square
rect(3, 4, 4, 11, 11, RED)
# 4 pause bars
rect(4, 4, 3, 6, 12, BLUE)
rect(4, 9, 3, 11, 12, BLUE)
# 5 up arrow
for i in range(5):
    line(5, 7 - i, 3 + i, 8 + i, 3 + i, DARK)
rect(5, 6, 8, 9, 12, DARK)
# 6 down arrow
rect(6, 6, 3, 9, 7, DARK)
for i in range(5):
    line(6, 3 + i, 8 + i, 12 - i, 8 + i, DARK)
# 7 clock
for a in range(0, 360, 6):
    put(7, round(7.5 + 6 * math.cos(math.radians(a))), round(7.5 + 6 * math.sin(math.radians(a))), DARK)
line(7, 8, 8, 8, 4, DARK)
line(7, 8, 8, 11, 8, DARK)
# 8 dot
for y in range(16):
    for x in range(16):
        if (x - 7.5) ** 2 + (y - 7.5) ** 2 <= 12:
            put(8, x, y, ORANGE)
# 9 hand-back arrow
line(9, 12, 4, 12, 9, BLUE, 2)
line(9, 4, 9, 13, 9, BLUE, 2)
line(9, 4, 9, 7, 6, BLUE, 2)
line(9, 4, 10, 7, 13, BLUE, 2)

row_bytes = W * 3  # 480, already a multiple of 4
pixels = bytearray()
for y in reversed(range(H)):  # bottom-up rows
    for x in range(W):
        r, g, b = px[y][x]
        pixels += bytes((b, g, r))
header = struct.pack('<2sIHHI', b'BM', 14 + 40 + len(pixels), 0, 0, 54)
info = struct.pack('<IiiHHIIiiII', 40, W, H, 1, 24, 0, len(pixels), 2835, 2835, 0, 0)
out = sys.argv[1] if len(sys.argv) > 1 else 'Report.bmp'
with open(out, 'wb') as f:
    f.write(header + info + pixels)
