#!/usr/bin/env python3
"""Ctrl-C and kill -9 while textswapc.exe replaces files in place, under
Wine, which hands a SIGINT to a Windows process as the console's
CTRL_C_EVENT (exit code 3) and ends a killed one as Windows ends a process
killed from outside, closing its handles. Wine delivers no
Ctrl-Break and no console close to a process without a console window, so
those two take the same handler untested.

usage: interrupt.py TEXTSWAPC [EMULATOR...]
"""
import os
import signal
import subprocess
import sys
import tempfile
import time

PROGRAM = sys.argv[1]
EMULATOR = sys.argv[2:]


def read(path):
    with open(path, "rb") as f:
        return f.read()


def settled_entries(work, count):
    """The entries of `work` once no more than `count` are left, or after
    ten seconds. A file deleted while the program has it open goes only
    when Wine's server closes the ended process's handles, a moment after
    the process is gone."""
    settle = time.monotonic() + 10
    while len(os.listdir(work)) > count and time.monotonic() < settle:
        time.sleep(0.05)
    return sorted(os.listdir(work))


def main():
    failures = one_file(signal.SIGINT, 3)
    failures += one_file(signal.SIGKILL, -signal.SIGKILL)
    failures += many_files(signal.SIGINT, 3, 0)
    # A kill may come in the instant a worker makes its temporary file, on
    # each worker at once, and in the instant one takes its name.
    workers = min(len(os.sched_getaffinity(0)), 8)
    failures += many_files(signal.SIGKILL, -signal.SIGKILL, workers + 1)
    for failure in failures:
        print("FAIL:", failure)
    return 1 if failures else 0


def temporary_file_written(work):
    """Whether a temporary file in `work` has text in it."""
    for name in os.listdir(work):
        try:
            if name.startswith("~") and os.path.getsize(
                    os.path.join(work, name)) > 0:
                return True
        except OSError:  # gone meanwhile
            pass
    return False


def prepared(top, files):
    """work/ in `top`, holding `files` (name: bytes), and the options file
    beside it; the path of work/."""
    work = os.path.join(top, "work")
    os.mkdir(work)
    with open(os.path.join(top, "opts.ini"), "wb") as f:
        f.write(b"[REPLACE]\r\nIn1=cat\r\nOut1=dog\r\n")
    for name, data in files.items():
        with open(os.path.join(work, name), "wb") as f:
            f.write(data)
    return work


def interrupted(top, pattern, under_way, sig, expected_code, what):
    """Runs textswapc -y -s on `pattern` in place, sends it `sig` once
    `under_way()` holds, and says what was wrong with how the run ended."""
    child = subprocess.Popen(
        EMULATOR + [PROGRAM, "-y", "-s", pattern, "work", "opts.ini"],
        cwd=top, stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL)
    while child.poll() is None and not under_way():
        time.sleep(0.001)
    failures = []
    if child.poll() is not None:
        failures.append("%s: the run ended before it was interrupted" % what)
    child.send_signal(sig)
    code = child.wait(timeout=60)
    if code != expected_code:
        failures.append("%s, signal %d: exit code %d, not %d" %
                        (what, sig, code, expected_code))
    return failures


def one_file(sig, expected_code):
    """Ctrl-C (or a kill) while a large file is saved in place, one file at
    a time: its temporary file goes, the file finished before stays
    finished and the large file stays as it was."""
    old = b"".join(b"the cat sat on the mat, line %d\n" % i
                   for i in range(1500000))
    with tempfile.TemporaryDirectory() as top:
        work = prepared(top, {"a.txt": b"the cat came first\n",
                              "big.txt": old})
        first = os.path.join(work, "a.txt")
        # The save of big.txt is under way once a.txt is done and the
        # temporary file has text in it: past the instant it was made, in
        # which a kill may leave it.
        failures = interrupted(
            top, "work\\a.txt;work\\big.txt",
            lambda: read(first).startswith(b"the dog") and
            temporary_file_written(work),
            sig, expected_code, "one file")
        entries = settled_entries(work, 2)
        if entries != ["a.txt", "big.txt"]:
            failures.append("one file, signal %d: left in the directory: %s" %
                            (sig, entries))
        if read(first) != b"the dog came first\r\n":
            failures.append("one file: the file finished before was not kept")
        if read(os.path.join(work, "big.txt")) != old:
            failures.append("one file: the large file was changed")
    return failures


def many_files(sig, expected_code, strays_allowed):
    """Ctrl-C (or a kill) while the files of one pattern are rewritten
    ahead on worker threads: every temporary file goes (a kill may leave
    the few of the files then being made or taking their names), and each
    file is wholly old or wholly new."""
    old = b"".join(b"the cat sat on the mat, line %d\n" % i
                   for i in range(60000))
    new = old.replace(b"cat", b"dog").replace(b"\n", b"\r\n")
    names = ["f%02d.txt" % i for i in range(24)]
    with tempfile.TemporaryDirectory() as top:
        work = prepared(top, {name: old for name in names})
        # Under way once a file is replaced and temporary files are there.
        failures = interrupted(
            top, "work\\*.txt",
            lambda: len(os.listdir(work)) > len(names) and
            any(read(os.path.join(work, n)) == new for n in names),
            sig, expected_code, "many files")
        entries = settled_entries(work, len(names))
        strays = sorted(set(entries) - set(names))
        if len(strays) > strays_allowed or not set(names) <= set(entries):
            failures.append("many files, signal %d: left in the directory: "
                            "%s" % (sig, strays))
        cut = [n for n in names
               if read(os.path.join(work, n)) not in (old, new)]
        if cut:
            failures.append("many files: neither old nor new: %s" % cut)
    return failures


sys.exit(main())
