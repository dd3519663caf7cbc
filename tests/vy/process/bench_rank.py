#!/usr/bin/python3
"""Times SciPy and OpenCV on one core for the rank filters of bench_rank, on the same
640x480 image: scipy.ndimage.median_filter (5) and maximum_filter (3) with mode='reflect',
cv2.medianBlur (5) and cv2.dilate with a 3x3 square (the maximum)."""
import timeit

import cv2
import numpy as np
from scipy import ndimage

cv2.setNumThreads(1)


def frame():
    """bench_rank's image: the same chessboard and the same generator's noise."""
    y, x = np.mgrid[0:480, 0:640]
    seed, noise = 7, np.empty(640 * 480, np.uint8)
    for i in range(noise.size):
        seed = (seed * 1664525 + 1013904223) & 0xFFFFFFFF
        noise[i] = seed >> 28
    return (((x // 40 + y // 30) % 2) * 120 + 60 + noise.reshape(480, 640)).astype(np.uint8)


def best_ms(fn, runs):
    return min(timeit.repeat(fn, number=runs, repeat=5)) / runs * 1000


g = frame()
square = np.ones((3, 3), np.uint8)
for label, fn, runs in (
        ("scipy median_filter 5", lambda: ndimage.median_filter(g, size=5, mode="reflect"), 5),
        ("cv2.medianBlur 5", lambda: cv2.medianBlur(g, 5), 200),
        ("scipy maximum_filter 3", lambda: ndimage.maximum_filter(g, size=3, mode="reflect"), 50),
        ("cv2.dilate 3x3", lambda: cv2.dilate(g, square, borderType=cv2.BORDER_REFLECT), 500)):
    print(f"{label} 640x480: {best_ms(fn, runs):.3f} ms")
