# Writes the layout fixtures of the frame tests with peer libraries (PIL, OpenCV): one small
# picture in each colour layout and format, and multi-image files for playback.
#   make_layouts.py <directory>
import os
import sys

import cv2
import numpy as np
from PIL import Image

W, H = 6, 4
out = sys.argv[1]
os.makedirs(out, exist_ok=True)
x, y = np.meshgrid(np.arange(W), np.arange(H))  # y = 0 is the top row
rgb = np.dstack([40 * x + 10, 60 * y + 20, 200 - 30 * x]).astype(np.uint8)
grey = (20 * x + 40 * y + 10).astype(np.uint8)
index = ((x + 2 * y) % 8).astype(np.uint8)
palette = [v for i in range(8) for v in (i * 30, 255 - i * 30, (i * 70) % 256)]


def path(name):
    return os.path.join(out, name)


def paletted():
    image = Image.fromarray(index, "P")
    image.putpalette(palette + [0] * (768 - len(palette)))
    return image


rgba = np.dstack([rgb, np.full((H, W), 128, np.uint8)])
for ext in ("png", "tif"):
    Image.fromarray(rgb, "RGB").save(path(f"{ext}_rgb.{ext}"))
    Image.fromarray(rgba, "RGBA").save(path(f"{ext}_rgba.{ext}"))
    Image.fromarray(grey, "L").save(path(f"{ext}_grey.{ext}"))
    paletted().save(path(f"{ext}_palette.{ext}"))
    # 16-bit samples: v * 257, so that the top byte is v again.
    cv2.imwrite(path(f"{ext}_16.{ext}"), rgb[:, :, ::-1].astype(np.uint16) * 257)
Image.fromarray(rgb, "RGB").convert("CMYK").save(path("tif_cmyk.tif"))
paletted().save(path("gif_palette.gif"))

# Playback: solid images whose red level tells the image number.
def solid(red, width=W):
    return Image.fromarray(np.full((H, width, 3), (red, 0, 0), np.uint8), "RGB")


first, *rest = [solid(10 * (k + 1)) for k in range(3)]
first.save(path("multi.tif"), save_all=True, append_images=rest)
first, *rest = [solid(10), solid(20), solid(30, W + 2), solid(40)]
first.save(path("mixed.tif"), save_all=True, append_images=rest)
