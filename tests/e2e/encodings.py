#!/usr/bin/env python3
"""Each file in its own encoding, end to end: a table of options files and
input files in UTF-8, UTF-16 and the ANSI code page, run by the built
textswapc and compared byte for byte (output file, standard output and
error, exit code). A Windows build runs under Wine once for each of the
code pages 1252, 1251 and 932; the POSIX build in the C locale, whose 8-bit
charset is code page 1252.

usage: encodings.py TEXTSWAPC [EMULATOR...]
"""
import os
import subprocess
import sys
import tempfile

PROGRAM = sys.argv[1]
EMULATOR = sys.argv[2:]
WINDOWS = PROGRAM.lower().endswith(".exe")
SEP = "\\" if WINDOWS else "/"
# The code page each run has, and the locale that gives it under Wine.
CODE_PAGES = ([(1252, "en_US.UTF-8"), (1251, "ru_RU.UTF-8"),
               (932, "ja_JP.UTF-8")] if WINDOWS else [(1252, "C")])


def utf16(text, big_endian=False, mark=True):
    """`text` (a str, or a list of code units) as UTF-16 bytes."""
    units = text if isinstance(text, list) else list(
        text.encode("utf-16-le", "surrogatepass"))
    if not isinstance(text, list):
        units = [units[i] | units[i + 1] << 8 for i in range(0, len(units), 2)]
    if mark:
        units = [0xFEFF] + units
    order = "big" if big_endian else "little"
    return b"".join(u.to_bytes(2, order) for u in units)


def units(text):
    return [ord(c) for c in text]


def ini(body, case=1, encoding=None):
    """An options file of `body` ([REPLACE] lines) in UTF-8 bytes."""
    head = "[OPTIONS]\r\nCase=%d\r\n" % case
    if encoding:
        head += "Encoding=%s\r\n" % encoding
    return (head + "[REPLACE]\r\n" + body).encode("utf-8")


def why(what, reason):
    return "textswapc: %s: %s\n" % (what, reason)


OUT = "out" + SEP + "a.txt"
IN = "in" + SEP + "a.txt"
CAFE = ini("In1=café\r\nOut1=tea\r\n")
JAPANESE = ini("In1=cafe\r\nOut1=日本\r\n")

# name, options file, input, then per code page (None: any) what comes
# out: the output file's bytes (None: none written), exit code, standard
# error (and standard output, where it is not the case's); an optional
# argument list and standard output last.
CASES = [
    ("utf-8 without a mark", CAFE, "café CAFÉ\n".encode(),
     {None: ("tea CAFÉ\r\n".encode(), 0, "")}),
    ("utf-8 with a mark keeps it, every line end made CR LF", CAFE,
     b"\xef\xbb\xbf" + "a café\rb\n".encode(),
     {None: (b"\xef\xbb\xbf" + "a tea\r\nb\r\n".encode(), 0, "")}),
    ("utf-16 le by a utf-16 options file",
     "[OPTIONS]\r\nCase=1\r\n[REPLACE]\r\nIn1=café\r\nOut1=tea\r\n".encode(
         "utf-16"),
     utf16("café\nx"), {None: (utf16("tea\r\nx\r\n"), 0, "")}),
    ("utf-16 be", CAFE, utf16("zwei café\r\n", big_endian=True),
     {None: (utf16("zwei tea\r\n", big_endian=True), 0, "")}),
    ("utf-16 without a mark is refused", CAFE, utf16("café", mark=False),
     {None: (None, 2, why(IN, "holds a NUL byte, not a text file"))}),
    ("utf-16 of an odd length is refused", CAFE, utf16("café") + b"x",
     {None: (None, 2,
             why(IN, "UTF-16 of an odd number of bytes, not a text file"))}),
    ("a NUL character in utf-16 is refused", CAFE, utf16("a\0café"),
     {None: (None, 2, why(IN, "holds a NUL byte, not a text file"))}),
    ("unpaired surrogates keep their units", CAFE,
     utf16([0xD800] + units("a café") + [0xDC00]),
     {None: (utf16([0xD800] + units("a tea") + [0xDC00, 13, 10]), 0, "")}),
    ("a 1252 file that is no utf-8", CAFE, b"caf\xe9 x\n",
     {1252: (b"tea x\r\n", 0, ""), None: (b"caf\xe9 x\r\n", 0, "")}),
    ("a rare 1252 file that reads as utf-8, with Encoding=ansi",
     ini("In1=Ã©\r\nOut1=e\r\n", encoding="ansi"), b"caf\xc3\xa9",
     {1252: (b"cafe\r\n", 0, ""), None: (b"caf\xc3\xa9\r\n", 0, "")}),
    ("the same file judged utf-8 without it", ini("In1=Ã©\r\nOut1=e\r\n"),
     b"caf\xc3\xa9", {None: (b"caf\xc3\xa9\r\n", 0, "")}),
    ("Encoding=utf-8 keeps bytes that are no utf-8",
     ini("In1=cafe\r\nOut1=x\r\n", encoding="UTF-8"), b"caf\xe9 cafe",
     {None: (b"caf\xe9 x\r\n", 0, "")}),
    ("a replacement the code page cannot spell fails the save", JAPANESE,
     b"a cafe\n",
     {932: (b"a \x93\xfa\x96\x7b\r\n", 0, ""),
      1252: (None, 1, why(OUT, "Out1 cannot be written in code page 1252")),
      1251: (None, 1, why(OUT, "Out1 cannot be written in code page 1251"))}),
    ("the same replacement in a utf-8 file", JAPANESE, "a cafe é\n".encode(),
     {None: ("a 日本 é\r\n".encode(), 0, "")}),
    ("an unspellable replacement that is never used", JAPANESE, b"a caf\n",
     {None: (b"a caf\r\n", 0, "")}),
    ("a utf-8 file in a double-byte code page",
     ini("In1=a\r\nOut1=X\r\nIn2=b\r\nOut2=Y\r\n"), "あa あb\n".encode(),
     {None: ("あX あY\r\n".encode(), 0, "")}),
    ("whole words beside letters that are no ascii",
     ini("In1=café\r\nOut1=tea\r\n").replace(b"Case=1", b"WordsOnly=1\r\nCase=1"),
     "café écafé cafés (café)\n".encode(),
     {None: ("tea écafé cafés (tea)\r\n".encode(), 0, "")}),
    ("an options file in the ANSI code page on a utf-8 file",
     b"[OPTIONS]\r\nCase=1\r\n[REPLACE]\r\nIn1=caf\xe9\r\nOut1=tea\r\n",
     "café cafй\n".encode(),
     {1252: ("tea cafй\r\n".encode(), 0, ""),
      1251: ("café tea\r\n".encode(), 0, ""),
      932: ("café cafй\r\n".encode(), 0, "")}),
    ("an Encoding= that names nothing known",
     ini("In1=café\r\nOut1=tea\r\n", encoding="latin1"), "café\n".encode(),
     {None: ("tea\r\n".encode(), 0,
             why("t.ini", "Encoding=latin1 is none of auto, ansi and utf-8; "
                 "auto is used"))}),
    ("case ignored per character in utf-16",
     ini("In1=café\r\nOut1=tea\r\nIn2=ärger\r\nOut2=x\r\n", case=0),
     utf16("CAFÉ café Café Ärger \u212a", big_endian=True),
     {None: (utf16("tea tea tea x \u212a\r\n", big_endian=True), 0, "")}),
    ("case ignored in a utf-8 file in any code page",
     ini("In1=k\r\nOut1=x\r\n", case=0), "\u212a K k\n".encode(),
     {None: ("x x x\r\n".encode(), 0, "")}),
    ("case ignored across scripts",
     ini("In1=σοφία\r\nOut1=A\r\nIn2=москва\r\nOut2=B\r\n", case=0),
     "ΣΟΦΊΑ Σοφία МОСКВА Москва\n".encode(),
     {None: ("A A B B\r\n".encode(), 0, "")}),
    ("a fold of another length replaces exactly its own bytes",
     ini("In1=akb\r\nOut1=x\r\n", case=0),
     "A\u212aB a\u212ab\u212a\n".encode(),
     {None: ("x x\u212a\r\n".encode(), 0, "")}),
    ("whole words beside letters beyond ascii, case ignored, sharp s kept",
     ini("In1=straße\r\nOut1=road\r\n", case=0).replace(
         b"Case=0", b"WordsOnly=1\r\nCase=0"),
     "STRASSE Straße \u017ftraße éstraße straße.\n".encode(),
     {None: ("STRASSE road road éstraße road.\r\n".encode(), 0, "")}),
    ("dividers beyond ascii",
     ini("In1=foo\r\nOut1=bar\r\n", case=0).replace(
         b"Case=0", "WordsOnly=1\r\nDividers=«»\r\nCase=0".encode()),
     "«FOO» xfoo\n".encode(), {None: ("«bar» xfoo\r\n".encode(), 0, "")}),
    ("a dry run fails the save that cannot spell a replacement", JAPANESE,
     b"a cafe\n",
     {932: (None, 0, "", b"\n--- %s\n+++ %s\n@@ -1 +1 @@\n-a cafe\n+a "
            b"\x93\xfa\x96\x7b\n" % (IN.encode(), OUT.encode())),
      1252: (None, 1, why(OUT, "Out1 cannot be written in code page 1252")),
      1251: (None, 1, why(OUT, "Out1 cannot be written in code page 1251"))},
     ["-n", "-s"]),
    ("a dry run shows a utf-16 file's lines as text", CAFE, utf16("café\n"),
     {None: (None, 0, "")}, ["-n", "-s"],
     "\n--- %s\n+++ %s\n@@ -1 +1 @@\n-café\n+tea\n" % (IN, OUT)),
]


def run_case(case, code_page, locale):
    name, options, data, expected = case[:4]
    args = case[4] if len(case) > 4 else ["-y", "-s"]
    stdout = case[5].encode() if len(case) > 5 else b""
    outcome = expected.get(code_page, expected.get(None))
    out_file, code, stderr = outcome[:3]
    if len(outcome) > 3:
        stdout = outcome[3]
    if WINDOWS:
        stdout = stdout.replace(b"\n", b"\r\n")
    with tempfile.TemporaryDirectory() as tmp:
        os.makedirs(os.path.join(tmp, "in"))
        os.makedirs(os.path.join(tmp, "out"))
        with open(os.path.join(tmp, "t.ini"), "wb") as f:
            f.write(options)
        with open(os.path.join(tmp, "in", "a.txt"), "wb") as f:
            f.write(data)
        env = dict(os.environ, LC_ALL=locale)
        proc = subprocess.run(
            EMULATOR + [os.path.abspath(PROGRAM)] + args +
            [IN, "out", "t.ini"], cwd=tmp, input=b"", stdout=subprocess.PIPE,
            stderr=subprocess.PIPE, env=env, timeout=120)
        written = os.path.join(tmp, "out", "a.txt")
        got = open(written, "rb").read() if os.path.exists(written) else None
    want_err = stderr.encode()
    if WINDOWS:
        want_err = want_err.replace(b"\n", b"\r\n")
    problems = []
    if got != out_file:
        problems.append("output %r, expected %r" % (got, out_file))
    if proc.returncode != code:
        problems.append("exit code %d, expected %d" % (proc.returncode, code))
    if proc.stderr != want_err:
        problems.append("stderr %r, expected %r" % (proc.stderr, want_err))
    if proc.stdout != stdout:
        problems.append("stdout %r, expected %r" % (proc.stdout, stdout))
    for problem in problems:
        print("FAIL %s (code page %d): %s" % (name, code_page, problem))
    return not problems


def main():
    ok = True
    for code_page, locale in CODE_PAGES:
        for case in CASES:
            ok = run_case(case, code_page, locale) and ok
    print("encodings: %s" % ("ok" if ok else "failures above"))
    return 0 if ok else 1


if __name__ == "__main__":
    sys.exit(main())
