"""Draws the shapes of a shape list with cairo (antialiasing off, even-odd fill) or PIL's
ImageDraw and compares them with the canvases the drawing library wrote.

Usage: peer_raster.py DIR. DIR holds shapes.txt (one shape a line: name, kind, options and
numbers) and NAME.ppm for each shape, row 0 of the file being canvas row 0. Coordinates are
canvas pixels; pixel (x, y) is the unit square whose centre is (x + 0.5, y + 0.5), and the
peer draws in those units, so both sides use the same numbers. Prints one line per shape and
exits 1 when a shape fails its check.

Checks: "line": the same number of pixels, both ends set, every pixel within 0.71 px of the
ideal segment. "outline": every pixel that differs lies within 1 px of the shape's outline,
and for fills fewer than 3% of the peer's pixels differ. "stroke" (wide lines): every pixel that differs lies within 1 px of the outline.
"exact": the same pixels and colours.
"""
import math
import sys

import cairo
import numpy as np
from PIL import Image, ImageDraw

LINE_MASKS = [0xFFFF, 0x0707, 0x1111, 0x0C3F, 0x111F]
HATCH_ROWS = [
    [0x00, 0x00, 0x00, 0xFF, 0x00, 0x00, 0x00, 0x00],
    [0x10] * 8,
    [0x01, 0x02, 0x04, 0x08, 0x10, 0x20, 0x40, 0x80],
    [0x80, 0x40, 0x20, 0x10, 0x08, 0x04, 0x02, 0x01],
    [0x10, 0x10, 0x10, 0xFF, 0x10, 0x10, 0x10, 0x10],
    [0x81, 0x42, 0x24, 0x18, 0x18, 0x24, 0x42, 0x81],
]


def read_ppm(path):
    with open(path, "rb") as f:
        data = f.read()
    fields, i = [], 2
    while len(fields) < 3:
        while data[i:i + 1].isspace():
            i += 1
        j = i
        while data[j:j + 1].isdigit():
            j += 1
        fields.append(int(data[i:j]))
        i = j
    w, h = fields[0], fields[1]
    pix = np.frombuffer(data[i + 1:i + 1 + w * h * 3], np.uint8).reshape(h, w, 3)
    return pix.astype(np.int32)


def packed(rgb):
    return (rgb[..., 0] << 16) | (rgb[..., 1] << 8) | rgb[..., 2]


class Peer:
    """A white cairo canvas of the shape's size, y as the canvas's y."""

    def __init__(self, w, h):
        self.w, self.h = w, h
        self.surface = cairo.ImageSurface(cairo.FORMAT_RGB24, w, h)
        self.cr = cairo.Context(self.surface)
        self.cr.set_antialias(cairo.ANTIALIAS_NONE)
        self.cr.set_fill_rule(cairo.FILL_RULE_EVEN_ODD)
        self.cr.set_source_rgb(1, 1, 1)
        self.cr.paint()
        self.cr.set_source_rgb(0, 0, 0)

    def colour(self, c):
        self.cr.set_source_rgb(((c >> 16) & 255) / 255, ((c >> 8) & 255) / 255, (c & 255) / 255)

    def image(self):
        self.surface.flush()
        stride = self.surface.get_stride()
        buf = np.frombuffer(self.surface.get_data(), np.uint8).reshape(self.h, stride)
        px = buf[:, : self.w * 4].reshape(self.h, self.w, 4).astype(np.int32)
        return (px[..., 2] << 16) | (px[..., 1] << 8) | px[..., 0]


def polygon_path(cr, pts):
    cr.move_to(pts[0][0] + 0.5, pts[0][1] + 0.5)
    for x, y in pts[1:]:
        cr.line_to(x + 0.5, y + 0.5)
    cr.close_path()


def ellipse_points(xc, yc, rx, ry, a1, a2, n=2000):
    """Points of the ideal elliptic arc (pixel-centre units), a1 to a2 counter-clockwise."""
    sweep = (a2 - a1) % 360 or 360
    t = np.radians(a1 + sweep * np.arange(n + 1) / n)
    return np.stack([xc + 0.5 + rx * np.cos(t), yc + 0.5 + ry * np.sin(t)], 1)


def segments_of(points, closed):
    p = np.asarray(points, float)
    q = np.roll(p, -1, 0) if closed else p[1:]
    return (p if closed else p[:-1]), q


def distance_to(px, py, starts, ends):
    """Least distance from each point to the segments."""
    pts = np.stack([px, py], 1)[:, None, :]
    a, b = starts[None, :, :], ends[None, :, :]
    ab = b - a
    t = np.clip(((pts - a) * ab).sum(2) / np.maximum((ab * ab).sum(2), 1e-12), 0, 1)
    d = pts - (a + t[..., None] * ab)
    return np.sqrt((d * d).sum(2)).min(1)


def mask_distance(mask, outline):
    """Distances from the centres of the set pixels to the outline segments."""
    ys, xs = np.nonzero(mask)
    if len(xs) == 0:
        return np.zeros(0)
    starts = np.concatenate([s for s, _ in outline])
    ends = np.concatenate([e for _, e in outline])
    out = np.empty(len(xs))
    for k in range(0, len(xs), 2000):
        out[k:k + 2000] = distance_to(xs[k:k + 2000] + 0.5, ys[k:k + 2000] + 0.5, starts, ends)
    return out


def dash_array(mask):
    """The cairo dash array and offset of a line-type mask along a horizontal line."""
    seq = [(mask >> ((16 - n) % 16)) & 1 for n in range(16)]
    if all(seq):
        return None, 0
    s = next(n for n in range(16) if seq[n] and not seq[n - 1])
    runs, n, cur = [], 0, 1
    for k in range(16):
        v = seq[(s + k) % 16]
        if v == cur:
            n += 1
        else:
            runs.append(n)
            n, cur = 1, v
    runs.append(n)
    return runs, (16 - s) % 16


def draw_shape(peer, kind, nums, opts):
    """Draws the shape on the peer; returns the outline segments for the distance check."""
    cr = peer.cr
    if kind == "line":
        x1, y1, x2, y2 = nums[:4]
        width = opts.get("width", 1)
        if width <= 1:
            return [segments_of([(x1 + 0.5, y1 + 0.5), (x2 + 0.5, y2 + 0.5)], False)]
        cr.set_line_width(width)
        cr.set_line_cap(cairo.LINE_CAP_BUTT)
        cr.move_to(x1 + 0.5, y1 + 0.5)
        cr.line_to(x2 + 0.5, y2 + 0.5)
        cr.stroke()
        ux, uy = x2 - x1, y2 - y1
        ln = math.hypot(ux, uy)
        nx, ny = -uy / ln * width / 2, ux / ln * width / 2
        quad = [(x1 + 0.5 + nx, y1 + 0.5 + ny), (x2 + 0.5 + nx, y2 + 0.5 + ny),
                (x2 + 0.5 - nx, y2 + 0.5 - ny), (x1 + 0.5 - nx, y1 + 0.5 - ny)]
        return [segments_of(quad, True)]
    if kind == "dashed":
        x1, y, x2 = nums[:3]
        dashes, offset = dash_array(LINE_MASKS[int(opts["type"])])
        cr.set_line_width(1)
        cr.set_line_cap(cairo.LINE_CAP_BUTT)
        if dashes:
            cr.set_dash(dashes, offset)
        cr.move_to(x1, y + 0.5)
        cr.line_to(x2 + 1, y + 0.5)
        cr.stroke()
        return []
    if kind in ("poly", "box"):
        if kind == "box":
            xmin, xmax, ymin, ymax = nums
            cr.rectangle(xmin, ymin, xmax - xmin + 1, ymax - ymin + 1)
            pts = [(xmin - 0.5, ymin - 0.5), (xmax + 0.5, ymin - 0.5), (xmax + 0.5, ymax + 0.5),
                   (xmin - 0.5, ymax + 0.5)]
        else:
            pts = list(zip(nums[0::2], nums[1::2]))
            polygon_path(cr, pts)
        fill_source(peer, opts)
        cr.fill()
        return [segments_of([(x + 0.5, y + 0.5) for x, y in pts], True)]
    if kind in ("arc", "sector", "ellipse"):
        xc, yc, w, h, a1, a2 = nums
        rx, ry = int(w) // 2, int(h) // 2
        curve = ellipse_points(xc, yc, rx, ry, a1, a2)
        if kind == "arc":
            return [segments_of(curve, False)]
        cr.save()
        cr.translate(xc + 0.5, yc + 0.5)
        cr.scale(rx + 0.5, ry + 0.5)
        if (a2 - a1) % 360 == 0:
            cr.arc(0, 0, 1, 0, 2 * math.pi)
        else:
            cr.move_to(0, 0)
            cr.arc(0, 0, 1, math.radians(a1), math.radians(a2))
            cr.close_path()
        cr.restore()
        fill_source(peer, opts)
        cr.fill()
        centre = np.array([[xc + 0.5, yc + 0.5]])
        out = [segments_of(curve, False)]
        if (a2 - a1) % 360:
            out.append(segments_of(np.concatenate([centre, curve[:1]]), False))
            out.append(segments_of(np.concatenate([curve[-1:], centre]), False))
        return out
    raise ValueError(kind)


def fill_source(peer, opts):
    """A hatch, stipple or pattern as a repeating surface anchored at the device origin."""
    style = opts.get("fill")
    if style is None:
        return
    tile = None
    if style == "hatch":
        rows = HATCH_ROWS[int(opts["hatch"])]
        tile = np.full((8, 8), 0xFFFFFF, np.uint32)
        for r in range(8):
            for c in range(8):
                if (rows[r] >> (7 - c)) & 1:
                    tile[r, c] = 0
    elif style in ("stipple", "pattern"):
        w, h = int(opts["tw"]), int(opts["th"])
        cells = [int(v, 16) for v in opts["cells"].split(",")]
        tile = np.array(cells, np.uint32).reshape(h, w)
        if style == "stipple":
            tile = np.where(tile != 0, 0, 0xFFFFFF).astype(np.uint32)
    surf = cairo.ImageSurface.create_for_data(bytearray(tile.astype("<u4").tobytes()),
                                              cairo.FORMAT_RGB24, tile.shape[1], tile.shape[0])
    pattern = cairo.SurfacePattern(surf)
    pattern.set_extend(cairo.EXTEND_REPEAT)
    pattern.set_filter(cairo.FILTER_NEAREST)
    peer.cr.set_source(pattern)


def pil_line(w, h, nums):
    img = Image.new("1", (w, h), 0)
    ImageDraw.Draw(img).line([tuple(nums[:2]), tuple(nums[2:4])], fill=1, width=1)
    return np.array(img, bool)


def pil_arc(w, h, nums):
    xc, yc, ew, eh, a1, a2 = nums
    rx, ry = int(ew) // 2, int(eh) // 2
    img = Image.new("1", (w, h), 0)
    d = ImageDraw.Draw(img)
    box = [xc - rx, yc - ry, xc + rx, yc + ry]
    if (a2 - a1) % 360 == 0:
        d.ellipse(box, outline=1, width=1)
    else:
        d.arc(box, a1, a2, fill=1, width=1)
    return np.array(img, bool)


def parse(line):
    parts = line.split()
    name, kind, check = parts[0], parts[1], parts[2]
    opts, nums = {}, []
    for p in parts[3:]:
        if "=" in p:
            k, v = p.split("=", 1)
            opts[k] = v if k in ("fill", "cells") else float(v)
        else:
            nums.append(float(p))
    return name, kind, check, opts, nums


def check_shape(directory, line):
    name, kind, check, opts, nums = parse(line)
    ours_rgb = read_ppm(f"{directory}/{name}.ppm")
    ours = packed(ours_rgb)
    h, w = ours.shape
    peer = Peer(w, h)
    if "clipx0" in opts:
        peer.cr.rectangle(opts["clipx0"], opts["clipy0"], opts["clipx1"] - opts["clipx0"] + 1,
                          opts["clipy1"] - opts["clipy0"] + 1)
        peer.cr.clip()
    clip_outline = []
    if "clippoly" in opts:
        n = int(opts["clippoly"])
        pts = list(zip(nums[-2 * n::2], nums[-2 * n + 1::2]))
        nums = nums[:-2 * n]
        polygon_path(peer.cr, pts)
        peer.cr.clip()
        clip_outline = [segments_of([(x + 0.5, y + 0.5) for x, y in pts], True)]
    if "colour" in opts:
        peer.colour(int(opts["colour"]))
    if kind == "xor":
        # Two fills combined by xor on white: the peer's ink is where exactly one covers.
        half = len(nums) // 2
        masks, outline = [], []
        for part in (nums[:half], nums[half:]):
            p = Peer(w, h)
            outline += draw_shape(p, "poly", part, {})
            masks.append(p.image() != 0xFFFFFF)
        theirs = np.where(masks[0] ^ masks[1], 0xFFFFFF ^ int(opts["colour"]), 0xFFFFFF)
    elif check == "line":
        theirs = np.where(pil_line(w, h, nums), 0, 0xFFFFFF)
        outline = draw_shape(peer, kind, nums, opts)
    elif kind == "arc":
        theirs = np.where(pil_arc(w, h, nums), 0, 0xFFFFFF)
        outline = draw_shape(peer, kind, nums, opts)
    else:
        outline = draw_shape(peer, kind, nums, opts)
        theirs = peer.image()
    outline += clip_outline
    ink_ours, ink_theirs = ours != 0xFFFFFF, theirs != 0xFFFFFF
    differ = ours != theirs
    nd = int(differ.sum())
    if check == "exact":
        ok = nd == 0
        return ok, f"{name}: exact, {nd} pixels differ of {int(ink_theirs.sum())}"
    if check == "line":
        x1, y1, x2, y2 = (int(v) for v in nums[:4])
        ends = ink_ours[y1, x1] and ink_ours[y2, x2] and ink_theirs[y1, x1] and ink_theirs[y2, x2]
        far = mask_distance(ink_ours, outline)
        worst = float(far.max()) if len(far) else 0.0
        ok = int(ink_ours.sum()) == int(ink_theirs.sum()) and ends and worst <= 0.71
        return ok, (f"{name}: line, {int(ink_ours.sum())} pixels (peer {int(ink_theirs.sum())}), "
                    f"ends {'set' if ends else 'MISSING'}, farthest {worst:.3f} px from the line")
    far = mask_distance(differ, outline)
    worst = float(far.max()) if len(far) else 0.0
    total = max(int(ink_theirs.sum()), 1)
    fraction = nd / total
    filled = check == "outline" and kind != "arc"
    ok = worst <= 1.0 and (not filled or fraction < 0.03)
    return ok, (f"{name}: {check}, {nd} of {total} pixels differ ({100 * fraction:.2f}%), "
                f"farthest {worst:.3f} px from the outline")


def main():
    directory = sys.argv[1]
    failed = 0
    with open(f"{directory}/shapes.txt") as f:
        for line in f:
            if not line.strip():
                continue
            ok, text = check_shape(directory, line)
            print(("ok   " if ok else "FAIL ") + text)
            failed += not ok
    sys.exit(1 if failed else 0)


if __name__ == "__main__":
    main()
