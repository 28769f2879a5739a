#!/usr/bin/env python3
"""Golden end-to-end cases: runs the built textswapc in a fresh directory
with scripted standard input and compares standard output, the exit code and
every output file byte for byte.

usage: golden.py TEXTSWAPC [EMULATOR...]
A Windows build is recognised by its .exe name: separators become "\\" and
standard output gets CR LF line ends.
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
     {"nowhere/": None}),
    ("a save failure passed over by -s gives exit code 1",
     ["-s", p("in", "a.txt"), "nowhere", "opts.ini"], b"",
     {"in/a.txt": b"cat"}, "", 1, {"nowhere/": None}),
    ("a file holding a NUL byte is not opened",
     [p("in", "a.txt"), "out", "opts.ini"], b"y\n",
     {"in/a.txt": b"cat\0cat"},
     " File %s\nnot open. Continue (Y/N)?\n " % p("in", "a.txt")
     + summary(0, 0), 1,
     {"out/a.txt": None}),
    ("usage screen without inpath",
     [], b"\n", {}, None, 2, {}),
]


def run_case(case):
    name, args, stdin, before, stdout, code, after = case
    with tempfile.TemporaryDirectory() as tmp:
        os.makedirs(os.path.join(tmp, "in"))
        os.makedirs(os.path.join(tmp, "out"))
        with open(os.path.join(tmp, "opts.ini"), "wb") as f:
            f.write(INI)
        for rel, data in before.items():
            with open(os.path.join(tmp, rel), "wb") as f:
                f.write(data)
        proc = subprocess.run(EMULATOR + [os.path.abspath(PROGRAM)] + args,
                              cwd=tmp, input=stdin, capture_output=True,
                              timeout=120)
        errors = []
        if proc.returncode != code:
            errors.append("exit code %d, expected %d" % (proc.returncode, code))
        if stdout is not None:
            expected = stdout.encode("latin-1")
            if WINDOWS:
                expected = expected.replace(b"\n", b"\r\n")
            if proc.stdout != expected:
                errors.append("stdout %r\n   expected %r" % (proc.stdout, expected))
        elif b"Replace strings in text files:" not in proc.stdout:
            errors.append("no usage screen: %r" % proc.stdout)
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
        return errors


def main():
    failed = 0
    for case in CASES:
        errors = run_case(case)
        print(("FAIL " if errors else "ok   ") + case[0])
        for e in errors:
            print("   " + e)
        failed += bool(errors)
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
