"""Compares the ink of a metafile played by the player with the PNG its making tool draws of the
same picture.

Usage: outside_png_peer.py PLAYED.png REFERENCE.png [NAME=LIMIT ...]. Both pictures have one
size; ink is every pixel that differs from the picture's most common colour (the background). The
fonts of the two differ and a line may fall one pixel apart, so each mask is dilated by RADIUS
pixels before the other's ink is looked for in it:
  precision: the share of the played ink that lies near the reference's ink,
  recall:    the share of the reference's ink that lies near the played ink,
  IoU:       intersection over union of the two dilated masks.
Prints the three and exits 1 when one is below its limit (or the sizes differ). NAME=LIMIT
sets another limit for one of them.
"""
import sys

import numpy as np
from PIL import Image
from scipy import ndimage

RADIUS = 2
LIMITS = {"precision": 0.90, "recall": 0.90, "iou": 0.75}


def ink(path):
    rgb = np.asarray(Image.open(path).convert("RGB"), dtype=np.uint32)
    packed = rgb[..., 0] << 16 | rgb[..., 1] << 8 | rgb[..., 2]
    values, counts = np.unique(packed, return_counts=True)
    return packed != values[np.argmax(counts)]


def main():
    for item in sys.argv[3:]:
        name, value = item.split("=")
        LIMITS[name] = float(value)
    played, reference = ink(sys.argv[1]), ink(sys.argv[2])
    if played.shape != reference.shape:
        print("sizes differ:", played.shape, reference.shape)
        return 1
    disc = ndimage.generate_binary_structure(2, 1)
    near = lambda m: ndimage.binary_dilation(m, disc, iterations=RADIUS)
    near_played, near_reference = near(played), near(reference)
    scores = {
        "precision": (played & near_reference).sum() / max(played.sum(), 1),
        "recall": (reference & near_played).sum() / max(reference.sum(), 1),
        "iou": (near_played & near_reference).sum() / max((near_played | near_reference).sum(), 1),
    }
    print("ink: played %d, reference %d pixels; within %d px:" % (played.sum(), reference.sum(),
                                                                  RADIUS),
          " ".join("%s %.3f (limit %.2f)" % (k, v, LIMITS[k]) for k, v in scores.items()))
    return 0 if all(scores[k] >= LIMITS[k] for k in LIMITS) else 1


if __name__ == "__main__":
    sys.exit(main())
