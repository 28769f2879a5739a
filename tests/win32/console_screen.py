#!/usr/bin/env python3
"""textswapc.exe on a console: runs it under Wine in a pseudo-terminal,
where Wine gives it a console window whose screen Wine draws on the
terminal in UTF-8, types the answers there and reads the screen. Names of
other scripts than the code page's, the dry run's lines, the system's
texts and answers typed in another script must show and arrive as they
are, in code pages 1252, 1251 and 932. Also runs the platform test of the
choice between the console's writer and the byte writer, which needs a
console.

usage: console_screen.py TEXTSWAPC WIN32_TESTS LOCALES WINE...
LOCALES: a directory of host locales for LOCPATH (Wine takes the ANSI code
page and the host's charset for names from LC_ALL).
"""
import os
import pty
import re
import select
import signal
import subprocess
import sys
import tempfile
import termios
import time

PROGRAM, TESTS, LOCALES = sys.argv[1:4]
WINE = sys.argv[4:]

# Sequences that draw on the terminal, not text.
DRAWING = re.compile(rb"\x1b\[[0-9;?]*[A-BD-Za-z]|\x1b\][^\x07]*\x07|\r")
# Wine moves the cursor right in place of blanks.
BLANKS = re.compile(rb"\x1b\[([0-9]*)C")

NAMES = ["\u0395\u03bb\u03bb\u03ac\u03b4\u03b1", "\u0412\u044b\u0432\u043e\u0434",
         "\u65e5\u672c\U0001f600"]
# Per locale: a character of the ANSI code page, its bytes, and the
# system's text for a missing file where it is in the locale's language.
LOCALES_CASES = [
    ("en_US.UTF-8", "\u00c4", b"\xc4", None),
    ("ru_RU.UTF-8", "\u0414", b"\xc4", "\u0424\u0430\u0439\u043b \u043d\u0435 "
     "\u043d\u0430\u0439\u0434\u0435\u043d"),
    ("ja_JP.UTF-8", "\u65e5", b"\x93\xfa", None),
]

failures = []


class Screen:
    """A program on a console in a pseudo-terminal."""

    def __init__(self, locale, cwd, args):
        env = dict(os.environ, LC_ALL=locale, LOCPATH=LOCALES, TERM="xterm",
                   WINEDEBUG="-all")
        self.pid, self.fd = pty.fork()
        if self.pid == 0:
            # Enter is a carriage return to Wine's console, which the
            # terminal would otherwise turn into a line feed.
            attributes = termios.tcgetattr(0)
            attributes[0] &= ~termios.ICRNL
            termios.tcsetattr(0, termios.TCSANOW, attributes)
            os.chdir(cwd)
            os.execvpe(WINE[0], WINE + args, env)
        self.raw = b""
        self.ended = False

    def text(self):
        text = BLANKS.sub(lambda m: b" " * int(m.group(1) or 1), self.raw)
        # Wine's console draws each half of a surrogate pair as a
        # character of its own, which the terminal cannot show.
        return (DRAWING.sub(b"", text).decode("utf-8")
                .replace("\ufffd\ufffd", "\U0001f600"))

    def read(self, wait):
        ready, _, _ = select.select([self.fd], [], [], wait)
        if not ready:
            return
        try:
            data = os.read(self.fd, 65536)
        except OSError:
            data = b""
        if not data:
            self.ended = True
        self.raw += data

    def expect(self, what, count=1, seconds=60):
        """Waits until `what` is on the screen `count` times."""
        deadline = time.time() + seconds
        while self.text().count(what) < count:
            if self.ended or time.time() > deadline:
                self.finish(seconds=0)
                raise AssertionError("never on the screen: %r\n%s"
                                     % (what, self.text()))
            self.read(0.2)

    def type(self, keys):
        os.write(self.fd, keys.encode("utf-8"))

    def finish(self, seconds=60):
        deadline = time.time() + seconds
        while not self.ended and time.time() < deadline:
            self.read(0.2)
        if not self.ended:
            os.kill(self.pid, signal.SIGKILL)
        _, status = os.waitpid(self.pid, 0)
        os.close(self.fd)
        return os.waitstatus_to_exitcode(status)


def check(name, condition, detail=""):
    if not condition:
        failures.append("%s\n%s" % (name, detail))


def run_case(locale, char, char_bytes, not_found):
    with tempfile.TemporaryDirectory() as work:
        for d in ("in", "out"):
            os.mkdir(os.path.join(work, d))
        for name in NAMES:
            with open(os.path.join(work, "in", name + ".txt"), "wb") as f:
                f.write(char_bytes + b" a\r\n")
        # A UTF-8 file's lines show as its characters in every code page.
        with open(os.path.join(work, "in", "utf8.txt"), "wb") as f:
            f.write("\u0394\u03c9 a\r\n".encode("utf-8"))
        with open(os.path.join(work, "t.ini"), "wb") as f:
            f.write(b"[OPTIONS]\r\nCase=1\r\n[REPLACE]\r\nIn1=a\r\nOut1=b\r\n")

        # A dry run: the names and the file's lines as written.
        screen = Screen(locale, work, [PROGRAM, "-n", "in\\*.txt", "out", "t.ini"])
        try:
            screen.expect("Press Enter...")
            screen.type("\r")
            code = screen.finish()
            text = screen.text()
            check(locale + ": dry run exit code", code == 0, text)
            for name in NAMES:
                for line in ("--- in\\%s.txt" % name, "+++ out\\%s.txt" % name,
                             " out\\%s.txt" % name):
                    check(locale + ": shown " + line, "\n" + line + "\n" in text,
                          text)
            check(locale + ": the lines", ("\n-%s a\n+%s b\n" % (char, char))
                  in text, text)
            check(locale + ": a UTF-8 file's lines",
                  "\n-\u0394\u03c9 a\n+\u0394\u03c9 b\n" in text, text)
        except AssertionError as e:
            failures.append("%s: dry run: %s" % (locale, e))

        # The overwrite question, answered first in another script.
        greek = NAMES[0]
        output = os.path.join(work, "out", greek + ".txt")
        with open(output, "wb") as f:
            f.write(b"old\r\n")
        screen = Screen(locale, work, [PROGRAM, "in\\%s.txt" % greek, "out",
                                       "t.ini"])
        try:
            screen.expect(' File "out\\%s.txt" already exists.' % greek)
            screen.expect("Rewrite it")
            screen.type("\u0434\r")
            screen.expect("Rewrite it", count=2)
            screen.type("y\r")
            screen.expect("Press Enter...")
            screen.type("\r")
            code = screen.finish()
            check(locale + ": question exit code", code == 0, screen.text())
            with open(output, "rb") as f:
                check(locale + ": answered file", f.read() == char_bytes
                      + b" b\r\n")
        except AssertionError as e:
            failures.append("%s: question: %s" % (locale, e))

        # The system's own text, in the system's language.
        screen = Screen(locale, work, [PROGRAM, "-s", "nosuch.txt", "out",
                                       "t.ini"])
        try:
            screen.expect("textswapc: nosuch.txt: ")
            screen.finish()
            if not_found:
                check(locale + ": system text", "textswapc: nosuch.txt: "
                      + not_found + "\n" in screen.text(), screen.text())
        except AssertionError as e:
            failures.append("%s: system text: %s" % (locale, e))


def run_platform_test():
    screen = Screen("en_US.UTF-8", os.getcwd(),
                    [TESTS, "--gtest_filter=ConsoleOrFile.*"])
    code = screen.finish(seconds=120)
    text = screen.text()
    check("the platform test of the two writers", code == 0
          and "[  PASSED  ] 1 test" in text and "SKIPPED" not in text, text)


def main():
    missing = [c[0] for c in LOCALES_CASES
               if not os.path.isdir(os.path.join(LOCALES, c[0]))]
    if missing:
        print("skipped: no host locale %s (package locales)" % ", ".join(missing))
        return 77
    for case in LOCALES_CASES:
        run_case(*case)
    run_platform_test()
    for failure in failures:
        print("FAIL:", failure)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
