#!/usr/bin/env python3
"""Plays one of media_bench's videos in the real program under Xvfb and
measures what the Video box shows.

Writes the video and its trace (media_trace), starts Xvfb with openbox and
the program on the trace (its settings in a scratch folder, the video log
category "LogVideoEvents" on), waits until the program rests, clicks on the
graph near the trace's start (the red cursor "R": the Video box opens the
video there), waits again, presses Play and lets the video play to the
document's end, where the box stops it and closes the file. Meanwhile it
reads the program's resident memory (/proc/<pid>/status) and its number of
threads every 2 ms, and afterwards the program's log: each frame the player
painted and each cursor the box placed, with their times. It reports:
  first frame  from the click until the first frame was painted, which
               frame that was, and when the cursor's frame was painted
  shown        frames painted per second of playing, against the lesser of
               the video's rate and the decoder's own (FFmpeg's loop as the
               player uses it: media_bench BM_Play's loop_fps, run right
               after on the same file and cores)
  lag          at each playback step, the position the box placed the cursor
               by less the frame painted last, at its worst, against a frame
               interval and one frame's decode (1 / loop_fps)
  memory       before the cursor was placed, at its peak while the video
               was open, and 5 s after the video closed (goal: within
               16 MiB of before)
  stop         from the box's closing the file until the decoder's frame
               threads ended (the process's threads back to their number
               before the video)

With --cursors N the red cursor is then placed N times more, across the
trace, before Play: for each, the frame the box shows once the program
rests against the cursor's (the box's log names the frame the cursor's
sample names), and whether the file rounded that frame's time (Matroska
keeps whole milliseconds). Throughout, the lines of the video row's reader
that opened the video or waited for the box's decoder are counted, and the
most handles the program held on the video file.

With --stops T1,T2,... the red cursor is placed near the trace's start
again before each stop, Play pressed, and Play let go T seconds later; once
the program rests, the frame the box painted last against the red cursor's
frame (the frame the box loads at the cursor when it stops, or, from a build
that loads none, the first frame not yet passed by the player's position at
the box's last playback step, where that step placed the cursor), how many
frames were painted after the click, and how long from the click until the
box had stopped (its log line "Playback stopped") and the last frame was
painted. Then the program ends.

With --early the click comes as soon as the graph's video row starts opening
the video for its pictures (its "Opening the video file" line in the log),
not once the program rests: it reports the first frame's time, the peak
memory over the program at rest before the row read (from a start of its
own) and the most threads, so that two decoders open at once would show.

  bench/drive_video.py --build build/release --video h264-1920x1080 --cores 0-3
  bench/drive_video.py --build build/release --video h264-4096x4096-30 --cursors 8
  bench/drive_video.py --build build/release --video h264-4096x4096 --stops 1.0,1.5,2.2

The clicks fit a 1280 x 800 screen with the program's own layout (the graph's
curve area from x = 400, the trace's end near x = 736, the Video box's Play
button at 873, 751).
Needs Xvfb, openbox and xdotool.
"""

import argparse
import json
import math
import os
import re
import shutil
import signal
import sqlite3
import subprocess
import sys
import tempfile
import time
from datetime import datetime

import x_session

SCREEN = "1280x800x24"
GRAPH_START = (405, 300)
GRAPH_END = (730, 300)  # just before the trace's end
PLAY_BUTTON = (873, 751)
MIB = 1024 * 1024


def status(pid):
    """(resident bytes, threads) of the process."""
    rss = threads = 0
    with open(f"/proc/{pid}/status") as f:
        for line in f:
            if line.startswith("VmRSS:"):
                rss = int(line.split()[1]) * 1024
            elif line.startswith("Threads:"):
                threads = int(line.split()[1])
    return rss, threads


def cpu_ns(pid):
    total = 0
    for tid in os.listdir(f"/proc/{pid}/task"):
        try:
            with open(f"/proc/{pid}/task/{tid}/schedstat") as f:
                total += int(f.read().split()[0])
        except (FileNotFoundError, ProcessLookupError):
            pass
    return total


def thread_cpu(pid):
    """{tid: (name, cpu ns)} of every thread of the process."""
    found = {}
    for tid in os.listdir(f"/proc/{pid}/task"):
        try:
            with open(f"/proc/{pid}/task/{tid}/schedstat") as f:
                ns = int(f.read().split()[0])
            with open(f"/proc/{pid}/task/{tid}/comm") as f:
                found[int(tid)] = (f.read().strip(), ns)
        except (FileNotFoundError, ProcessLookupError):
            pass
    return found


def rest(pid, quiet_s=3.0, limit_s=120.0):
    """Waits until the program used next to no CPU for quiet_s."""
    start = time.monotonic()
    last, quiet_since = cpu_ns(pid), time.monotonic()
    while time.monotonic() - start < limit_s:
        time.sleep(0.1)
        now = cpu_ns(pid)
        if now - last > 5e6:  # more than 5 ms of CPU in 100 ms
            quiet_since = time.monotonic()
        last = now
        if time.monotonic() - quiet_since >= quiet_s:
            return


def handles(pid, path):
    """How many of the process's open files are path."""
    count = 0
    folder = f"/proc/{pid}/fd"
    for fd in os.listdir(folder):
        try:
            count += os.readlink(os.path.join(folder, fd)) == path
        except OSError:
            pass
    return count


# The handles on the video file that watch counted, (wall time, count),
# once it is told the file.
HANDLES = {"file": None, "counts": []}


def watch(pid, seconds, samples):
    """Appends (wall time, rss, threads) every 2 ms for seconds; every 20 ms
    also counts the handles on the video file (HANDLES)."""
    end = time.time() + seconds
    n = 0
    while time.time() < end:
        try:
            rss, threads = status(pid)
            if HANDLES["file"] and n % 10 == 0:
                HANDLES["counts"].append((time.time(), handles(pid, HANDLES["file"])))
        except FileNotFoundError:
            return
        n += 1
        samples.append((time.time(), rss, threads))
        time.sleep(0.002)


LINE = re.compile(r"^\ufeff?(\S+ \S+?)\.(\d{9}),\s+\S+>\s+(.*)$")


def log_lines(path):
    """(wall time, text) of each line of the program's log."""
    found = []
    with open(path, encoding="utf-8", errors="replace") as f:
        for line in f:
            m = LINE.match(line.strip("\r\n"))
            if not m:
                continue
            stamp = datetime.strptime(m.group(1), "%m/%d/%y %H:%M:%S").timestamp() + int(m.group(2)) / 1e9
            found.append((stamp, m.group(3)))
    return found


def frames_painted(log, since, rate):
    """(wall time, frame number) of each frame the player painted since."""
    return [(t, round(float(re.match(r"Frame of ([\d.]+) s", text).group(1)) * rate)) for t, text in log
            if text.startswith("Frame of") and t >= since]


def cursor_frame(log, since, rate):
    """The frame number the red cursor's sample named last since (the log's
    clock may lag the script's by some milliseconds), or None."""
    named = [round(float(re.search(r"the frame of ([\d.]+) s", text).group(1)) * rate) for t, text in log
             if text.startswith("The red cursor at") and t >= since - 0.1]
    return named[-1] if named else None


def rounded(frame, rate):
    """How Matroska's whole milliseconds stored the frame's time."""
    own = frame * 1000 / rate
    stored = int(own + 0.5)
    return "up" if stored > own + 1e-9 else "down" if stored < own - 1e-9 else "exact"


def report_cursor(log, clicked, rate, what, shown_before=None):
    """The frames painted after the click: the first, the cursor's, at rest.
    Whether the frame at rest is the cursor's and no other came first."""
    painted = frames_painted(log, clicked, rate)
    cursor = cursor_frame(log, clicked, rate)
    if not painted:
        print(f"{what}: no frame painted; the cursor's frame {cursor}, the frame shown before {shown_before}")
        return cursor is not None and cursor == shown_before
    first_t, first = painted[0]
    reached = [t for t, f in painted if f == cursor]
    at_rest = painted[-1][1]
    print(f"{what}: the cursor's frame {cursor} (its time rounded {rounded(cursor, rate)} in the file)"
          if cursor is not None else f"{what}: the cursor's frame not logged")
    print(f"  first frame painted: {first}, {(first_t - clicked) * 1000:.0f} ms after the click; "
          + (f"the cursor's frame {(reached[0] - clicked) * 1000:.0f} ms after" if reached else
             "the cursor's frame never painted")
          + f"; at rest {at_rest}, {(painted[-1][0] - clicked) * 1000:.0f} ms after"
          + (" (its own)" if at_rest == cursor else " (NOT the cursor's)"))
    return at_rest == cursor and first == cursor


def report_reader(log, since):
    """The video row's reader's openings and waits since, and the handles on
    the video file in the first second (the player opening) and after."""
    opened = sum(1 for t, text in log if t >= since and text.startswith("Opening the video file"))
    waited = sum(1 for t, text in log if t >= since and "waits for the Video box's decoder" in text)
    buckets = {}
    for t, n in HANDLES["counts"]:
        if t >= since:
            buckets[int(t - since)] = max(buckets.get(int(t - since), 0), n)
    print(f"the video row's reader: {opened} 'Opening the video file' lines, {waited} waits; the most handles on "
          f"the video file in each second from the click: {[buckets[k] for k in sorted(buckets)][:20]}")


def stop_playing(args, env, pid, log_file, rate, hold):
    """Presses Play, lets it go after hold seconds and compares the frame
    painted at rest with the red cursor's; True when they agree."""
    click(env, GRAPH_START)  # the cursor near the start: its frame loads
    rest(pid, 1.5)
    pressed = time.time()
    click(env, PLAY_BUTTON)
    time.sleep(max(0.0, hold - (time.time() - pressed)))
    released = time.time()
    click(env, PLAY_BUTTON)
    rest(pid, 1.5)
    log = log_lines(log_file)
    after = [(t, text) for t, text in log if t >= released - 0.05]
    steps = [(t, float(m.group(1))) for t, text in log if pressed <= t < released + 0.2
             for m in [re.match(r"Playback step: the player at ([\d.]+) s", text)] if m]
    stopped = [t for t, text in after if text.startswith("Playback stopped")]
    loaded = [round(float(m.group(1)) * rate) for t, text in after
              for m in [re.match(r"The red cursor at \d+ ns: the frame of ([\d.]+) s", text)] if m]
    if loaded:
        cursor, how = loaded[-1], "loaded at the cursor"
    elif steps:
        # The walk's rule: the first frame whose time the player has not passed.
        cursor, how = math.ceil(steps[-1][1] * rate - 1e-3), "by the last step"
    else:
        cursor, how = None, "no step"
    painted = frames_painted(log, 0, rate)
    during = [f for t, f in painted if t >= released]
    at_rest = painted[-1][1] if painted else None
    last_paint = painted[-1][0] - released if painted else float("nan")
    print(f"Play let go after {released - pressed:.2f} s: the cursor's frame {cursor} ({how}), painted at rest "
          f"{at_rest}" + (" (its own)" if at_rest == cursor else " (NOT the cursor's)")
          + f"; {len(during)} frames painted after the click ({during}), the last painted {last_paint * 1000:.0f} ms "
          + "from the click" + (f"; the box stopped {(stopped[0] - released) * 1000:.0f} ms after the click"
                                if stopped else ""))
    return at_rest == cursor


def enable_video_log(config):
    """Sets "LogVideoEvents" = 1 in the program's registry database."""
    database = os.path.join(config, "Vantreol", "HKEY_CURRENT_USER.sqlite")
    db = sqlite3.connect(database)
    (key,) = db.execute("SELECT k.id FROM keys k JOIN keys p ON k.parent = p.id "
                        "WHERE k.folded = 'SETTINGS' AND p.folded = 'ORVALEN VIEWER'").fetchone()
    db.execute("INSERT OR REPLACE INTO key_values(key, name, folded, type, data) VALUES(?, ?, ?, 4, ?)",
               (key, "LogVideoEvents", "LOGVIDEOEVENTS", (1).to_bytes(4, "little")))
    db.commit()
    db.close()


def start_program(args, env, trace):
    return x_session.start_program([os.path.abspath(os.path.join(args.build, "app/program/orvalen")), trace], env,
                                   args.cores)


def screenshot(args, env, what):
    """The screen into the --shots folder, when there is one."""
    if args.shots:
        os.makedirs(args.shots, exist_ok=True)
        subprocess.run(["import", "-window", "root", os.path.join(args.shots, f"{what}-{args.video}.png")], env=env)


def click(env, point):
    subprocess.run(["xdotool", "mousemove", str(point[0]), str(point[1]), "click", "1"], env=env, check=True)


def loop_rate(args, video_file, video):
    """FFmpeg's loop as the player uses it, on the same file: frames per second."""
    command = [os.path.join(args.build, "bench/media_bench"), f"--benchmark_filter=BM_Play/{video}/",
               "--benchmark_format=json"]
    if args.cores:  # on the program's cores
        command = ["taskset", "-c", args.cores] + command
    out = subprocess.run(command,
                         capture_output=True, text=True, env=dict(os.environ, QT_QPA_PLATFORM="offscreen"))
    try:
        return json.loads(out.stdout)["benchmarks"][0]["loop_fps"]
    except (ValueError, KeyError, IndexError):
        return None


def place_cursor_early(args, env, trace, log_file, rate):
    """The red cursor placed while the video row opens the video for its pictures."""
    # The program at rest with the trace open and its pictures read, for the
    # memory it holds without a decoder.
    app = start_program(args, env, trace)
    rest(app.pid)
    rss_rest, threads_rest = status(app.pid)
    app.send_signal(signal.SIGTERM)
    app.wait(timeout=30)
    os.remove(log_file)

    app = start_program(args, env, trace)
    pid = app.pid
    samples = []
    deadline = time.time() + 60
    while time.time() < deadline and not (os.path.exists(log_file) and
                                          any("Opening the video file" in text for _, text in log_lines(log_file))):
        watch(pid, 0.01, samples)
    clicked = time.time()
    click(env, (args.first_x, GRAPH_START[1]))
    watch(pid, 15.0, samples)
    after = [(rss, threads) for t, rss, threads in samples if t >= clicked]
    print(f"{args.video}, load {os.getloadavg()[0]:.1f}, the cursor placed while the row opens the video: "
          f"at rest {rss_rest / MIB:.0f} MiB, {threads_rest} threads")
    log = log_lines(log_file)
    report_cursor(log, clicked, rate, "first cursor")
    report_reader(log, clicked)
    print(f"after the click: peak {max(r for r, _ in after) / MIB:.0f} MiB "
          f"(+{(max(r for r, _ in after) - rss_rest) / MIB:.0f} over the program at rest), "
          f"most threads {max(n for _, n in after)}")
    app.send_signal(signal.SIGTERM)
    app.wait(timeout=30)


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--build", default="build/release")
    parser.add_argument("--video", default="h264-1920x1080")
    parser.add_argument("--cores", help="taskset core list for the program, e.g. 0-3")
    parser.add_argument("--shots", help="folder for screenshots while the video plays")
    parser.add_argument("--keep", action="store_true", help="keep the scratch folder")
    parser.add_argument("--folder", help="where media_trace wrote the video and its trace before (else written anew)")
    parser.add_argument("--threads", action="store_true", help="report the CPU each thread used while playing")
    parser.add_argument("--first-x", type=int, default=GRAPH_START[0],
                        help="x of the first click on the graph (the red cursor on a video not yet open)")
    parser.add_argument("--cursors", type=int, default=0,
                        help="after the first, place the red cursor this many times across the trace before Play")
    parser.add_argument("--stops", help="seconds of playing before Play is let go, e.g. 1.0,1.5,2.2: "
                        "the frame at rest against the cursor's, then the program ends")
    parser.add_argument("--early", action="store_true",
                        help="click while the video row opens the video, then report and end")
    args = parser.parse_args()

    for tool in x_session.TOOLS:
        if shutil.which(tool) is None:
            sys.exit(f"{tool} is missing")
    scratch = tempfile.mkdtemp(prefix="drive-video-")
    started = []
    try:
        folder = args.folder or os.path.join(scratch, "video")
        trace = os.path.join(folder, args.video + ".ovtrace")
        if not os.path.exists(trace):
            trace = subprocess.run([os.path.join(args.build, "bench/media_trace"), args.video, folder],
                                   capture_output=True, text=True, check=True).stdout.strip()
        video_file = os.path.join(folder, args.video + ".mkv")
        m = re.match(r".*-(\d+)x(\d+)(?:-(\d+))?$", args.video)
        rate = int(m.group(3)) if m.group(3) else {"1920x1080": 30, "4096x4096": 10}[f"{m.group(1)}x{m.group(2)}"]
        HANDLES["file"] = os.path.realpath(video_file)

        config = os.path.join(scratch, "config")
        tmp = os.path.join(scratch, "tmp")
        os.makedirs(tmp)
        env = x_session.start(SCREEN, scratch, config, tmp, started)

        # A first start writes the settings, then the log is switched on.
        app = start_program(args, env, trace)
        rest(app.pid, 1.0)
        app.send_signal(signal.SIGTERM)
        app.wait(timeout=30)
        enable_video_log(config)

        if args.early:
            place_cursor_early(args, env, trace, os.path.join(tmp, "Orvalen_viewer.log"), rate)
            return

        app = start_program(args, env, trace)
        pid = app.pid
        rest(pid)
        rss_before, threads_before = status(pid)
        print(f"{args.video}, load {os.getloadavg()[0]:.1f}: before the cursor {rss_before / MIB:.0f} MiB, "
              f"{threads_before} threads")

        samples = []
        log_file = os.path.join(tmp, "Orvalen_viewer.log")
        clicked = time.time()
        click(env, (args.first_x, GRAPH_START[1]))
        watch(pid, 1.0, samples)
        rest(pid)
        report_cursor(log_lines(log_file), clicked, rate, "first cursor, the video not yet open")
        screenshot(args, env, "first-cursor")
        if args.cursors:
            own = 0
            for i in range(args.cursors):
                x = GRAPH_START[0] + 7 + (GRAPH_END[0] - GRAPH_START[0] - 7) * i // max(1, args.cursors - 1)
                placed = time.time()
                shown = frames_painted(log_lines(log_file), clicked, rate)
                click(env, (x, GRAPH_START[1]))
                watch(pid, 0.5, samples)
                rest(pid, 1.5)
                own += report_cursor(log_lines(log_file), placed, rate, f"cursor {i + 1} at x = {x}",
                                     shown[-1][1] if shown else None)
                if i == args.cursors - 1:
                    screenshot(args, env, "last-cursor")
            print(f"{own} of {args.cursors} cursors showed their own frame first and at rest")
        if args.stops:
            holds = [float(x) for x in args.stops.split(",")]
            own = 0
            for i, hold in enumerate(holds):
                own += stop_playing(args, env, pid, log_file, rate, hold)
                screenshot(args, env, f"stop-{i + 1}")
            print(f"{own} of {len(holds)} stops left the cursor's frame painted")
            app.send_signal(signal.SIGTERM)
            app.wait(timeout=30)
            return
        if args.cursors or args.first_x != GRAPH_START[0]:
            click(env, GRAPH_START)  # back near the start, to play as without them
            watch(pid, 0.5, samples)
            rest(pid)
        played = time.time()
        cpu_before = thread_cpu(pid)
        click(env, PLAY_BUTTON)
        if args.shots:
            watch(pid, 1.5, samples)
            screenshot(args, env, "play")
        deadline = time.time() + 120
        while time.time() < deadline and not any("closes its file" in text for t, text in log_lines(log_file)
                                                  if t >= played):
            watch(pid, 0.5, samples)
        cpu_after = thread_cpu(pid)
        watch(pid, 5.0, samples)
        rss_after, threads_after = status(pid)

        log = log_lines(log_file)
        painted = [(t, float(re.match(r"Frame of ([\d.]+) s", text).group(1))) for t, text in log
                   if text.startswith("Frame of")]
        steps = [(t, float(re.match(r"Playback step: the player at ([\d.]+) s", text).group(1))) for t, text in log
                 if text.startswith("Playback step")]
        closed = [t for t, text in log if "closes its file" in text]
        during = [(t, f) for t, f in painted if t >= played]
        peak = max(rss for t, rss, _ in samples)
        if during:
            span = (steps[-1][0] if steps else during[-1][0]) - played
            shown = len(during) / span if span > 0 else 0
            own = loop_rate(args, video_file, args.video)
            lags = []
            for t, position in steps:
                before = [f for tp, f in painted if tp <= t]
                if before:
                    lags.append(position - before[-1])
            limit = 1.0 / rate + (1.0 / own if own else 0)
            print(f"shown {len(during)} frames in {span:.2f} s: {shown:.1f}/s; video {rate}/s, "
                  f"decoder's own {own:.1f}/s (ratio {shown / min(rate, own):.2f})" if own else
                  f"shown {len(during)} frames in {span:.2f} s: {shown:.1f}/s")
            if lags:
                print(f"lag at {len(lags)} steps: worst {max(lags) * 1000:.0f} ms, mean "
                      f"{sum(lags) / len(lags) * 1000:.0f} ms, limit {limit * 1000:.0f} ms")
        print(f"memory: before {rss_before / MIB:.0f} MiB, peak {peak / MIB:.0f} MiB "
              f"(+{(peak - rss_before) / MIB:.0f}), 5 s after the video closed {rss_after / MIB:.0f} MiB "
              f"(+{(rss_after - rss_before) / MIB:.1f})")
        if closed:
            ended = [t for t, _, threads in samples if t >= closed[-1] and threads <= threads_before]
            print(f"stop: the decoder's threads ended {(ended[0] - closed[-1]) * 1000:.0f} ms after the box "
                  f"closed the file" if ended else "stop: the threads did not end")
        report_reader(log, clicked)
        if args.threads:
            used = {}
            for tid, (name, ns) in cpu_after.items():
                used[name] = used.get(name, 0) + ns - cpu_before.get(tid, (name, 0))[1]
            print("CPU while playing, by thread name: " +
                  ", ".join(f"{name} {ns / 1e6:.0f} ms" for name, ns in sorted(used.items(), key=lambda x: -x[1])
                            if ns > 1e7))
        app.send_signal(signal.SIGTERM)
        app.wait(timeout=30)
    finally:
        x_session.stop(started)
        if args.keep:
            print(f"kept {scratch}")
        else:
            shutil.rmtree(scratch, ignore_errors=True)


if __name__ == "__main__":
    main()
