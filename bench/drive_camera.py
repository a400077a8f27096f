#!/usr/bin/env python3
"""Places the red cursor on chosen frames of a demonstration trace's camera
(generate_trace --demo and its --camera options) in the program under Xvfb,
steps it on, and plays the video, reading from the program's video log what
the Video box painted.

Starts Xvfb with openbox and the program on the trace (its settings in a
scratch folder, the video log category "LogVideoEvents" on), optionally
zooms the graph in (--zoom clicks on the zoom button), then calibrates: three
clicks on the graph, each naming a cursor time and the frame of its sample
in the log, give the pixels a frame takes. Then:
  --frames F,...  the red cursor on each frame (after a click on the next of
                  --far's frames, so that each placement comes from afar):
                  the frame the cursor's sample names against the first frame
                  painted after the click and the one at rest (with --shots,
                  a screenshot of each at rest)
  --steps A:B,... the red cursor on frame A, then on B: the time from the
                  click on B until B was painted (a short step decodes on
                  from the frame shown)
  --stops T,...   Play pressed near the start and let go T seconds later: the
                  frame at rest against the red cursor's
  --play S        Play pressed on the first frame and let go after S seconds:
                  the frames painted, whether one ever came at or before the
                  one shown, how far behind real time the frame painted fell
                  (wall time since the first paint less the frames' own time
                  since it), the frames painted each second, the memory
Finally the log's lines on files that cannot be shown or read.

  generate_trace --demo --sources 1 --signals 2 --samples 3000 --period 1000000 \\
      --camera-encoder libxvid --camera-container avi --camera-b-frames 2 --camera-seconds 3 packed.ovtrace
  bench/drive_camera.py --build build/release --trace packed.ovtrace --rate 25 --frames 22,23,24,25 --far 2,60

The clicks fit a 1280 x 800 screen with the program's own layout and a
demonstration trace of four signals or fewer on one source (the graph's
curves at y = 300, the Play button at 841, 751).
Needs Xvfb, openbox and xdotool.
"""

import argparse
import os
import re
import shutil
import signal
import subprocess
import sys
import tempfile
import time

import drive_video
import x_session
from drive_video import click, frames_painted, log_lines, report_cursor, rest

SCREEN = "1280x800x24"
CURVES_Y = 300
PLAY_BUTTON = (841, 751)
ZOOM_BUTTON = (27, 62)
CALIBRATION_X = (470, 690, 580)
MIB = 1024 * 1024
CURSOR_LINE = re.compile(r"The red cursor at (\d+) ns: the frame of ([\d.]+) s")


def calibrate(env, pid, log_file, rate):
    """The x of the middle of each frame, from clicks that name a cursor time
    (ns) and the frame time of its sample in the log."""
    marks = []
    for x in CALIBRATION_X:
        clicked = time.time()
        click(env, (x, CURVES_Y))
        rest(pid, 1.0)
        named = [(int(m.group(1)), float(m.group(2))) for t, text in log_lines(log_file) if t >= clicked - 0.1
                 for m in [CURSOR_LINE.match(text)] if m]
        if not named:
            sys.exit(f"a click at x = {x} placed no red cursor on a frame")
        marks.append((x, *named[-1]))
    (x1, cursor1, _), (x2, cursor2, _) = marks[0], marks[1]
    per_second = (x2 - x1) / ((cursor2 - cursor1) / 1e9)
    period = 1e9 / rate
    # The first frame's stamp lies within what every click allows.
    lowest = max(cursor - frame * 1e9 - period for _, cursor, frame in marks)
    highest = min(cursor - frame * 1e9 for _, cursor, frame in marks)
    base = (lowest + highest) / 2
    print(f"calibration: {per_second / rate:.2f} px a frame, the first frame's stamp within "
          f"{(highest - lowest) / 1e6:.1f} ms")
    return lambda frame: round(x1 + (base + (frame + 0.5) * period - cursor1) / 1e9 * per_second)


def play(env, pid, log_file, rate, x_of, seconds):
    click(env, (x_of(0), CURVES_Y))
    rest(pid, 1.5)
    samples = []
    played = time.time()
    click(env, PLAY_BUTTON)
    drive_video.watch(pid, seconds, samples)
    click(env, PLAY_BUTTON)
    rest(pid, 1.5)
    painted = frames_painted(log_lines(log_file), played, rate)
    if not painted:
        print(f"played {seconds:.0f} s: no frame painted")
        return
    first_time, first = painted[0]
    back = [(a, b) for (_, a), (_, b) in zip(painted, painted[1:]) if b <= a]
    behind = [(t - first_time) - (f - first) / rate for t, f in painted]
    print(f"played {seconds:.0f} s: {len(painted)} frames painted, {first} first, {painted[-1][1]} last; "
          f"{len(back)} times a frame at or before the one shown {back[:5]}")
    print(f"  behind real time: at most {max(behind) * 1000:.0f} ms, at the end {behind[-1] * 1000:.0f} ms")
    by_second = {}
    for t, f in painted:
        by_second.setdefault(int(t - played), []).append(f)
    print("  each second (first, last, how many):",
          {k: (min(v), max(v), len(v)) for k, v in sorted(by_second.items())})
    rss = [r for _, r, _ in samples]
    print(f"  memory while playing: {min(rss) / MIB:.0f} to {max(rss) / MIB:.0f} MiB")


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--build", default="build/release")
    parser.add_argument("--trace", required=True)
    parser.add_argument("--rate", type=int, required=True, help="the camera's frames a second")
    parser.add_argument("--cores", help="taskset core list for the program, e.g. 5")
    parser.add_argument("--zoom", type=int, default=0, help="clicks on the zoom button before the calibration")
    parser.add_argument("--frames", default="", help="frames to place the red cursor on, e.g. 22,23,24")
    parser.add_argument("--far", default="", help="frames clicked in turn before each placement, e.g. 2,60")
    parser.add_argument("--steps", default="", help="pairs A:B, e.g. 110:116")
    parser.add_argument("--stops", default="", help="seconds of playing before Play is let go, e.g. 1.0,1.7")
    parser.add_argument("--play", type=float, default=0, help="seconds to play from the first frame")
    parser.add_argument("--shot", help="a screenshot at the end into this file")
    parser.add_argument("--shots", help="a screenshot at rest after each placement into this folder, "
                        "named <placement>-<frame>.png")
    args = parser.parse_args()

    for tool in x_session.TOOLS:
        if shutil.which(tool) is None:
            sys.exit(f"{tool} is missing")
    scratch = tempfile.mkdtemp(prefix="drive-camera-")
    started = []
    try:
        config = os.path.join(scratch, "config")
        tmp = os.path.join(scratch, "tmp")
        os.makedirs(tmp)
        env = x_session.start(SCREEN, scratch, config, tmp, started)
        command = [os.path.abspath(os.path.join(args.build, "app/program/orvalen")), os.path.abspath(args.trace)]
        # A first start writes the settings, then the log is switched on.
        app = x_session.start_program(command, env, args.cores)
        rest(app.pid, 1.0)
        app.send_signal(signal.SIGTERM)
        app.wait(timeout=30)
        drive_video.enable_video_log(config)
        app = x_session.start_program(command, env, args.cores)
        pid = app.pid
        rest(pid)
        log_file = os.path.join(tmp, "Orvalen_viewer.log")
        print(f"{os.path.basename(args.trace)}, load {os.getloadavg()[0]:.1f}, build {args.build}")
        for _ in range(args.zoom):
            click(env, ZOOM_BUTTON)
            rest(pid, 0.5)
        x_of = calibrate(env, pid, log_file, args.rate)

        far = [int(f) for f in args.far.split(",") if f]
        own = placed = 0
        for i, frame in enumerate(int(f) for f in args.frames.split(",") if f):
            if far:
                click(env, (x_of(far[i % len(far)]), CURVES_Y))
                rest(pid, 1.0)
            shown = frames_painted(log_lines(log_file), 0, args.rate)
            clicked = time.time()
            click(env, (x_of(frame), CURVES_Y))
            rest(pid, 1.5)
            if args.shots:
                os.makedirs(args.shots, exist_ok=True)
                subprocess.run(["import", "-window", "root", os.path.join(args.shots, f"{i}-{frame}.png")], env=env)
            placed += 1
            own += report_cursor(log_lines(log_file), clicked, args.rate, f"aimed at {frame}",
                                 shown[-1][1] if shown else None)
        if placed:
            print(f"{own} of {placed} placements showed the cursor's frame first and at rest")

        for pair in (p for p in args.steps.split(",") if p):
            start, end = (int(f) for f in pair.split(":"))
            for frame, what in ((start, "onto"), (end, "then on to")):
                clicked = time.time()
                click(env, (x_of(frame), CURVES_Y))
                rest(pid, 1.5)
                report_cursor(log_lines(log_file), clicked, args.rate, f"{what} {frame}")

        stops = [float(s) for s in args.stops.split(",") if s]
        if stops:
            drive_video.GRAPH_START = (x_of(2), CURVES_Y)
            drive_video.PLAY_BUTTON = PLAY_BUTTON
            own = sum(drive_video.stop_playing(args, env, pid, log_file, args.rate, hold) for hold in stops)
            print(f"{own} of {len(stops)} stops left the cursor's frame painted")

        if args.play:
            play(env, pid, log_file, args.rate, x_of, args.play)
        if args.shot:
            subprocess.run(["import", "-window", "root", args.shot], env=env)
        app.send_signal(signal.SIGTERM)
        app.wait(timeout=30)
        for _, text in log_lines(log_file):
            if "cannot be shown" in text or "cannot be read" in text:
                print("log:", text)
    finally:
        x_session.stop(started)
        shutil.rmtree(scratch, ignore_errors=True)


if __name__ == "__main__":
    main()
