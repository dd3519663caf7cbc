"""Compares the ink of a metafile played by the player with the PNG its making tool draws of the
same picture.

Usage: outside_png_peer.py PLAYED.png REFERENCE.png [NAME=LIMIT ...] [probe=X,Y ...]. Both
pictures have one size; ink is every pixel that differs from the picture's most common colour
(the background). The fonts of the two differ and a line may fall one pixel apart, so each mask
is dilated by RADIUS pixels before the other's ink is looked for in it:
  precision: the share of the played ink that lies near the reference's ink,
  recall:    the share of the reference's ink that lies near the played ink,
  IoU:       intersection over union of the two dilated masks.
NAME=LIMIT sets another limit for one of them. The masks say nothing of colour: each probe names
a pixel of the reference's ink (X from the left, Y from the top), whose colour the played picture
must show within RADIUS pixels of it. Prints the scores and probes and exits 1 when a score is
below its limit, a probe fails, or the sizes differ.
"""
import sys

import numpy as np
from PIL import Image
from scipy import ndimage

RADIUS = 2
# Largest difference of a component between two colours taken as one.
COLOUR_SLACK = 60
LIMITS = {"precision": 0.90, "recall": 0.90, "iou": 0.75}


def picture(path):
    """The RGB pixels and the ink mask."""
    rgb = np.asarray(Image.open(path).convert("RGB"), dtype=np.int32)
    packed = rgb[..., 0] << 16 | rgb[..., 1] << 8 | rgb[..., 2]
    values, counts = np.unique(packed, return_counts=True)
    return rgb, packed != values[np.argmax(counts)]


def probe(played_rgb, reference_rgb, reference_ink, x, y):
    """True when the reference's ink colour at (x, y) is in the played picture near it."""
    if not reference_ink[y, x]:
        print("probe %d,%d: no ink in the reference" % (x, y))
        return False
    want = reference_rgb[y, x]
    near = played_rgb[max(y - RADIUS, 0):y + RADIUS + 1, max(x - RADIUS, 0):x + RADIUS + 1]
    found = bool((np.abs(near - want) <= COLOUR_SLACK).all(axis=-1).any())
    colours = sorted({tuple(int(v) for v in p) for p in near.reshape(-1, 3)})
    print("probe %d,%d: reference colour %s %s near it; played colours there %s"
          % (x, y, tuple(int(v) for v in want), "found" if found else "MISSING", colours))
    return found


def main():
    probes = []
    for item in sys.argv[3:]:
        name, value = item.split("=")
        if name == "probe":
            probes.append(tuple(int(v) for v in value.split(",")))
        else:
            LIMITS[name] = float(value)
    (played_rgb, played), (reference_rgb, reference) = picture(sys.argv[1]), picture(sys.argv[2])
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
    probed = [probe(played_rgb, reference_rgb, reference, x, y) for x, y in probes]
    return 0 if all(scores[k] >= LIMITS[k] for k in LIMITS) and all(probed) else 1


if __name__ == "__main__":
    sys.exit(main())
