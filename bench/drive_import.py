#!/usr/bin/env python3
"""Drives the real program's test-report import under Xvfb, on both paths.

For each report shape the program is started on the mapped trace that
import_bench writes (its data folder, which must hold the benchmark's
reports: run import_bench first), under Xvfb with openbox, its settings and
log in a scratch folder:
  command line   orvalen TRACE REPORT ITEM: the time from the start until the
                 import's last log line ("... flags made"), and that of the
                 same program importing a sound one-range report;
  request path   orvalen TRACE, then another program's open request
                 (send_open_request: FindWindow, WM_COPYDATA through the
                 window socket) naming the trace, the report and the item:
                 the time until the request was answered.
Each line reports the seconds, the process's peak resident memory (VmHWM)
and its growth over the program's after opening the trace alone, the
import's log lines, and how long the program took to end after SIGTERM. With
--shots, a screenshot of the screen after each command-line import.

Reports it makes itself beside the benchmark's (with Python's sqlite3): a
journal left by a writer killed in its write, writes in the log of a writer
in WAL mode killed after its commit, an item id beyond 64 bits, a plot-entity
table whose metadata column is named otherwise; columns "plotentity.metadata",
"entity.type" and "reportitem.parent_id" that one call of a function takes
hours to compute (generated); views without end named as the three tables
beside triggers of their names; a log whose every write its writer copied
into the report before it died, and one of 8 KB of random bytes; schemas
that work in objects the import never reads: a view on a missing table
before 40,000 plain tables, a view that doubles its work at each of 24
levels, a CHECK of 60 million characters, a DEFAULT of 30 million
characters on the parent of 401 items written before it. Each line also
gives the report readers' highest peak resident memory and the most bytes
one wrote to storage, as seen every 10 ms (a reader that ends sooner is not
seen).

With --sigterm-during, each shape is run once more on each path with SIGTERM
sent while the import runs (as soon as the window shows, or 0.2 s after the
request is sent): the seconds until the program ended, and its log lines.

  bench/drive_import.py --build build/release [--cores 0-3] [--shots DIR]

Needs Xvfb, openbox, xdotool and ImageMagick's import (for --shots).
"""

import argparse
import os
import random
import shutil
import signal
import sqlite3
import subprocess
import sys
import tempfile
import time

import x_session

SCREEN = "1600x1000x24"
TRACE = "import-mapped.ovtrace"
LIMIT = 120  # seconds an import may take before the drive gives up on it
# A condition that one call of a built-in function takes hours to decide.
HOURS_LONG = "instr(hex(zeroblob(30000000)), hex(zeroblob(15000000)) || '1') > 0"


def read_log(scratch):
    """The text of every log file in the scratch folder (UTF-16 with its mark, else UTF-8)."""
    text = ""
    for name in os.listdir(scratch):
        if name.endswith(".log"):
            with open(os.path.join(scratch, name), "rb") as f:
                data = f.read()
            if data.startswith(b"\xff\xfe"):
                text += data[2:].decode("utf-16-le", "replace")
            elif data.startswith(b"\xef\xbb\xbf"):
                text += data[3:].decode("utf-8", "replace")
            else:
                text += data.decode("utf-8", "replace")
    return text


def peak_mib(pid):
    """VmHWM of the process in MiB, or None once it is gone."""
    try:
        with open(f"/proc/{pid}/status") as f:
            for line in f:
                if line.startswith("VmHWM:"):
                    return int(line.split()[1]) / 1024
    except FileNotFoundError:
        return None
    return None


def import_lines(log, report):
    """The log lines of the report's imports."""
    return [line.split("> ", 1)[-1] for line in log.splitlines() if f'Test report "{report}"' in line]


def wait_for(condition, limit):
    start = time.monotonic()
    while time.monotonic() - start < limit:
        if condition():
            return time.monotonic() - start
        time.sleep(0.01)
    return None


def end(app):
    """SIGTERM; the seconds the program took to end, and its exit code."""
    start = time.monotonic()
    app.send_signal(signal.SIGTERM)
    try:
        code = app.wait(timeout=30)
        return time.monotonic() - start, code
    except subprocess.TimeoutExpired:
        app.kill()
        app.wait()
        return None, None


def window_up(app, env):
    return subprocess.run(["xdotool", "search", "--onlyvisible", "--pid", str(app.pid)], env=env,
                          capture_output=True, text=True).stdout.strip() != ""


def sigterm_during(path_kind, label, command, report, item, env, data, scratch, sender, trace):
    """Runs the shape again with SIGTERM while its import runs; prints how
    long the program took to end after it, and the import's log lines."""
    for old in os.listdir(scratch):
        if old.endswith(".log"):
            os.remove(os.path.join(scratch, old))
    app = subprocess.Popen(command, env=env, cwd=data, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    wait_for(lambda: window_up(app, env), LIMIT)
    request = None
    if path_kind == "request path":
        time.sleep(1.0)
        request = subprocess.Popen([sender, trace, "Graph", report, item], env=env, cwd=data,
                                   stdout=subprocess.PIPE, stderr=subprocess.STDOUT, text=True)
        time.sleep(0.2)
    ended, code = end(app)
    answer = ""
    if request is not None:
        answer = "; the sender: " + request.communicate(timeout=LIMIT)[0].strip()
    ended_text = "did not end" if ended is None else f"ended {ended:.2f} s after SIGTERM (code {code})"
    print(f"[{path_kind}, SIGTERM during the import] {label}: {ended_text}{answer}")
    for line in import_lines(read_log(scratch), report):
        print("    " + line.split(": ", 1)[-1] if ": " in line else "    " + line)


def make_reports(data):
    """The shapes made here, from the benchmark's sound report: {name: item}."""
    sound = os.path.join(data, "sound.zrp")
    made = {}

    def copy(name):
        path = os.path.join(data, name)
        for suffix in ("", "-journal", "-wal", "-shm"):
            if os.path.lexists(path + suffix):
                os.remove(path + suffix)
        shutil.copyfile(sound, path)
        return path

    def killed_writer(path, statements):
        script = ("import os, signal, sqlite3, sys\n"
                  "c = sqlite3.connect(sys.argv[1], isolation_level=None)\n"
                  "for s in sys.argv[2:]:\n"
                  "    c.execute(s)\n"
                  "os.kill(os.getpid(), signal.SIGKILL)\n")
        subprocess.run([sys.executable, "-c", script, path] + statements)

    path = copy("dead-writer-journal.zrp")
    killed_writer(path, ["PRAGMA cache_size = 1", "BEGIN", "UPDATE plotentity SET metadata = '{}'",
                         "UPDATE reportitem SET name = name || 'x'"])
    made["dead-writer-journal.zrp"] = "RIID:10"
    path = copy("dead-writer-wal.zrp")
    killed_writer(path, ["PRAGMA journal_mode = WAL", "UPDATE plotentity SET metadata = '{}'"])
    made["dead-writer-wal.zrp"] = "RIID:10"
    copy("id-beyond-64-bits.zrp")
    made["id-beyond-64-bits.zrp"] = "RIID:9223372036854775808"

    def changed(name, script):
        path = copy(name)
        c = sqlite3.connect(path, isolation_level=None)
        c.executescript(script)
        c.close()
        made[name] = "RIID:10"
        return path

    changed("renamed-metadata.zrp", "ALTER TABLE plotentity RENAME COLUMN metadata TO meta")
    # Columns that one call of a built-in function takes hours to compute,
    # added to the tables as they are (adding a virtual column computes nothing).
    for name, table, column, kind in (("generated-metadata.zrp", "plotentity", "metadata", "TEXT"),
                                      ("generated-entity-type.zrp", "entity", "type", "TEXT"),
                                      ("generated-item-parent.zrp", "reportitem", "parent_id", "INTEGER")):
        changed(name, f"ALTER TABLE {table} RENAME COLUMN {column} TO stored_{column};"
                      f"ALTER TABLE {table} ADD COLUMN {column} {kind} GENERATED ALWAYS AS (CASE WHEN {HOURS_LONG}"
                      f" THEN stored_{column} ELSE stored_{column} END) VIRTUAL;")
    # Views without end beside triggers of their names.
    for table, columns, other in (("plotentity", "5 AS entity_id, 'plot' AS kind, '{}' AS metadata", "entity"),
                                  ("entity", "i AS id, 10 AS reportitem_id, 'plotentity' AS type", "plotentity"),
                                  ("reportitem", "i AS id, i + 1 AS parent_id, 'item' AS name", "entity")):
        changed(f"view-beside-trigger-{table}.zrp",
                f"DROP TABLE {table}; CREATE VIEW {table} AS WITH RECURSIVE c(i) AS (SELECT 1 UNION ALL "
                f"SELECT i + 1 FROM c) SELECT {columns} FROM c;"
                f"CREATE TRIGGER {table} AFTER INSERT ON {other} BEGIN SELECT 1; END;")
    # A log whose every write its writer copied into the report before it died.
    path = copy("wal-checkpointed.zrp")
    killed_writer(path, ["PRAGMA journal_mode = WAL", "INSERT INTO plotentity SELECT * FROM plotentity",
                         "PRAGMA wal_checkpoint(FULL)"])
    made["wal-checkpointed.zrp"] = "RIID:10"
    # A report in WAL mode beside a log of 8 KB of random bytes.
    path = changed("wal-random-bytes.zrp", "PRAGMA journal_mode = WAL")
    with open(path + "-wal", "wb") as f:
        f.write(random.Random(154).randbytes(8192))
    # Schemas that do their work in objects the import never reads (the
    # shapes of tests/support/ReportSchema.h, at the sizes of issue 163).
    # A view on a missing table before 40,000 plain tables, written into the
    # schema's rows (as SQLite's CREATE TABLE would take minutes), page size 512.
    changed("many-tables-broken-view.zrp",
            "PRAGMA page_size = 512; VACUUM; CREATE VIEW broken AS SELECT * FROM nothere; CREATE TABLE t0 (a);"
            "PRAGMA writable_schema = ON; INSERT INTO sqlite_schema (type, name, tbl_name, rootpage, sql)"
            " WITH RECURSIVE c(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM c WHERE i < 40000)"
            " SELECT 'table', 't' || i, 't' || i, (SELECT rootpage FROM sqlite_schema WHERE name = 't0'),"
            " 'CREATE TABLE t' || i || ' (a)' FROM c; PRAGMA writable_schema = OFF;")
    # An unrelated view whose common table expressions each join two of the
    # level below, 24 levels.
    levels = ", ".join(f"a{i} AS (SELECT p.x FROM a{i - 1} p, a{i - 1} q)" for i in range(1, 25))
    changed("doubling-view-24.zrp", f"CREATE VIEW doubling AS WITH a0 AS (SELECT 1 AS x), {levels} SELECT x FROM a24;")
    # A CHECK of 60 million characters on a table the import never reads.
    changed("long-check-60mb.zrp",
            "CREATE TABLE checked (a); PRAGMA writable_schema = ON;"
            "UPDATE sqlite_schema SET sql = 'CREATE TABLE checked (a CHECK (a IN (' ||"
            " substr(replace(hex(zeroblob(30000001)), '00', '1,'), 1, 59999999) || '1)))' WHERE name = 'checked';"
            "PRAGMA writable_schema = OFF;")
    # A DEFAULT of 30 million characters on the items' parent, added after 401 items were written.
    changed("long-default-30mb.zrp",
            "DROP TABLE reportitem; CREATE TABLE reportitem (id INTEGER PRIMARY KEY, name TEXT);"
            "INSERT INTO reportitem WITH RECURSIVE c(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM c WHERE i < 401)"
            " SELECT i, 'item' FROM c; PRAGMA writable_schema = ON;"
            "UPDATE sqlite_schema SET sql = 'CREATE TABLE reportitem (id INTEGER PRIMARY KEY, name TEXT, parent_id"
            " INTEGER DEFAULT ''' || replace(substr(hex(zeroblob(15000001)), 1, 30000000), '0', 'x') || ''')'"
            " WHERE name = 'reportitem'; PRAGMA writable_schema = OFF;")
    return made


class ReaderWatch:
    """What the program's report readers take while it is watched: the
    highest peak resident memory (VmHWM) seen and the most bytes one of them
    had written to storage (/proc/PID/io write_bytes: temporary files), by
    looking at the program's children now and then."""

    def __init__(self, program_pid):
        self.pid = program_pid
        self.peak_kib = 0
        self.written = 0
        self.seen = 0

    def look(self):
        for entry in os.listdir("/proc"):
            if not entry.isdigit():
                continue
            try:
                with open(f"/proc/{entry}/stat") as f:
                    parent = int(f.read().rsplit(")", 1)[1].split()[1])
                if parent != self.pid or not os.readlink(f"/proc/{entry}/exe").endswith("/orvalen-report-reader"):
                    continue
                self.seen += 1
                with open(f"/proc/{entry}/status") as f:
                    for line in f:
                        if line.startswith("VmHWM:"):
                            self.peak_kib = max(self.peak_kib, int(line.split()[1]))
                with open(f"/proc/{entry}/io") as f:
                    for line in f:
                        if line.startswith("write_bytes:"):
                            self.written = max(self.written, int(line.split()[1]))
            except (OSError, IndexError, ValueError):
                continue
        return False

    def text(self):
        if not self.seen:
            return "reader not seen"
        return f"reader peak {self.peak_kib / 1024:.0f} MiB, wrote {self.written} bytes"


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--build", required=True, help="the Release build folder")
    parser.add_argument("--data", help="the benchmark data folder (default: BUILD/bench-data)")
    parser.add_argument("--cores", help="taskset core list for the program")
    parser.add_argument("--shots", help="a folder for screenshots after the command-line imports")
    parser.add_argument("--sigterm-during", action="store_true", help="run each shape once more with SIGTERM "
                        "sent during its import")
    args = parser.parse_args()
    for tool in x_session.TOOLS:
        if shutil.which(tool) is None:
            sys.exit(f"{tool} is missing")
    program = os.path.abspath(os.path.join(args.build, "app/program/orvalen"))
    sender = os.path.abspath(os.path.join(args.build, "bench/send_open_request"))
    data = os.path.abspath(args.data or os.path.join(args.build, "bench-data"))
    trace = os.path.join(data, TRACE)
    if not os.path.exists(trace):
        sys.exit(f"{trace} is missing: run import_bench first")
    shapes = [
        ("sound one-range report (reference)", "sound.zrp", "RIID:10"),
        ("beside a FIFO named as its journal", "beside-fifo-journal.zrp", "RIID:10"),
        ('"file:uf.zrp" beside a FIFO "uf.zrp"', "file:uf.zrp", "RIID:10"),
        ("plotentity a view without end", "endless-plotentity.zrp", "RIID:10"),
        ("entity a view without end", "endless-entity.zrp", "RIID:10"),
        ("reportitem a view without end", "endless-reportitem.zrp", "RIID:10"),
        ("items written 2,000 times over", "repeated-items-2000.zrp", "RIID:100"),
        ("items written 6,000 times over", "repeated-items-6000.zrp", "RIID:100"),
        ("50,000 plot rows alternating two configurations", "alternating-plot-rows.zrp", "RIID:10"),
        ("50,000 plot rows all alike", "alike-plot-rows.zrp", "RIID:10"),
        ("one plot view of 4.19 million signal ids", "many-signal-ids.zrp", "RIID:10"),
        ("the largest row: 4 Mi JSON values and a text filling the rest", "largest-row.zrp", "RIID:10"),
    ]
    made = make_reports(data)
    shapes += [(name, name, item) for name, item in made.items()]
    if args.shots:
        os.makedirs(args.shots, exist_ok=True)

    started = []
    scratch = tempfile.mkdtemp(prefix="drive-import-")
    try:
        env = x_session.start(SCREEN, scratch, f"{scratch}/config", scratch, started)
        print(f"load {open('/proc/loadavg').read().split()[0:3]}, cores {args.cores or 'all'}")
        for path_kind in ("command line", "request path"):
            for label, name, item in shapes:
                for old in os.listdir(scratch):
                    if old.endswith(".log"):
                        os.remove(os.path.join(scratch, old))
                # "file:" names are given as they are, from the data folder.
                report = name if name.startswith("file:") else os.path.join(data, name)
                command = [program, trace] + ([report, item] if path_kind == "command line" else [])
                if args.cores:
                    command = ["taskset", "-c", args.cores] + command
                start = time.monotonic()
                app = subprocess.Popen(command, env=env, cwd=data, stdout=subprocess.DEVNULL,
                                       stderr=subprocess.DEVNULL)
                result = ""
                reader = ReaderWatch(app.pid)
                if path_kind == "command line":
                    seconds = wait_for(lambda: reader.look() or "flags made" in read_log(scratch), LIMIT)
                    peak = peak_mib(app.pid)
                    if args.shots and seconds is not None:
                        time.sleep(1.0)
                        shot = os.path.join(args.shots, name.replace(":", "_") + ".png")
                        subprocess.run(["import", "-window", "root", shot], env=env)
                else:
                    # The trace open and its window up before the request.
                    up = wait_for(lambda: subprocess.run(["xdotool", "search", "--onlyvisible", "--pid",
                                                          str(app.pid)], env=env, capture_output=True,
                                                         text=True).stdout.strip() != "", LIMIT)
                    time.sleep(1.0)
                    before = peak_mib(app.pid)
                    request = subprocess.Popen([sender, trace, "Graph", report, item], env=env, cwd=data,
                                               stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True)
                    wait_for(lambda: reader.look() or request.poll() is not None, LIMIT)
                    sent_out, sent_err = request.communicate(timeout=LIMIT)
                    sent = subprocess.CompletedProcess(request.args, request.returncode, sent_out, sent_err)
                    result = (sent.stdout.strip() or sent.stderr.strip()) + f" (window up after {up:.2f} s)"
                    seconds = wait_for(lambda: "flags made" in read_log(scratch), 10)
                    seconds = float(sent.stdout.split()[1]) if sent.stdout.startswith("answered") else None
                    peak = peak_mib(app.pid)
                    result += f", peak before the request {before:.0f} MiB"
                lines = import_lines(read_log(scratch), report)
                ended, code = end(app)
                shown = "no end" if seconds is None else f"{seconds:.2f} s"
                ended_text = "did not end" if ended is None else f"ended {ended:.2f} s after SIGTERM (code {code})"
                print(f"[{path_kind}] {label}: {shown}, peak {peak or 0:.0f} MiB, {reader.text()}, {ended_text};"
                      f" {result}")
                for line in lines:
                    print("    " + line.split(": ", 1)[-1] if ": " in line else "    " + line)
                if args.sigterm_during:
                    sigterm_during(path_kind, label, command, report, item, env, data, scratch, sender, trace)
    finally:
        x_session.stop(started)
        shutil.rmtree(scratch, ignore_errors=True)


if __name__ == "__main__":
    main()
