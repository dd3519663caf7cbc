#!/usr/bin/python3
"""Peer results for the processing tests, from OpenCV, SciPy and NumPy.

Usage: peer_process.py DIR WIDTH HEIGHT. Reads DIR/grey.raw and DIR/bimodal.raw (bytes,
line by line) and writes beside them:
  blur_f32.raw   Gaussian blur (s = 1) as bytes, summed in float32 rows outer, taps inner
  blur_scipy.raw scipy.ndimage.correlate with the normalised kernel, mode='reflect' (float64)
  sobel.raw      cv2.Sobel magnitude, square root truncated and clamped to 255 (bytes)
  threshold.raw  cv2.threshold(grey, 127, 127, THRESH_BINARY) (bytes)
  otsu.raw       cv2.threshold(bimodal, 0, 1, THRESH_BINARY + THRESH_OTSU) (bytes)
"""
import os
import sys

import cv2
import numpy as np
from scipy import ndimage


def read(path, width, height):
    return np.fromfile(path, dtype=np.uint8).reshape(height, width)


def bell():
    """The 7x7 kernel of s = 1: exp of the float32 product r^2 x k, k = -1 / (2 s^2)."""
    k = np.float32(-1.0) / (np.float32(2.0) * np.float32(1.0) * np.float32(1.0))
    kern = np.empty((7, 7), np.float32)
    for i in range(7):
        for j in range(7):
            r2 = np.float32((i - 3) ** 2 + (j - 3) ** 2)
            kern[i, j] = np.float32(np.exp(np.float64(r2 * k)))
    return kern


def blur_float32(img, kern):
    h, w = img.shape
    divisor = np.float32(0)
    for v in kern.ravel():
        divisor = np.float32(divisor + v)
    padded = np.pad(img, 3, mode="symmetric").astype(np.float32)
    acc = np.zeros((h, w), np.float32)
    for i in range(7):
        for j in range(7):
            acc = acc + padded[i:i + h, j:j + w] * kern[i, j]
    q = acc / divisor
    q = np.where(q > 255, np.float32(255), np.where(q > 0, q, np.float32(0)))
    return np.trunc(q).astype(np.uint8)


def main():
    folder, width, height = sys.argv[1], int(sys.argv[2]), int(sys.argv[3])
    grey = read(os.path.join(folder, "grey.raw"), width, height)
    bimodal = read(os.path.join(folder, "bimodal.raw"), width, height)
    kern = bell()
    blur_float32(grey, kern).tofile(os.path.join(folder, "blur_f32.raw"))
    k64 = kern.astype(np.float64)
    ndimage.correlate(grey.astype(np.float64), k64 / k64.sum(), mode="reflect").tofile(
        os.path.join(folder, "blur_scipy.raw"))
    gx = cv2.Sobel(grey, cv2.CV_64F, 1, 0, ksize=3)
    gy = cv2.Sobel(grey, cv2.CV_64F, 0, 1, ksize=3)
    mag = np.minimum(np.floor(np.sqrt(gx * gx + gy * gy)), 255).astype(np.uint8)
    mag.tofile(os.path.join(folder, "sobel.raw"))
    cv2.threshold(grey, 127, 127, cv2.THRESH_BINARY)[1].tofile(os.path.join(folder, "threshold.raw"))
    otsu = cv2.threshold(bimodal, 0, 1, cv2.THRESH_BINARY + cv2.THRESH_OTSU)[1]
    otsu.tofile(os.path.join(folder, "otsu.raw"))


if __name__ == "__main__":
    main()
