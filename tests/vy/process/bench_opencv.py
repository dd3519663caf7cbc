#!/usr/bin/python3
"""Times OpenCV on one core for the frame chain's operations, to set beside bench_process:
a direct 7x7 filter2D on float32 input (the blur's peer), Sobel magnitude and threshold."""
import timeit

import cv2
import numpy as np

cv2.setNumThreads(1)


def frame(width, height):
    y, x = np.mgrid[0:height, 0:width]
    rng = np.random.default_rng(7)
    v = ((x // 40 + y // 30) % 2) * 120 + 60 + rng.integers(0, 16, (height, width))
    return v.astype(np.uint8)


def best_ms(fn, runs=200):
    return min(timeit.repeat(fn, number=runs, repeat=5)) / runs * 1000


r = np.arange(7) - 3
bell = np.exp(-(r[:, None] ** 2 + r[None, :] ** 2) / 2.0).astype(np.float32)
bell /= bell.sum()
for w, h in ((640, 480), (1920, 1080)):
    f = frame(w, h).astype(np.float32)
    ms = best_ms(lambda: cv2.filter2D(f, -1, bell, borderType=cv2.BORDER_REFLECT))
    print(f"filter2D 7x7 float32 {w}x{h}: {ms:.3f} ms")
g = frame(640, 480)
ms = best_ms(lambda: cv2.magnitude(cv2.Sobel(g, cv2.CV_32F, 1, 0), cv2.Sobel(g, cv2.CV_32F, 0, 1)))
print(f"Sobel magnitude 640x480: {ms:.3f} ms")
ms = best_ms(lambda: cv2.threshold(g, 76, 127, cv2.THRESH_BINARY))
print(f"threshold 640x480: {ms:.3f} ms")
