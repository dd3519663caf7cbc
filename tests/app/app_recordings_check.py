"""The recordings and saved images of app_save_test read by peer programs: tiffinfo for TIFF,
ffprobe for AVI, PIL for GIF. Every recording holds 4 frames of 640 x 480; the left side is
RGB, the right side grey (GIF holds palette images only: the right side alone). An AVI
recording runs at 15 frames a second in both its headers (main and stream).

  app_recordings_check.py DIR
"""
import re
import struct
import subprocess
import sys

from PIL import Image

FRAMES, WIDTH, HEIGHT, FPS = 4, 640, 480, 15


def tiff(path, samples, photometric):
    info = subprocess.run(["tiffinfo", path], stdout=subprocess.PIPE, stderr=subprocess.STDOUT,
                          check=True, text=True).stdout
    found = []
    if info.count("TIFF Directory at offset") != FRAMES:
        found.append("%s: %d directories" % (path, info.count("TIFF Directory at offset")))
    sizes = re.findall(r"Image Width: (\d+) Image Length: (\d+)", info)
    if sizes != [(str(WIDTH), str(HEIGHT))] * FRAMES:
        found.append("%s: sizes %s" % (path, sizes))
    if re.findall(r"Samples/Pixel: (\d+)", info) != [str(samples)] * FRAMES:
        found.append("%s: samples %s" % (path, re.findall(r"Samples/Pixel: (\d+)", info)))
    if info.count("Photometric Interpretation: " + photometric) != FRAMES:
        found.append("%s: not %s" % (path, photometric))
    return found


def avi_rates(path):
    """The main header's microseconds a frame and the first stream header's scale and rate,
    from the bytes (each the first chunk of its id)."""
    with open(path, "rb") as f:
        head = f.read(65536)
    avih, strh = head.find(b"avih"), head.find(b"strh")
    if avih < 0 or strh < 0:
        return None
    scale, rate = struct.unpack_from("<II", head, strh + 8 + 20)
    return struct.unpack_from("<I", head, avih + 8)[0], scale, rate


def avi(path, pix_fmts):
    probe = subprocess.run(
        ["ffprobe", "-v", "error", "-count_frames", "-select_streams", "v:0", "-show_entries",
         "stream=nb_read_frames,width,height,pix_fmt,r_frame_rate", "-of", "default=nw=1", path],
        stdout=subprocess.PIPE, check=True, text=True).stdout
    fields = dict(line.split("=", 1) for line in probe.split())
    want = {"width": str(WIDTH), "height": str(HEIGHT), "nb_read_frames": str(FRAMES),
            "r_frame_rate": "%d/1" % FPS}
    found = ["%s: %s=%s" % (path, k, fields.get(k)) for k, v in want.items() if fields.get(k) != v]
    if fields.get("pix_fmt") not in pix_fmts:
        found.append("%s: pix_fmt %s" % (path, fields.get("pix_fmt")))
    rates = avi_rates(path)
    if rates is None or rates[1] * FPS != rates[2] or rates[0] != round(1e6 / FPS):
        found.append("%s: (microseconds a frame, scale, rate) %s" % (path, rates))
    return found


def gif(path):
    found = []
    with Image.open(path) as image:
        if image.n_frames != FRAMES or image.size != (WIDTH, HEIGHT):
            found.append("%s: %d frames of %s" % (path, image.n_frames, image.size))
        for k in range(image.n_frames):
            image.seek(k)
            if image.mode not in ("P", "L"):
                found.append("%s: frame %d of mode %s" % (path, k, image.mode))
            colours = {c for _, c in image.convert("RGB").getcolors(WIDTH * HEIGHT)}
            if not colours <= {(0, 0, 0), (127, 127, 127), (255, 255, 255)}:
                found.append("%s: frame %d has colours %s" % (path, k, sorted(colours)[:5]))
    return found


def main():
    d = sys.argv[1].rstrip("/") + "/"
    found = tiff(d + "rec_left.tif", 3, "RGB color") + tiff(d + "rec_right.tif", 1, "min-is-black")
    found += avi(d + "rec_left.avi", ("bgr24",)) + avi(d + "rec_right.avi", ("gray", "pal8"))
    found += gif(d + "rec_right.gif")
    for line in found:
        print(line)
    sys.exit(1 if found else 0)


if __name__ == "__main__":
    main()
