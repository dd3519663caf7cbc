"""Recordings through the driver play at the pace of what they record: a clip of 25 frames a
second recorded from the file takes 40,000 microseconds a frame in both AVI headers (main and
stream, read from the bytes and by ffprobe), and 40 ms a frame in a GIF of the other side (its
delays, as the Python imaging library reads them); a recording of the virtual camera, at its
own rate, gives its frames the rate at which they came: frame count over the recording's time,
within 10%, in both.

  record_rate_check.py --drive D --harness DIR --work DIR --source file|camera
"""
import argparse
import os
import re
import subprocess
import sys

from PIL import Image

from app_recordings_check import avi_rates

FILE_FRAMES, CAMERA_FRAMES = 6, 50


def probe(path):
    out = subprocess.run(
        ["ffprobe", "-v", "error", "-count_frames", "-select_streams", "v:0", "-show_entries",
         "stream=nb_read_frames,r_frame_rate", "-of", "default=nw=1", path],
        stdout=subprocess.PIPE, check=True, text=True).stdout
    return dict(line.split("=", 1) for line in out.split())


def record(args, source, frames, out, env, side="left", format="AVI"):
    command = [os.path.join(args.harness, "wine-run"), args.drive, "--frames", str(frames),
               "--record", side, out, format] + source
    run = subprocess.run(command, env=env, stdout=subprocess.PIPE, stderr=subprocess.PIPE,
                         timeout=300, text=True, errors="replace")
    if run.returncode != 0 or "Error writing" in run.stderr:
        sys.exit("stelvo_drive exited with %d:\n%s" % (run.returncode, run.stderr))
    took = re.search(r"recorded for (\d+) ms", run.stderr)
    return int(took.group(1)) if took else None


# The milliseconds of each frame of a GIF.
def gif_durations(path):
    with Image.open(path) as image:
        durations = []
        for k in range(image.n_frames):
            image.seek(k)
            durations.append(image.info.get("duration", 0))
        return durations


def main():
    parser = argparse.ArgumentParser()
    for name in ("--drive", "--harness", "--work"):
        parser.add_argument(name, required=True)
    parser.add_argument("--source", choices=("file", "camera"), required=True)
    args = parser.parse_args()
    os.makedirs(args.work, exist_ok=True)
    clip = os.path.join(args.work, "clip25.avi")
    subprocess.run(["/usr/bin/ffmpeg", "-v", "error", "-y", "-f", "lavfi", "-i",
                    "testsrc=size=64x48:rate=25", "-frames:v", str(FILE_FRAMES), "-c:v",
                    "rawvideo", "-pix_fmt", "bgr24", clip], check=True)
    out = os.path.join(args.work, "recorded_%s.avi" % args.source)
    env = dict(os.environ)
    found = []
    gif = os.path.join(args.work, "recorded_%s.gif" % args.source)
    if args.source == "file":
        record(args, ["--file", clip], FILE_FRAMES, out, env)
        record(args, ["--file", clip], FILE_FRAMES, gif, env, "right", "GIF")
        want = (40000, 25)
        gif_fps = 25
    else:
        env.update({"STELVO_VIRTUALCAM_SOURCE": "file:" + clip, "STELVO_VIRTUALCAM_FPS": "25",
                    "STELVO_VIRTUALCAM_SIZE": "64x48"})
        took = record(args, ["--camera"], CAMERA_FRAMES, out, env)
        frames = int(probe(out)["nb_read_frames"])
        fps = frames * 1000.0 / took
        print("%d frames in %d ms: %.2f frames a second" % (frames, took, fps))
        want = (round(1e6 / fps), fps)
        took = record(args, ["--camera"], CAMERA_FRAMES, gif, env, "right", "GIF")
        gif_fps = len(gif_durations(gif)) * 1000.0 / took
    durations = gif_durations(gif)
    played = len(durations) * 1000.0 / sum(durations) if sum(durations) else 0
    print("GIF: %d frames, %d ms" % (len(durations), sum(durations)))
    if args.source == "file" and durations != [40] * FILE_FRAMES:
        found.append("GIF durations %s" % durations)
    elif abs(played / gif_fps - 1) > 0.1:
        found.append("GIF at %.3f frames a second against %.3f" % (played, gif_fps))
    rates = avi_rates(out)
    if rates is None:
        sys.exit("%s has no main or stream header" % out)
    duration, scale, rate = rates
    fields = probe(out)
    num, den = (int(x) for x in fields["r_frame_rate"].split("/"))
    print("main header %d us a frame, stream %d/%d, ffprobe %s" % (duration, rate, scale,
                                                                    fields["r_frame_rate"]))
    if duration != round(1e6 * scale / rate):
        found.append("main header %d us disagrees with the stream's %d/%d" % (duration, rate, scale))
    if args.source == "file":
        if (duration, rate / scale, num / den) != (want[0], 25, 25):
            found.append("not 25 frames a second")
        if fields["nb_read_frames"] != str(FILE_FRAMES):
            found.append("%s frames" % fields["nb_read_frames"])
    elif abs(rate / scale / want[1] - 1) > 0.1 or abs(num / den / want[1] - 1) > 0.1:
        found.append("rate %.3f against %.3f measured" % (rate / scale, want[1]))
    for line in found:
        print(line)
    sys.exit(1 if found else 0)


if __name__ == "__main__":
    main()
