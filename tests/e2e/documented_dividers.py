#!/usr/bin/env python3
"""The built-in dividers that the shipped packaging/textswap.ini lists, the
one place the documentation keeps them, are exactly those the program uses:
with WordsOnly=1 and no Dividers line, a word between two equal bytes is
replaced for every listed byte and for no other.

usage: documented_dividers.py TEXTSWAPC [EMULATOR...]
"""
import os
import re
import subprocess
import sys
import tempfile

PROGRAM = os.path.abspath(sys.argv[1])
EMULATOR = sys.argv[2:]
OPTIONS = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..",
                       "packaging", "textswap.ini")
# Blank, CR and LF are always dividers and cannot stand inside a line test.
ALWAYS = {0x20, 0x0A, 0x0D}


def documented():
    with open(OPTIONS, "rb") as f:
        text = f.read().decode("ascii").replace("\r\n", "\n")
    found = re.search(r"built-in set\n(?:;[^\n]*\n)*?;   (\S(?: \S)*)\n", text)
    extra = re.search(r"with the byte 0x([0-9A-F]{2})", text)
    if not found or not extra:
        sys.exit("%s lists no built-in dividers" % OPTIONS)
    return {ord(c) for c in found.group(1).split(" ")} | {int(extra.group(1), 16)}


def main():
    dividers = documented()
    tested = [b for b in range(1, 256) if b not in ALWAYS]
    with tempfile.TemporaryDirectory() as work:
        with open(os.path.join(work, "t.ini"), "wb") as f:
            f.write(b"[OPTIONS]\r\nCase=1\r\nWordsOnly=1\r\n"
                    b"[REPLACE]\r\nIn1=word\r\nOut1=WORD\r\n")
        with open(os.path.join(work, "in.txt"), "wb") as f:
            f.write(b"".join(bytes([b]) + b"word" + bytes([b]) + b"\n"
                             for b in tested))
        os.mkdir(os.path.join(work, "out"))
        done = subprocess.run(EMULATOR + [PROGRAM, "-s", "in.txt", "out",
                                          "t.ini"], cwd=work,
                              stdin=subprocess.DEVNULL, capture_output=True)
        if done.returncode != 0:
            sys.exit("exit code %d: %r" % (done.returncode, done.stderr))
        with open(os.path.join(work, "out", "in.txt"), "rb") as f:
            lines = f.read().split(b"\r\n")
    wrong = ["0x%02X %s" % (b, "listed, not a divider" if b in dividers
                            else "a divider, not listed")
             for b, line in zip(tested, lines)
             if (b"WORD" in line) != (b in dividers)]
    for line in wrong:
        print(line)
    return 1 if wrong else 0


if __name__ == "__main__":
    sys.exit(main())
