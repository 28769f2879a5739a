#!/usr/bin/env python3
"""Golden end-to-end cases: runs the built textswapc in a fresh directory
with scripted standard input and compares standard output, standard error,
the exit code and every output file byte for byte.

usage: golden.py TEXTSWAPC [EMULATOR...]
A Windows build is recognised by its .exe name: separators become "\\",
standard output and error get CR LF line ends, and the system's own texts
are those of Windows.
"""
import os
import subprocess
import sys
import tempfile

PROGRAM = sys.argv[1]
EMULATOR = sys.argv[2:]
WINDOWS = PROGRAM.lower().endswith(".exe")
SEP = "\\" if WINDOWS else "/"

INI = (b"[OPTIONS]\r\nCase=0\r\nWordsOnly=1\r\n"
       b"[REPLACE]\r\nIn1=cat\r\nOut1=dog\r\nIn2=xx\r\nOut2=\"x x\"\r\n")


def report(path, changes):
    return "\n %s\n %s\n    ^---->  %5d change(s)\n" % (path, "-" * 26, changes)


def summary(files, changes):
    return ("\n%5d file(s) processed.\n%5d change(s) made.\n\n Press Enter... "
            % (files, changes))


def overwrite(path):
    return ('\n File "%s" already exists.\n'
            " Rewrite it (y-Yes, a-All, n-No, c-Cancel)?\n " % path)


def p(*parts):
    return SEP.join(parts)


def why(what, reason):
    return "textswapc: %s: %s\n" % (what, reason)


# The system's texts where a reason is the system's own.
NOT_FOUND = "File not found" if WINDOWS else "No such file or directory"
TOO_LONG = "File name is too long" if WINDOWS else "File name too long"
LONG_DIR = "d" * 300
# Stands for today's usage screen, taken from a run without arguments.
USAGE = object()


# name, arguments, stdin, files before, expected stdout, exit code,
# expected files after (None: must not exist)
CASES = [
    ("rewrites into the output directory",
     [p("in", "*.txt"), "out", "opts.ini"], b"",
     {"in/a.txt": b"Cat catalog cat.\nxx\r\n", "in/b.log": b"cat"},
     report(p("out", "a.txt"), 3) + summary(1, 3), 0,
     {"out/a.txt": b"dog catalog dog.\r\nx x\r\n", "out/b.log": None,
      "in/a.txt": b"Cat catalog cat.\nxx\r\n"}),
    ("in place with -y replaces the input and leaves no temporary file",
     ["-y", p("in", "*.txt"), "in", "opts.ini"], b"",
     {"in/a.txt": b"a cat\n"},
     report(p("in", "a.txt"), 1) + summary(1, 1), 0,
     {"in/a.txt": b"a dog\r\n", "in/": ["a.txt"]}),
    ("asks again until the answer is a letter it knows",
     [p("in", "a.txt"), "out", "opts.ini"], b"x\n\nyes\n",
     {"in/a.txt": b"cat", "out/a.txt": b"old"},
     overwrite(p("out", "a.txt")) * 3 + report(p("out", "a.txt"), 1)
     + summary(1, 1), 0,
     {"out/a.txt": b"dog\r\n"}),
    ("end of input at the overwrite question stops the run",
     [p("in", "a.txt"), "out", "opts.ini"], b"",
     {"in/a.txt": b"cat", "out/a.txt": b"old"},
     overwrite(p("out", "a.txt")) + summary(0, 0), 2,
     {"out/a.txt": b"old", "out/": ["a.txt"]}),
    ("a missing output directory is a save failure and is not created",
     [p("in", "a.txt"), "nowhere", "opts.ini"], b"n\n",
     {"in/a.txt": b"cat"},
     " File %s\n not created. Continue (N/Y)?\n " % p("nowhere", "a.txt")
     + summary(0, 0), 2,
     {"nowhere/": None},
     why(p("nowhere", "a.txt"), "output directory does not exist")),
    ("a save failure passed over by -s gives exit code 1 and its reason",
     ["-s", p("in", "a.txt"), "nowhere", "opts.ini"], b"",
     {"in/a.txt": b"cat"}, "", 1, {"nowhere/": None},
     why(p("nowhere", "a.txt"), "output directory does not exist")),
    ("a file holding a NUL byte is not opened",
     [p("in", "a.txt"), "out", "opts.ini"], b"y\n",
     {"in/a.txt": b"cat\0cat"},
     " File %s\nnot open. Continue (Y/N)?\n " % p("in", "a.txt")
     + summary(0, 0), 1,
     {"out/a.txt": None},
     why(p("in", "a.txt"), "holds a NUL byte, not a text file")),
    ("usage screen without inpath",
     [], b"\n", {}, USAGE, 2, {}),
    ("a dry run shows the changes, asks nothing and writes nothing",
     ["-n", p("in", "a.txt"), "out", "opts.ini"], b"",
     {"in/a.txt": b"Cat catalog cat.\nxx\r\n", "out/a.txt": b"old"},
     "\n--- %s\n+++ %s\n@@ -1,2 +1,2 @@\n-Cat catalog cat.\n-xx\n"
     "+dog catalog dog.\n+x x\n" % (p("in", "a.txt"), p("out", "a.txt"))
     + report(p("out", "a.txt"), 3) + summary(1, 3), 0,
     {"out/a.txt": b"old", "out/": ["a.txt"],
      "in/a.txt": b"Cat catalog cat.\nxx\r\n"}),
    ("a silent dry run prints the diffs alone",
     ["-n", "-s", p("in", "*.txt"), "out", "opts.ini"], b"",
     {"in/a.txt": b"a\ncat\n", "in/b.txt": b"line ends only\n"},
     "\n--- %s\n+++ %s\n@@ -1,2 +1,2 @@\n a\n-cat\n+dog\n"
     % (p("in", "a.txt"), p("out", "a.txt")), 0,
     {"out/": []}),
]

# Each line on standard error: the situation, then as above, with the
# exact line last. Standard output stays what it was before the lines
# were added.
REASONS = [
    ("options file missing",
     [p("in", "a.txt"), "out", "none.ini"], b"\n", {"in/a.txt": b"cat"},
     USAGE, 2, {"out/": []}, why("none.ini", NOT_FOUND)),
    ("options file is a directory",
     [p("in", "a.txt"), "out", "in"], b"\n", {"in/a.txt": b"cat"},
     USAGE, 2, {"out/": []}, why("in", "is a directory")),
    ("options file named by a wildcard",
     ["-y", p("in", "a.txt"), "out", "opt?.ini"], b"\n",
     {"in/a.txt": b"cat", "opt1.ini": INI},
     USAGE, 2, {"out/": []}, why("opt?.ini", "wildcards name no options file")),
    ("options file with a UTF-8 byte order mark: its first section counts",
     ["-y", p("in", "a.txt"), "out", "bom.ini"], b"",
     {"in/a.txt": b"Cat cat", "bom.ini": b"\xef\xbb\xbf[OPTIONS]\r\nCase=1\r\n"
      b"[REPLACE]\r\nIn1=Cat\r\nOut1=dog\r\n"},
     report(p("out", "a.txt"), 1) + summary(1, 1), 0,
     {"out/a.txt": b"dog cat\r\n"}, ""),
    ("options file without pairs",
     ["-y", p("in", "a.txt"), "out", "empty.ini"], b"",
     {"in/a.txt": b"cat", "empty.ini": b"[OPTIONS]\r\nCase=1\r\n"},
     report(p("out", "a.txt"), 0) + summary(1, 0), 0,
     {"out/a.txt": b"cat\r\n"},
     why("empty.ini", "no pairs in [REPLACE]; files are copied unchanged")),
    ("mistyped keys are told before any file, and the run is as before",
     ["-y", p("in", "a.txt"), "out", "typo.ini"], b"",
     {"in/a.txt": b"cat colour", "typo.ini": b"[OPTIONS]\r\nCases=1\r\n"
      b"[REPLACE]\r\nIn1=colour\r\nOut 1=color\r\n"},
     report(p("out", "a.txt"), 1) + summary(1, 1), 0,
     {"out/a.txt": b"cat \r\n"},
     why("typo.ini", "unknown key Cases in [OPTIONS]")
     + why("typo.ini", "unknown key Out 1 in [REPLACE]")
     + why("typo.ini", "In1 has no Out1 and there is no Out: its matches "
           "are deleted")),
    ("a pattern that matches nothing, and the run goes on",
     ["-y", "*.nomatch;" + p("in", "a.txt"), "out", "opts.ini"], b"",
     {"in/a.txt": b"cat"},
     report(p("out", "a.txt"), 1) + summary(1, 1), 0,
     {"out/a.txt": b"dog\r\n"}, why("*.nomatch", "no file matches")),
    ("a file named without wildcards that is not there",
     ["-y", p("in", "b.txt") + ";" + p("in", "a.txt"), "out", "opts.ini"], b"",
     {"in/a.txt": b"cat"},
     report(p("out", "a.txt"), 1) + summary(1, 1), 0,
     {"out/a.txt": b"dog\r\n"}, why(p("in", "b.txt"), NOT_FOUND)),
    ("a directory that cannot be listed, and the run goes on",
     ["-y", p(LONG_DIR, "*.txt") + ";" + p("in", "a.txt"), "out", "opts.ini"],
     b"", {"in/a.txt": b"cat"},
     report(p("out", "a.txt"), 1) + summary(1, 1), 1,
     {"out/a.txt": b"dog\r\n"}, why(p(LONG_DIR, "*.txt"), TOO_LONG)),
    ("a NUL byte under -y ends the run without a question",
     ["-y", p("in", "a.txt") + ";" + p("in", "b.txt"), "out", "opts.ini"], b"",
     {"in/a.txt": b"c\0t", "in/b.txt": b"cat"},
     summary(0, 0), 2, {"out/": []},
     why(p("in", "a.txt"), "holds a NUL byte, not a text file")),
    ("a file that changes size while it is read",
     ["-y", "/proc/self/status", "out", "opts.ini"], b"", {},
     summary(0, 0), 2, {"out/": []},
     why("/proc/self/status", "changed size while it was read")),
    ("a directory at the output path",
     [p("in", "a.txt"), "out", "opts.ini"], b"n\n",
     {"in/a.txt": b"cat", "out/a.txt/x": b""},
     " File %s\n not created. Continue (N/Y)?\n " % p("out", "a.txt")
     + summary(0, 0), 2, {}, why(p("out", "a.txt"), "is a directory")),
    ("a pattern whose directory does not exist is a failure",
     ["-y", p("nosuchdir", "*.txt") + ";" + p("in", "a.txt"), "out",
      "opts.ini"], b"", {"in/a.txt": b"cat"},
     report(p("out", "a.txt"), 1) + summary(1, 1), 1,
     {"out/a.txt": b"dog\r\n"},
     why(p("nosuchdir", "*.txt"), "directory nosuchdir does not exist")),
    ("a mistyped switch refuses the run",
     ["--yes", p("in", "a.txt"), "out", "opts.ini"], b"\n",
     {"in/a.txt": b"cat"}, USAGE, 2, {"out/": []},
     why("--yes", "unknown switch (the switches are -y, -s, -n and -r)")),
    ("an empty output directory refuses the run",
     ["-y", p("in", "a.txt"), "", "opts.ini"], b"\n",
     {"in/a.txt": b"cat"}, USAGE, 2, {"out/": [], "a.txt": None},
     "textswapc: the output directory is empty; name the root as / "
     "(or \\ on Windows) to mean it\n"),
    ("a second input of one name does not overwrite the first one's output",
     ["-y", p("c1", "x", "*.txt") + ";" + p("c1", "y", "*.txt"), "out",
      "opts.ini"], b"",
     {"c1/x/readme.txt": b"cat", "c1/y/readme.txt": b"cat cat"},
     report(p("out", "readme.txt"), 1) + summary(1, 1), 1,
     {"out/readme.txt": b"dog\r\n", "out/": ["readme.txt"]},
     why(p("out", "readme.txt"),
         "already written by this run from " + p("c1", "x", "readme.txt"))),
    ("arguments past inifile",
     ["-s", p("in", "a.txt"), "out", "opts.ini", "d", "e"], b"",
     {"in/a.txt": b"cat"}, "", 0, {"out/a.txt": b"dog\r\n"},
     why("d", "extra argument ignored, and 1 more after it")),
]
if WINDOWS:
    REASONS += [
        ("a read-only output file",
         ["-y", p("in", "a.txt"), "out", "opts.ini"], b"",
         {"in/a.txt": b"cat", "out/a.txt": b"old"}, summary(0, 0), 1,
         {"out/a.txt": b"old"}, why(p("out", "a.txt"), "is read-only")),
        ("a hidden output file",
         ["-y", p("in", "a.txt"), "out", "opts.ini"], b"",
         {"in/a.txt": b"cat", "out/a.txt": b"old"}, summary(0, 0), 1,
         {"out/a.txt": b"old"}, why(p("out", "a.txt"), "is hidden or system")),
        ("a file larger than 2 GiB",
         ["-y", p("in", "big.txt"), "out", "opts.ini"], b"",
         {"in/big.txt": b""}, summary(0, 0), 2, {"out/": []},
         why(p("in", "big.txt"), "too large")),
    ]

# Alone on the command line: an answer, exit code 0, no wait.
ANSWERS = [("--help", "help"), ("-h", "help"), ("--version", "version")]
if WINDOWS:
    ANSWERS.append(("/?", "help"))


def lines(text):
    data = text.encode("latin-1")
    return data.replace(b"\n", b"\r\n") if WINDOWS else data


def run(args, cwd, stdin=b"", stdout=subprocess.PIPE,
        stderr=subprocess.PIPE, **more):
    return subprocess.run(EMULATOR + [os.path.abspath(PROGRAM)] + args,
                          cwd=cwd, input=stdin, stdout=stdout,
                          stderr=stderr, timeout=120, **more)


def write_tree(tmp, files):
    """The options file and the given files (relative path: bytes)."""
    with open(os.path.join(tmp, "opts.ini"), "wb") as f:
        f.write(INI)
    for rel, data in files.items():
        full = os.path.join(tmp, rel)
        os.makedirs(os.path.dirname(full), exist_ok=True)
        with open(full, "wb") as f:
            f.write(data)


def usage_screen():
    with tempfile.TemporaryDirectory() as tmp:
        return run([], tmp, b"\n").stdout


def prepare(tmp, rel, name):
    """What some cases need of a written file beyond its bytes."""
    full = os.path.join(tmp, rel)
    if name == "a read-only output file" and rel == "out/a.txt":
        os.chmod(full, 0o444)
    if name == "a hidden output file" and rel == "out/a.txt":
        os.setxattr(full, "user.DOSATTRIB", b"0x2")
    if rel == "in/big.txt":
        os.truncate(full, 2 ** 31)


def run_case(case, usage):
    name, args, stdin, before, stdout, code, after = case[:7]
    stderr = case[7] if len(case) > 7 else ""
    with tempfile.TemporaryDirectory() as tmp:
        os.makedirs(os.path.join(tmp, "in"))
        os.makedirs(os.path.join(tmp, "out"))
        write_tree(tmp, before)
        for rel in before:
            prepare(tmp, rel, name)
        proc = run(args, tmp, stdin)
        errors = []
        if proc.returncode != code:
            errors.append("exit code %d, expected %d" % (proc.returncode, code))
        expected = usage if stdout is USAGE else lines(stdout)
        if proc.stdout != expected:
            errors.append("stdout %r\n   expected %r" % (proc.stdout, expected))
        if proc.stderr != lines(stderr):
            errors.append("stderr %r\n   expected %r"
                          % (proc.stderr, lines(stderr)))
        for rel, want in after.items():
            full = os.path.join(tmp, rel)
            if want is None:
                if os.path.exists(full):
                    errors.append("%s exists" % rel)
            elif rel.endswith("/"):
                if sorted(os.listdir(full)) != want:
                    errors.append("%s holds %r" % (rel, sorted(os.listdir(full))))
            else:
                got = open(full, "rb").read() if os.path.exists(full) else None
                if got != want:
                    errors.append("%s is %r, expected %r" % (rel, got, want))
        if name == "a read-only output file":
            os.chmod(os.path.join(tmp, "out", "a.txt"), 0o644)
        return errors


def run_answer(arg, kind, usage):
    with tempfile.TemporaryDirectory() as tmp:
        proc = run([arg], tmp, None)
    prompt = lines("\n Press Enter... ")
    expected = (usage[:-len(prompt)] if kind == "help"
                else lines("textswapc 1.0.0\n"))
    errors = []
    if proc.returncode != 0:
        errors.append("exit code %d" % proc.returncode)
    if proc.stdout != expected or proc.stderr != b"":
        errors.append("stdout %r, stderr %r" % (proc.stdout, proc.stderr))
    return errors


def run_order():
    """Through one pipe, a file's line comes before its question."""
    with tempfile.TemporaryDirectory() as tmp:
        os.makedirs(os.path.join(tmp, "out"))
        write_tree(tmp, {"in/a.txt": b"cat", "in/b.txt": b"c\0t"})
        proc = run([p("in", "*.txt"), "out", "opts.ini"], tmp, b"n\n",
                   stderr=subprocess.STDOUT)
        expected = lines(report(p("out", "a.txt"), 1)
                         + why(p("in", "b.txt"),
                               "holds a NUL byte, not a text file")
                         + " File %s\nnot open. Continue (Y/N)?\n "
                         % p("in", "b.txt") + summary(1, 1))
        if proc.stdout != expected:
            return ["output %r\n   expected %r" % (proc.stdout, expected)]
        return []


def run_closed_pipe():
    """A reader that has gone wanted no more: no line, whether the closed
    pipe ends the run (SIGPIPE) or, with SIGPIPE ignored, the writes fail."""
    errors = []
    for restore in (True, False):
        with tempfile.TemporaryDirectory() as tmp:
            write_tree(tmp, {"in/a.txt": b"cat"})
            read_end, write_end = os.pipe()
            os.close(read_end)
            proc = run(["-y", p("in", "a.txt"), "in", "opts.ini"], tmp, b"",
                       write_end, restore_signals=restore)
            os.close(write_end)
            want = -13 if restore else 0
            if proc.returncode != want or proc.stderr != b"":
                errors.append("SIGPIPE %s: exit %d, stderr %r" % (
                    "default" if restore else "ignored", proc.returncode,
                    proc.stderr))
    return errors


def run_full_output():
    """Reports that cannot be written give a line and exit code 1."""
    with tempfile.TemporaryDirectory() as tmp:
        write_tree(tmp, {"in/a.txt": b"cat"})
        with open("/dev/full", "wb") as full:
            proc = run(["-y", p("in", "a.txt"), "in", "opts.ini"], tmp, b"",
                       full)
        errors = []
        if proc.returncode != 1:
            errors.append("exit code %d, expected 1" % proc.returncode)
        line = lines(why("standard output", "No space left on device"))
        if proc.stderr != line:
            errors.append("stderr %r, expected %r" % (proc.stderr, line))
        return errors


def run_dry_run_diff_applies():
    """patch applies the dry run's diff to the input as it is (its line
    ends made LF, as the diff's lines carry no CR) and gives the real
    run's output, also where the last line has no line end. Beyond the
    reach of every hunk that line keeps its missing end (line ends are not
    compared)."""
    errors = []
    for text, shown in ((b"a\rb\rc cat", True), (b"cat\nb\nc", True),
                        (b"cat\nb\nc cat\r\n", True), (b"cat", True),
                        (b"cat\n1\n2\n3\n4", False)):
        with tempfile.TemporaryDirectory() as tmp:
            write_tree(tmp, {"in/a.txt": text})
            os.makedirs(os.path.join(tmp, "out"))
            dry = run(["-n", "-s", p("in", "a.txt"), "out", "opts.ini"], tmp)
            real = run(["-s", p("in", "a.txt"), "out", "opts.ini"], tmp)
            old = os.path.join(tmp, "old.txt")
            with open(old, "wb") as f:
                f.write(text.replace(b"\r\n", b"\n").replace(b"\r", b"\n"))
            patched = subprocess.run(
                ["patch", "-s", "-o", os.path.join(tmp, "new.txt"), old],
                input=dry.stdout.lstrip(b"\n"), capture_output=True)
            with open(os.path.join(tmp, "out", "a.txt"), "rb") as f:
                want = f.read().replace(b"\r\n", b"\n")
            if not shown:
                want = want[:-1]
            got = None
            if patched.returncode == 0:
                with open(os.path.join(tmp, "new.txt"), "rb") as f:
                    got = f.read()
            if real.returncode != 0 or got != want:
                errors.append("%r: patch said %r, gave %r, expected %r" % (
                    text, patched.stdout + patched.stderr, got, want))
    return errors


def main():
    usage = usage_screen()
    checks = [(c[0], lambda c=c: run_case(c, usage)) for c in CASES + REASONS]
    checks += [(arg + " alone", lambda a=arg, k=kind: run_answer(a, k, usage))
               for arg, kind in ANSWERS]
    checks.append(("a file's line comes before its question", run_order))
    if not WINDOWS:
        checks.append(("standard output a closed pipe", run_closed_pipe))
        checks.append(("patch applies the dry run's diff",
                       run_dry_run_diff_applies))
    if os.path.exists("/dev/full"):
        checks.append(("standard output on a full device", run_full_output))
    return run_checks(checks)


def run_checks(checks):
    """Runs each (name, check) and prints what it found; 1 if any failed."""
    failed = 0
    for name, check in checks:
        errors = check()
        print(("FAIL " if errors else "ok   ") + name)
        for e in errors:
            print("   " + e)
        failed += bool(errors)
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
