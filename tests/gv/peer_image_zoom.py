"""Compares images the drawing library put with zoom on an RGB canvas with PIL's
nearest-neighbour resize of the same image region pasted at the same place.

Usage: peer_image_zoom.py DIR. DIR holds cases.txt (one case a line: name, iw, ih, x, y, w, h,
xmin, xmax, ymin, ymax, canvas size) and for each case NAME.src (the image) and NAME.out (the
canvas), each three raw planes, row 0 at the bottom. Source pixel (i, j) has red 10 i and
green 10 j, so every canvas pixel tells which source pixel it took.

Checks: the canvas pixels covered by the image are exactly those PIL covers (the target
rectangle clipped to the canvas); every covered pixel took a source pixel at most one column
and one row from PIL's choice (the library samples at trunc(i * span / w + 0.5), PIL at the
target pixel's centre); an unzoomed put matches exactly; the rest of the canvas stays white. Prints one line per case and exits 1 when a case fails.
"""
import sys

import numpy as np
from PIL import Image


def planes(path, w, h):
    data = np.fromfile(path, np.uint8)
    return data.reshape(3, h, w).transpose(1, 2, 0).astype(np.int32)


def check(d, fields):
    name = fields[0]
    iw, ih, x, y, w, h, xmin, xmax, ymin, ymax, n = map(int, fields[1:])
    xmax = xmax or iw - 1
    ymax = ymax or ih - 1
    src = planes(f"{d}/{name}.src", iw, ih)
    out = planes(f"{d}/{name}.out", n, n)
    region = src[ymin:ymax + 1, xmin:xmax + 1].astype(np.uint8)
    zoomed = np.asarray(Image.fromarray(region, "RGB").resize((w, h), Image.NEAREST), np.int32)
    want = np.full((n, n, 3), 255, np.int32)
    x0, y0, x1, y1 = max(x, 0), max(y, 0), min(x + w, n), min(y + h, n)
    want[y0:y1, x0:x1] = zoomed[y0 - y:y1 - y, x0 - x:x1 - x]

    covered_out = np.any(out != 255, axis=2)
    covered_want = np.any(want != 255, axis=2)
    if not np.array_equal(covered_out, covered_want):
        return f"FAIL {name}: covered pixels differ ({int(np.sum(covered_out ^ covered_want))})"
    col_out, row_out = out[..., 0] // 10, out[..., 1] // 10
    col_want, row_want = want[..., 0] // 10, want[..., 1] // 10
    dc = np.abs(col_out - col_want)[covered_want]
    dr = np.abs(row_out - row_want)[covered_want]
    worst = int(max(dc.max(initial=0), dr.max(initial=0)))
    differ = int(np.sum((dc > 0) | (dr > 0)))
    exact = w == xmax - xmin + 1 and h == ymax - ymin + 1
    if worst > 1 or (exact and differ):
        return f"FAIL {name}: source offset up to {worst}, {differ} pixels differ"
    return f"ok {name}: {int(covered_want.sum())} pixels, {differ} one source pixel off"


def main():
    d = sys.argv[1]
    failed = False
    with open(f"{d}/cases.txt") as f:
        for line in f:
            result = check(d, line.split())
            failed |= result.startswith("FAIL")
            print(result)
    sys.exit(1 if failed else 0)


if __name__ == "__main__":
    main()
