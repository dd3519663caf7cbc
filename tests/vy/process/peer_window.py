#!/usr/bin/python3
"""SciPy peer of the neighbourhood operations, with mode='reflect' (the edge sample repeated).

Usage: peer_window.py DIR compass|rank WIDTH HEIGHT.
  compass: bytes.raw, ints.raw, floats.raw (one plane each), kernels k5.raw, k7.raw (int32)
    and kf.raw (float32 3x3), and the library's compass_b5, compass_i7 (int kernels on bytes
    and ints), compass_ff, compass_bf (the float kernel on floats and bytes). Expected: the
    largest absolute scipy.ndimage.correlate response over the kernel's eight 45-degree turns,
    divided by the kernel's sum (1 for 0), truncated toward zero, bytes clamped to 0..255.
  rank: rank_T.raw (three planes) for T in u8 u16 i32 f32, thresholds.raw (int32 pairs:
    range contrast, local max), and the library's FILTER_T_N for n = 3, 5, 7: median, max,
    min (scipy's filters), range, closest, and for the integer types contrast and localmax
    (plane 0 only, the other planes left at 0).
Results must be identical. Prints each difference; exit status 1 if any.
"""
import os
import sys

import numpy as np
from scipy import ndimage

folder, mode, width, height = sys.argv[1], sys.argv[2], int(sys.argv[3]), int(sys.argv[4])
failures = []


def load(name, dtype, shape):
    return np.fromfile(os.path.join(folder, name + ".raw"), dtype=dtype).reshape(shape)


def compare(label, ours, want):
    bad = np.argwhere(ours != want)
    for index in bad[:4]:
        i = tuple(index)
        failures.append(f"{label}{list(i)}: ours {ours[i]!r}, scipy {want[i]!r}")


def turn(k):
    """45 degrees clockwise for sides 3, 5 and 7: ring r about the centre moves r places."""
    n = k.shape[0]
    if n not in (3, 5, 7):
        return k.copy()
    out, c = k.copy(), n // 2
    for r in range(1, c + 1):
        lo, hi = c - r, c + r
        ring = ([(lo, x) for x in range(lo, hi)] + [(y, hi) for y in range(lo, hi)] +
                [(hi, x) for x in range(hi, lo, -1)] + [(y, lo) for y in range(hi, lo, -1)])
        for i, p in enumerate(ring):
            out[ring[(i + r) % len(ring)]] = k[p]
    return out


def compass(src, kernel, out_dtype):
    k = kernel.copy()
    best = None
    for _ in range(8):
        if k.dtype.kind == "f":
            r = np.abs(ndimage.correlate(src.astype(np.float64), k.astype(np.float64), mode="reflect"))
        else:
            r = np.abs(ndimage.correlate(src.astype(np.int64), k.astype(np.int64), mode="reflect"))
        best = r if best is None else np.maximum(best, r)
        k = turn(k)
    divisor = kernel.sum(dtype=kernel.dtype)
    divisor = divisor if divisor != 0 else kernel.dtype.type(1)
    if kernel.dtype.kind == "f" or out_dtype == np.float32:
        q = best / np.float64(divisor)
        if out_dtype == np.float32:
            return q.astype(np.float32)
    else:
        q = best // abs(int(divisor)) * (1 if divisor > 0 else -1)
    if out_dtype == np.uint8:
        q = np.clip(q, 0, 255)
    return np.trunc(q).astype(out_dtype)


def run_compass():
    shape = (height, width)
    b = load("bytes", np.uint8, shape)
    i = load("ints", np.int32, shape)
    f = load("floats", np.float32, shape)
    k5 = load("k5", np.int32, (5, 5))
    k7 = load("k7", np.int32, (7, 7))
    kf = load("kf", np.float32, (3, 3))
    compare("compass bytes 5x5", load("compass_b5", np.uint8, shape), compass(b, k5, np.uint8))
    compare("compass ints 7x7", load("compass_i7", np.int32, shape), compass(i, k7, np.int32))
    compare("compass floats", load("compass_ff", np.float32, shape), compass(f, kf, np.float32))
    compare("compass bytes float kernel", load("compass_bf", np.uint8, shape), compass(b, kf, np.uint8))


def per_plane(fn, planes, n):
    return np.stack([fn(p, size=n, mode="reflect") for p in planes])


def run_rank():
    types = {"u8": np.uint8, "u16": np.uint16, "i32": np.int32, "f32": np.float32}
    thresholds = np.fromfile(os.path.join(folder, "thresholds.raw"), dtype=np.int32).reshape(4, 2)
    shape = (3, height, width)
    for t, (name, dtype) in enumerate(types.items()):
        src = load(f"rank_{name}", dtype, shape)
        for n in (3, 5, 7):
            def ours(filter_name, out_dtype=dtype):
                return load(f"{filter_name}_{name}_{n}", out_dtype, shape)

            label = f" {name} n={n}"
            hi = per_plane(ndimage.maximum_filter, src, n)
            lo = per_plane(ndimage.minimum_filter, src, n)
            compare("median" + label, ours("median"), per_plane(ndimage.median_filter, src, n))
            compare("max" + label, ours("max"), hi)
            compare("min" + label, ours("min"), lo)
            if dtype == np.float32:
                compare("range" + label, ours("range"), hi - lo)
                compare("closest" + label, ours("closest"), np.where(src - lo < hi - src, lo, hi))
                continue
            h64, l64, c64 = hi.astype(np.int64), lo.astype(np.int64), src.astype(np.int64)
            compare("range" + label, ours("range"), (h64 - l64).astype(dtype))
            compare("closest" + label, ours("closest"), np.where(c64 - l64 < h64 - c64, lo, hi))
            total = h64 + l64
            half = np.where(total < 0, -((-total) // 2), total // 2)
            contrast = np.zeros(shape, np.uint8)
            contrast[0] = (h64[0] - l64[0] >= thresholds[t][0]) & (c64[0] >= half[0])
            compare("range contrast" + label, ours("contrast", np.uint8), contrast)
            local = np.zeros(shape, np.uint8)
            local[0] = (c64[0] >= thresholds[t][1]) & (c64[0] >= h64[0])
            compare("local max" + label, ours("localmax", np.uint8), local)


{"compass": run_compass, "rank": run_rank}[mode]()
for line in failures:
    print(line)
sys.exit(1 if failures else 0)
