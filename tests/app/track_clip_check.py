"""The program end to end on rendered clips of the printed target: the driver plays a clip
(as a file, or through the virtual camera in step mode) with tracking on, and the camera positions it
prints on standard error are compared with the renderer's truth.

  track_clip_check.py --clip-tool T --drive D --harness DIR --work DIR --source file|camera

A clip at 25 to 45 degrees of tilt must be tracked on every frame after the first and its
positions must lie within 5% of the camera's distance (median). A near-frontal clip shows no
position: the calibration cannot tell the focal length from the distance when the target faces
the camera, so a pixel of its corners moves the pose far and they carry none.
"""
import argparse
import os
import re
import statistics
import subprocess
import sys

LINE = re.compile(rb"Posi\xe7\xe3o da c\xe2mera: (\S+) (\S+) (\S+)\r?\n")
FRAME = re.compile(rb"frame (\d+)\r?\n")


def make_clip(tool, work, name, frames, options):
    clip = os.path.join(work, name + ".tif")
    truth = os.path.join(work, name + ".txt")
    subprocess.run([tool, "--out", clip, "--frames", str(frames), "--truth", truth] + options,
                   check=True)
    rows = []
    with open(truth) as f:
        for line in f:
            v = [float(x) for x in line.split()]
            rows.append((v[14:17], sum(t * t for t in v[11:14]) ** 0.5))
    return clip, rows


def drive(args, clip, frames):
    env = dict(os.environ)
    command = [os.path.join(args.harness, "wine-run"), args.drive, "--frames", str(frames),
               "--set", "0:user1=1", "--set", "0:value1=0.2"]
    if args.source == "camera":
        env["STELVO_VIRTUALCAM_SOURCE"] = "file:" + clip
        # Step mode: step k gets the clip's frame k, whatever the machine's load.
        env["STELVO_VIRTUALCAM_STEP"] = "1"
        env["STELVO_VIRTUALCAM_SIZE"] = "640x480"
        command.append("--camera")
    else:
        command += ["--file", clip]
    run = subprocess.run(command, env=env, stdout=subprocess.PIPE, stderr=subprocess.PIPE,
                         timeout=300)
    if run.returncode != 0:
        sys.exit("stelvo_drive exited with %d:\n%s" % (run.returncode, run.stderr.decode("latin-1")))
    # The positions printed in step k: between "frame k" and the next frame line.
    steps = {}
    k = None
    for m in re.finditer(FRAME.pattern + b"|" + LINE.pattern, run.stderr):
        if m.group(1) is not None:
            k = int(m.group(1))
        elif k is not None:
            steps.setdefault(k, []).append([float(m.group(i)) for i in (2, 3, 4)])
    return steps


def error(position, truth):
    camera, distance = truth
    return sum((a - b) ** 2 for a, b in zip(position, camera)) ** 0.5 / distance


def errors(steps, rows):
    return [error(p, rows[k % len(rows)]) for k, positions in sorted(steps.items())
            for p in positions]


def check(args, name, frames, options, limit, posed=True):
    clip, rows = make_clip(args.clip_tool, args.work, name, frames, options)
    steps = drive(args, clip, frames)
    found = errors(steps, rows)
    median = statistics.median(found) if found else float("nan")
    print("%s (%s): %d of %d steps tracked, median position error %.2f%% of the distance, "
          "worst %.2f%%" % (name, args.source, len(steps), frames, 100 * median,
                            100 * max(found, default=float("nan"))))
    failures = []
    if posed and len(steps) < frames - 1:
        failures.append("%s: tracked in %d of %d steps" % (name, len(steps), frames))
    if not posed and steps:
        failures.append("%s: a position in %d of %d steps" % (name, len(steps), frames))
    if limit is not None and not median < limit:
        failures.append("%s: median error %.4f over %.2f" % (name, median, limit))
    return failures


def main():
    parser = argparse.ArgumentParser()
    for option in ("--clip-tool", "--drive", "--harness", "--work"):
        parser.add_argument(option, required=True)
    parser.add_argument("--source", choices=("file", "camera"), required=True)
    args = parser.parse_args()
    os.makedirs(args.work, exist_ok=True)
    failures = check(args, "tilted_" + args.source, 16,
                     ["--tilt", "25:45", "--roll", "-6:6", "--pan", "0:8", "--distance", "360:330",
                      "--seed", "3"], 0.05)
    failures += check(args, "frontal_" + args.source, 6,
                      ["--tilt", "3", "--roll", "2", "--distance", "350", "--seed", "4"], None,
                      posed=False)
    if failures:
        sys.exit("\n".join(failures))


if __name__ == "__main__":
    main()
