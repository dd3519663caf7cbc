"""Recordings that run out of room, in every recording format: on a full disk (a small tmpfs
mounted for the case) and under a file-size limit (ulimit -f). The refused frame gives
"Error writing video frame." and then "Video file closed.", the driver ends normally, and every
frame the recording took reads back: through Vy's own reader (the driver plays the recording
through) and through a peer (ffmpeg for AVI, PIL for TIFF and GIF). The left side holds the
source's frames, compared pixel for pixel.

  record_limits_check.py --drive D --harness DIR --work DIR [--case FORMAT-LIMIT ...]

Where no tmpfs can be mounted the full-disk cases are skipped, and the run exits 77 (skipped)
when the other cases pass.
"""
import argparse
import os
import re
import resource
import signal
import subprocess
import sys

from PIL import Image

SKIPPED = 77
WIDTH, HEIGHT, CLIP_FRAMES, STEPS = 160, 120, 7, 40
# Format, side recorded, and room in KiB for some 5 frames: a raw AVI frame is 57,600 bytes,
# the clip's frames take some 7 KB in TIFF (LZW) and its edges some 2.3 KB in GIF.
FORMATS = [("AVI", "left", 300), ("TIFF", "left", 40), ("GIF", "right", 12)]
LIMITS = ("disk", "ulimit")
FRAME_ERROR = "message: Error: Error writing video frame."
CLOSED = "message: Message: Video file closed."


def messages_of(stderr):
    """The message boxes from the first frame step on (not the start's, such as a missing
    capture device)."""
    lines = stderr.splitlines()
    steps = [k for k, line in enumerate(lines) if line == "frame 0"]
    return [line for line in lines[steps[0] if steps else 0:] if line.startswith("message: ")]


def run(command, limit=None):
    def child():
        # The limit as a user's shell sets it; the signal as the program finds it by default.
        signal.signal(signal.SIGXFSZ, signal.SIG_DFL)
        if limit is not None:
            resource.setrlimit(resource.RLIMIT_FSIZE, (limit, limit))
    return subprocess.run(command, preexec_fn=child, stdout=subprocess.PIPE,
                          stderr=subprocess.PIPE, timeout=300, text=True, errors="replace")


def ffmpeg_frames(path):
    """The frames of an AVI file as ffmpeg decodes them: packed RGB bytes; [None] when it
    cannot decode them all."""
    run = subprocess.run(["/usr/bin/ffmpeg", "-v", "error", "-i", path, "-f", "rawvideo",
                          "-pix_fmt", "rgb24", "-"], stdout=subprocess.PIPE)
    size = WIDTH * HEIGHT * 3
    if run.returncode != 0 or len(run.stdout) % size:
        return [None]
    return [run.stdout[i:i + size] for i in range(0, len(run.stdout), size)]


def peer_frames(path, fmt):
    """The frames of a recording as a peer reads them: packed RGB bytes, or None for a frame it
    cannot decode."""
    if fmt == "AVI":
        return ffmpeg_frames(path)
    frames = []
    try:
        with Image.open(path) as image:
            while True:
                try:
                    image.seek(len(frames))
                except EOFError:
                    break
                frames.append(image.convert("RGB").tobytes())
    except Exception as error:  # PIL raises what it meets in a damaged file
        print("%s: frame %d: %s" % (path, len(frames), error))
        frames.append(None)
    return frames


def check(args, fmt, side, room, limit, source, mount_dir):
    """What is wrong with one case: a list of texts."""
    rec_dir = mount_dir if limit == "disk" else args.work
    out = os.path.join(rec_dir, "limit_%s_%s.%s" % (fmt, limit, fmt.lower()))
    if os.path.exists(out):
        os.remove(out)
    drive = [os.path.join(args.harness, "wine-run"), args.drive]
    rec = run(drive + ["--file", args.clip, "--frames", str(STEPS), "--record", side, out, fmt],
              room * 1024 if limit == "ulimit" else None)
    found = []
    if rec.returncode != 0:
        found.append("the driver exited with %d" % rec.returncode)
    lines = rec.stderr.splitlines()
    messages = messages_of(rec.stderr)
    if messages != [FRAME_ERROR, CLOSED]:
        found.append("messages %s" % messages)
    if FRAME_ERROR not in lines or not os.path.exists(out):
        return found or ["no frame was refused"]
    # The frame of step K was refused: the K before it were taken.
    steps = [line for line in lines[:lines.index(FRAME_ERROR)] if re.match(r"frame \d+$", line)]
    taken = int(steps[-1].split()[1]) if steps else 0
    print("%s %s: %d frames taken, %d bytes" % (fmt, limit, taken, os.path.getsize(out)))
    if taken < 2:
        found.append("only %d frames taken" % taken)
    frames = peer_frames(out, fmt)
    if len(frames) != taken or None in frames:
        found.append("a peer reads %d frames (%d undecodable) of %d" %
                     (len(frames), frames.count(None), taken))
    elif side == "left":
        wrong = [k for k, f in enumerate(frames) if f != source[k % CLIP_FRAMES]]
        if wrong:
            found.append("frames %s differ from the source" % wrong)
    play = run(drive + ["--file", out, "--frames", str(taken)])
    messages = messages_of(play.stderr)
    if play.returncode != 0 or messages:
        found.append("Vy's reader: exit %d, %s" % (play.returncode, messages))
    return found


def main():
    parser = argparse.ArgumentParser()
    for name in ("--drive", "--harness", "--work"):
        parser.add_argument(name, required=True)
    parser.add_argument("--case", action="append", help="FORMAT-LIMIT, e.g. AVI-disk")
    args = parser.parse_args()
    args.work = os.path.abspath(args.work)
    os.makedirs(args.work, exist_ok=True)
    args.clip = os.path.join(args.work, "clip.avi")
    subprocess.run(["/usr/bin/ffmpeg", "-v", "error", "-y", "-f", "lavfi", "-i",
                    "testsrc=size=%dx%d:rate=25" % (WIDTH, HEIGHT), "-frames:v",
                    str(CLIP_FRAMES), "-c:v", "rawvideo", "-pix_fmt", "bgr24", args.clip],
                   check=True)
    source = ffmpeg_frames(args.clip)
    mount_dir = os.path.join(args.work, "disk")
    os.makedirs(mount_dir, exist_ok=True)
    failed, skipped = [], []
    for fmt, side, room in FORMATS:
        for limit in LIMITS:
            name = "%s-%s" % (fmt, limit)
            if args.case and name not in args.case:
                continue
            if limit == "disk":
                subprocess.run(["umount", mount_dir], stderr=subprocess.DEVNULL)
                mounted = subprocess.run(["mount", "-t", "tmpfs", "-o", "size=%dk" % room,
                                          "tmpfs", mount_dir], stderr=subprocess.PIPE, text=True)
                if mounted.returncode != 0:
                    print("%s skipped: no tmpfs can be mounted (%s)" % (name, mounted.stderr.strip()))
                    skipped.append(name)
                    continue
            try:
                found = check(args, fmt, side, room, limit, source, mount_dir)
            finally:
                if limit == "disk":
                    subprocess.run(["umount", mount_dir])
            for line in found:
                print("%s: %s" % (name, line))
            if found:
                failed.append(name)
    print("failed: %s" % " ".join(failed) if failed else "no case failed")
    sys.exit(1 if failed else SKIPPED if skipped else 0)


if __name__ == "__main__":
    main()
