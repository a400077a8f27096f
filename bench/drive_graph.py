#!/usr/bin/env python3
"""Drives the real program's graph under Xvfb and measures each step.

Starts Xvfb (1920 x 1200) with openbox, the program on a trace (pinned with
taskset when --cores is given, its settings in a scratch folder), waits for
the first frame (the view the trace keeps; with --whole it then shows the
whole trace, zooms in one step and goes to the trace's beginning), then sends
each step's input through the X server with xdotool: a middle-button drag by a tenth of the curve area to the
left (a scroll into data not drawn before) and to the right (the scroll
back), Ctrl+wheel up and down (a zoom step in and out), and last measures the
idle program. For each step it reads every thread's CPU time from
/proc/<pid>/task/<tid>/schedstat (nanoseconds on the CPU) every 2 ms and
reports:
  wall        from just before the input was sent until the render workers'
              last activity (none for 1.5 s after it) and the interface
              thread's that follows within --quiet ms (the last curve
              complete and painted)
  ui_cpu      the interface thread's CPU time over the step
  workers_cpu the render workers' ("Render worker" threads)
  all_cpu     every thread of the process
Idle: the CPU per second of every thread over --idle seconds without input.

  bench/drive_graph.py --program build/release/app/program/orvalen \\
      --trace build/release/bench-data/curve-paint.ovtrace --cores 2-7

Needs Xvfb, openbox and xdotool (apt-get install xvfb openbox xdotool).
"""

import argparse
import os
import shutil
import statistics
import subprocess
import sys
import tempfile
import time

import x_session

SCREEN = "1920x1200x24"


def threads(pid):
    """{tid: (name, cpu ns)} of every thread of pid."""
    found = {}
    base = f"/proc/{pid}/task"
    for tid in os.listdir(base):
        try:
            with open(f"{base}/{tid}/schedstat") as f:
                ns = int(f.read().split()[0])
            with open(f"{base}/{tid}/comm") as f:
                name = f.read().strip()
        except (FileNotFoundError, ProcessLookupError):
            continue
        found[int(tid)] = (name, ns)
    return found


def kind(pid, tid, name):
    if tid == pid:
        return "ui"
    if name.startswith("Render worker"):
        return "worker"
    return "other"


def sums(pid, sample):
    total = {"ui": 0, "worker": 0, "other": 0}
    for tid, (name, ns) in sample.items():
        total[kind(pid, tid, name)] += ns
    return total


def watch(pid, quiet_ms, limit_s=120.0):
    """Polls the threads every 2 ms until the render workers rested for 1.5 s
    and every thread but the background ones for quiet_ms; returns (seconds
    from the start to the end of the work, CPU ns by kind over the poll).
    The work ends with the last worker activity and the interface thread's
    activity that follows it within quiet_ms (its last repaint); a worker
    that pauses and goes on belongs to the same work."""
    start = time.monotonic()
    first = last = sums(pid, threads(pid))
    events = []  # (seconds since start, the interface thread ran, a worker ran)
    last_worker = last_any = start
    while True:
        time.sleep(0.002)
        now = time.monotonic()
        current = sums(pid, threads(pid))
        ui, worker = current["ui"] != last["ui"], current["worker"] != last["worker"]
        if ui or worker:
            events.append((now - start, ui, worker))
            last_any = now
            if worker:
                last_worker = now
        last = current
        if (now - last_worker >= 1.5 and now - last_any >= quiet_ms / 1000.0) or now - start > limit_s:
            break
    end = max([t for t, _, worker in events if worker], default=events[0][0] if events else 0.0)
    for t, _, _ in events:
        if end < t <= end + quiet_ms / 1000.0:
            end = t
    return end, {k: last[k] - first[k] for k in last}


def step(pid, quiet_ms, command, env):
    """Sends command's input and measures until the program rests."""
    # Let what ran before settle, so that the step's CPU is its own.
    watch(pid, quiet_ms)
    t0 = time.monotonic()
    before = sums(pid, threads(pid))
    subprocess.run(command, env=env, check=True)
    after_send = time.monotonic()
    wall, _ = watch(pid, quiet_ms)
    after = sums(pid, threads(pid))
    # The work's end measured from just before the input was sent.
    wall += after_send - t0
    cpu = {k: (after[k] - before[k]) / 1e6 for k in after}
    return wall * 1000.0, cpu


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--program", required=True)
    parser.add_argument("--trace", required=True)
    parser.add_argument("--cores", help="taskset core list for the program, e.g. 2-7")
    parser.add_argument("--repeat", type=int, default=2, help="times each step runs")
    parser.add_argument("--quiet", type=int, default=200,
                        help="ms within which the interface thread's activity after the workers' counts")
    parser.add_argument("--idle", type=float, default=30.0, help="seconds of the idle measurement")
    parser.add_argument("--whole", action="store_true",
                        help="show the whole trace, zoom in a step and go to its beginning first")
    parser.add_argument("--drag", type=int, default=98,
                        help="pixels of a scroll: a tenth of the curve area at 1920 x 1200 with the tool boxes shown")
    parser.add_argument("--shots", help="folder for a screenshot after each kind of step")
    args = parser.parse_args()

    for tool in x_session.TOOLS:
        if shutil.which(tool) is None:
            sys.exit(f"{tool} is missing")
    scratch = tempfile.mkdtemp(prefix="drive-graph-")
    started = []
    try:
        env = x_session.start(SCREEN, scratch, f"{scratch}/config", scratch, started)
        app = x_session.start_program([os.path.abspath(args.program), os.path.abspath(args.trace)], env, args.cores)
        started.append(app)
        pid = app.pid
        xdo = lambda *a: ["xdotool"] + list(a)
        run = lambda cmd: subprocess.run(cmd, env=env, check=True)
        # The first frame: the view the trace keeps (the benchmark leaves its
        # frame of 6,250 s from the start); with --whole, the whole trace on
        # show (Shift+A), one zoom step in and back to its beginning (Home).
        first, _ = watch(pid, 1000, limit_s=600)
        print(f"first frame: {first * 1000:.0f} ms after start (load {os.getloadavg()[0]:.1f})")
        run(xdo("mousemove", "1000", "600", "click", "1"))
        key = lambda k: xdo("key", k)
        wheel = lambda button: xdo("keydown", "ctrl", "click", button, "keyup", "ctrl")
        if args.whole:
            for name, cmd in (("whole trace", key("shift+a")), ("zoom in", wheel("4")), ("beginning", key("Home"))):
                wall, cpu = step(pid, 500, cmd, env)
                print(f"{name}: {wall:.0f} ms wall, {cpu['ui']:.0f} ms interface CPU")

        # Scrolls by a tenth of the curve area (a middle-button drag to the
        # left) into data not drawn before, the scrolls back over them (drags
        # to the right), then zoom steps in and out there.
        drag = lambda dx: xdo("mousemove", "1000", "600", "mousedown", "2", "mousemove_relative", "--", str(dx), "0",
                              "mouseup", "2")
        kinds = [("scroll new", drag(-args.drag)), ("scroll back", drag(args.drag)),
                 ("zoom in", wheel("4")), ("zoom out", wheel("5"))]
        results = {name: [] for name, _ in kinds}
        for name, cmd in kinds[:2]:
            for _ in range(args.repeat):
                results[name].append(step(pid, args.quiet, cmd, env))
        for _ in range(args.repeat):
            for name, cmd in kinds[2:]:
                results[name].append(step(pid, args.quiet, cmd, env))
        print(f"{'step':<12} {'wall ms':>24} {'ui cpu ms':>24} {'workers cpu ms':>24} {'all cpu ms':>24}")
        for name, runs in results.items():
            def cell(values):
                return "/".join(f"{v:.0f}" for v in values) + f" (med {statistics.median(values):.0f})"
            print(f"{name:<12} {cell([w for w, _ in runs]):>24} {cell([c['ui'] for _, c in runs]):>24} "
                  f"{cell([c['worker'] for _, c in runs]):>24} "
                  f"{cell([c['ui'] + c['worker'] + c['other'] for _, c in runs]):>24}")
        if args.shots:
            os.makedirs(args.shots, exist_ok=True)
            subprocess.run(["import", "-window", "root", os.path.join(args.shots, "drive-graph.png")], env=env)
            time.sleep(5)
            subprocess.run(["import", "-window", "root", os.path.join(args.shots, "drive-graph-later.png")], env=env)

        # Idle: no input, every thread's CPU over the period.
        watch(pid, 1000)
        before = threads(pid)
        time.sleep(args.idle)
        after = threads(pid)
        print(f"idle {args.idle:.0f} s, CPU ms per second by thread (load {os.getloadavg()[0]:.1f}):")
        for tid, (name, ns) in sorted(after.items()):
            used = (ns - before.get(tid, (name, 0))[1]) / 1e6 / args.idle
            if used > 0.001:
                print(f"  {tid:>8} {name:<20} {kind(pid, tid, name):<7} {used:8.3f}")
        total = sum(ns for _, ns in after.values()) - sum(ns for _, ns in before.values())
        print(f"  all threads: {total / 1e6 / args.idle:.3f} ms per second")
    finally:
        x_session.stop(started)
        shutil.rmtree(scratch, ignore_errors=True)


if __name__ == "__main__":
    main()
