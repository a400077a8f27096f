"""The X session the drive scripts run the program in: an Xvfb of its own
with openbox, the program's settings and temporary files in a scratch folder,
and the program's window filling the screen."""

import os
import signal
import subprocess
import sys
import time

TOOLS = ("Xvfb", "openbox", "xdotool")


def start(screen, scratch, config, tmp, started):
    """Starts Xvfb (on a free display it names) and openbox; returns the
    environment for programs on that display. Both go into started."""
    read_end, write_end = os.pipe()
    started.append(subprocess.Popen(["Xvfb", "-displayfd", str(write_end), "-screen", "0", screen, "-nolisten",
                                     "tcp"], pass_fds=(write_end,), stderr=subprocess.DEVNULL))
    os.close(write_end)
    with os.fdopen(read_end) as pipe:
        display = ":" + pipe.readline().strip()
    env = dict(os.environ, DISPLAY=display, HOME=scratch, XDG_CONFIG_HOME=config, TMPDIR=tmp, LC_ALL="C.UTF-8")
    env.pop("QT_QPA_PLATFORM", None)
    started.append(subprocess.Popen(["openbox"], env=env, stderr=subprocess.DEVNULL))
    time.sleep(1.0)
    return env


def start_program(command, env, cores=None):
    """Starts the program, waits for its window and makes it fill the screen;
    returns the process."""
    if cores:
        command = ["taskset", "-c", cores] + command
    app = subprocess.Popen(command, env=env, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    window = None
    while window is None:
        if app.poll() is not None:
            sys.exit(f"the program ended at its start ({app.returncode})")
        found = subprocess.run(["xdotool", "search", "--onlyvisible", "--pid", str(app.pid)], env=env,
                               capture_output=True, text=True).stdout.split()
        window = found[0] if found else None
        time.sleep(0.2)
    for step in (["windowsize", window, "100%", "100%"], ["windowmove", window, "0", "0"],
                 ["windowactivate", "--sync", window]):
        subprocess.run(["xdotool"] + step, env=env, check=True)
    return app


def stop(started):
    """Ends what start and the scripts started, the last first."""
    for process in reversed(started):
        process.send_signal(signal.SIGTERM)
        try:
            process.wait(timeout=10)
        except subprocess.TimeoutExpired:
            process.kill()
