#!/usr/bin/env python3
"""Draws the program's pictures as PNG files (standard library only).

Run once from this folder; the PNGs it writes are committed:
  merge.png       the merge button: a green plus in a grey ring, 48 px
  folder.png      the choose-folder button: a yellow folder, 32 px
  arrow.png       the arrow of the drop-down lists, 16 px
  icons/txtmerge-<n>.png   the application icon at 16, 32, 48, 64, 128, 256 px
"""
import os
import struct
import zlib

SAMPLES = 4  # per axis, for smooth edges


def rounded_rect(x0, y0, x1, y1, r):
    def inside(x, y):
        if x < x0 or x > x1 or y < y0 or y > y1:
            return False
        cx = min(max(x, x0 + r), x1 - r)
        cy = min(max(y, y0 + r), y1 - r)
        return (x - cx) ** 2 + (y - cy) ** 2 <= r * r
    return inside


def circle(cx, cy, r):
    return lambda x, y: (x - cx) ** 2 + (y - cy) ** 2 <= r * r


def ring(cx, cy, r_out, r_in):
    return lambda x, y: r_in * r_in <= (x - cx) ** 2 + (y - cy) ** 2 <= r_out * r_out


def polygon(points):
    def inside(x, y):
        result = False
        j = len(points) - 1
        for i, (xi, yi) in enumerate(points):
            xj, yj = points[j]
            if (yi > y) != (yj > y) and x < (xj - xi) * (y - yi) / (yj - yi) + xi:
                result = not result
            j = i
        return result
    return inside


def plus(cx, cy, half_len, half_width, r):
    h = rounded_rect(cx - half_len, cy - half_width, cx + half_len, cy + half_width, r)
    v = rounded_rect(cx - half_width, cy - half_len, cx + half_width, cy + half_len, r)
    return lambda x, y: h(x, y) or v(x, y)


def render(size, shapes):
    """shapes: (test in 0..1 coordinates, (r, g, b, a)) painted in order."""
    rows = []
    step = 1.0 / (size * SAMPLES)
    for py in range(size):
        row = bytearray([0])
        for px in range(size):
            acc = [0.0, 0.0, 0.0, 0.0]
            for sy in range(SAMPLES):
                y = (py * SAMPLES + sy + 0.5) * step
                for sx in range(SAMPLES):
                    x = (px * SAMPLES + sx + 0.5) * step
                    colour = None
                    for test, rgba in reversed(shapes):
                        if test(x, y):
                            colour = rgba
                            break
                    if colour:
                        a = colour[3] / 255.0
                        acc[0] += colour[0] * a
                        acc[1] += colour[1] * a
                        acc[2] += colour[2] * a
                        acc[3] += a
            n = SAMPLES * SAMPLES
            alpha = acc[3] / n
            if alpha > 0:
                rgb = [round(acc[i] / acc[3]) for i in range(3)]
            else:
                rgb = [0, 0, 0]
            row += bytes(rgb + [round(alpha * 255)])
        rows.append(bytes(row))
    return rows


def write_png(path, size, rows):
    def chunk(kind, data):
        body = kind + data
        return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body) & 0xFFFFFFFF)

    header = struct.pack(">IIBBBBB", size, size, 8, 6, 0, 0, 0)
    data = zlib.compress(b"".join(rows), 9)
    with open(path, "wb") as out:
        out.write(b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) + chunk(b"IDAT", data)
                  + chunk(b"IEND", b""))


GREEN = (46, 160, 67, 255)
GREEN_DARK = (30, 120, 48, 255)
GREY = (150, 150, 150, 255)
WHITE = (255, 255, 255, 255)
YELLOW = (250, 200, 60, 255)
YELLOW_DARK = (220, 160, 30, 255)
PAPER_EDGE = (120, 130, 140, 255)
TEXT_LINE = (170, 180, 190, 255)
BLUE = (40, 110, 200, 255)


def merge_picture():
    return [
        (circle(0.5, 0.5, 0.47), (250, 250, 250, 255)),
        (ring(0.5, 0.5, 0.47, 0.40), GREY),
        (plus(0.5, 0.5, 0.27, 0.085, 0.03), GREEN),
    ]


def folder_picture():
    return [
        (polygon([(0.06, 0.20), (0.38, 0.20), (0.46, 0.30), (0.94, 0.30),
                  (0.94, 0.84), (0.06, 0.84)]), YELLOW_DARK),
        (rounded_rect(0.06, 0.36, 0.94, 0.84, 0.03), YELLOW),
    ]


def arrow_picture():
    return [(polygon([(0.22, 0.36), (0.78, 0.36), (0.50, 0.68)]), (96, 96, 96, 255))]


def sheet(x0, y0, x1, y1):
    edge = 0.025
    shapes = [
        (rounded_rect(x0, y0, x1, y1, 0.03), PAPER_EDGE),
        (rounded_rect(x0 + edge, y0 + edge, x1 - edge, y1 - edge, 0.02), WHITE),
    ]
    y = y0 + 0.12
    while y < y1 - 0.08:
        shapes.append((rounded_rect(x0 + 0.08, y, x1 - 0.08, y + 0.04, 0.01), TEXT_LINE))
        y += 0.10
    return shapes


def application_icon():
    shapes = []
    shapes += sheet(0.08, 0.04, 0.58, 0.66)
    shapes += sheet(0.26, 0.18, 0.76, 0.80)
    shapes.append((circle(0.70, 0.72, 0.27), WHITE))
    shapes.append((circle(0.70, 0.72, 0.24), GREEN_DARK))
    shapes.append((circle(0.70, 0.72, 0.21), GREEN))
    shapes.append((plus(0.70, 0.72, 0.13, 0.045, 0.015), WHITE))
    return shapes


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    os.makedirs(os.path.join(here, "icons"), exist_ok=True)
    write_png(os.path.join(here, "merge.png"), 48, render(48, merge_picture()))
    write_png(os.path.join(here, "folder.png"), 32, render(32, folder_picture()))
    write_png(os.path.join(here, "arrow.png"), 16, render(16, arrow_picture()))
    for size in (16, 32, 48, 64, 128, 256):
        write_png(os.path.join(here, "icons", "txtmerge-%d.png" % size), size,
                  render(size, application_icon()))


if __name__ == "__main__":
    main()
