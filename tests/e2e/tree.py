#!/usr/bin/env python3
"""End-to-end cases of -r: runs the built textswapc on trees made in a fresh
directory and compares standard output, standard error, the exit code and
the files left, byte for byte.

usage: tree.py TEXTSWAPC [EMULATOR...]
"""
import os
import sys
import tempfile

import golden
from golden import lines, overwrite, p, report, run, summary

# A folder the walk must not enter, as each system hides one.
HIDDEN = ".git"


def make(tmp, files):
    golden.write_tree(tmp, files)


def tree_of(root):
    """Every file and folder below `root`: relative path (with "/"), bytes
    or "<dir>"; links are not followed."""
    found = {}
    for dirpath, dirnames, filenames in os.walk(root):
        for name in dirnames + filenames:
            full = os.path.join(dirpath, name)
            rel = os.path.relpath(full, root).replace(os.sep, "/")
            if os.path.islink(full):
                found[rel] = "-> " + os.readlink(full)
            elif os.path.isdir(full):
                found[rel] = "<dir>"
            else:
                found[rel] = open(full, "rb").read()
    return found


def check(proc, stdout, stderr, code):
    errors = []
    if proc.returncode != code:
        errors.append("exit code %d, expected %d" % (proc.returncode, code))
    if proc.stdout != lines(stdout):
        errors.append("stdout %r\n   expected %r" % (proc.stdout, lines(stdout)))
    if proc.stderr != lines(stderr):
        errors.append("stderr %r\n   expected %r" % (proc.stderr, lines(stderr)))
    return errors


def expect_tree(root, want):
    got = tree_of(root)
    if got != want:
        return ["%s holds %r\n   expected %r" % (root, got, want)]
    return []


def mirrors_with_links_and_hidden_folders():
    with tempfile.TemporaryDirectory() as tmp:
        make(tmp, {"in/a.txt": b"cat", "in/s/a.txt": b"a cat",
                   "in/s/deep/a.txt": b"cat cat", "in/s/b.log": b"cat",
                   "in/%s/a.txt" % HIDDEN: b"cat", "out/old.txt": b"old"})
        os.symlink("s", os.path.join(tmp, "in", "dirlink"))
        os.symlink(os.path.join("..", ".."),
                   os.path.join(tmp, "in", "s", "deep", "loop"))
        os.symlink(os.path.join("s", "a.txt"),
                   os.path.join(tmp, "in", "filelink.txt"))
        proc = run(["-s", "-r", p("in", "*.txt"), "out", "opts.ini"], tmp)
        return check(proc, "", "", 0) + expect_tree(
            os.path.join(tmp, "out"),
            {"old.txt": b"old", "a.txt": b"dog\r\n", "filelink.txt":
             b"a dog\r\n", "s": "<dir>", "s/a.txt": b"a dog\r\n",
             "s/deep": "<dir>", "s/deep/a.txt": b"dog dog\r\n"})


def order_and_questions():
    """A folder's files, then its folders depth first; y, n, a and c."""
    files = {"in/b.txt": b"cat", "in/a.txt": b"cat", "in/x/a.txt": b"cat",
             "in/x/y/a.txt": b"cat", "in/z/a.txt": b"cat",
             "out/a.txt": b"old", "out/x/a.txt": b"old",
             "out/x/y/a.txt": b"old", "out/z/a.txt": b"old"}
    order = [p("out", "a.txt"), p("out", "b.txt"), p("out", "x", "a.txt"),
             p("out", "x", "y", "a.txt"), p("out", "z", "a.txt")]
    runs = [
        (b"y\nn\na\n", overwrite(order[0]) + report(order[0], 1)
         + report(order[1], 1) + overwrite(order[2]) + overwrite(order[3])
         + report(order[3], 1) + report(order[4], 1) + summary(4, 4), 0,
         {"a.txt": b"dog\r\n", "b.txt": b"dog\r\n", "x": "<dir>",
          "x/a.txt": b"old", "x/y": "<dir>", "x/y/a.txt": b"dog\r\n",
          "z": "<dir>", "z/a.txt": b"dog\r\n"}),
        (b"y\nc\n", overwrite(order[0]) + report(order[0], 1)
         + report(order[1], 1) + overwrite(order[2]) + summary(2, 2), 2,
         {"a.txt": b"dog\r\n", "b.txt": b"dog\r\n", "x": "<dir>",
          "x/a.txt": b"old", "x/y": "<dir>", "x/y/a.txt": b"old",
          "z": "<dir>", "z/a.txt": b"old"}),
    ]
    errors = []
    for answers, stdout, code, after in runs:
        with tempfile.TemporaryDirectory() as tmp:
            make(tmp, files)
            proc = run(["-r", p("in", "*.txt"), "out", "opts.ini"], tmp,
                       answers)
            errors += check(proc, stdout, "", code)
            errors += expect_tree(os.path.join(tmp, "out"), after)
    return errors


def output_folder_inside_the_tree():
    with tempfile.TemporaryDirectory() as tmp:
        make(tmp, {"a.txt": b"cat", "s/a.txt": b"cat"})
        os.makedirs(os.path.join(tmp, "out"))
        errors = []
        for _ in range(2):
            proc = run(["-s", "-y", "-r", "*.txt", "out", "opts.ini"], tmp)
            errors += check(proc, "", "", 0)
        return errors + expect_tree(os.path.join(tmp, "out"), {
            "a.txt": b"dog\r\n", "s": "<dir>", "s/a.txt": b"dog\r\n"})


def in_place():
    with tempfile.TemporaryDirectory() as tmp:
        make(tmp, {"in/a.txt": b"cat\n", "in/s/t/b.txt": b"a cat\n"})
        proc = run(["-y", "-r", p("in", "*.txt"), "." + golden.SEP + "in",
                    "opts.ini"], tmp)
        return check(proc, report(p(".", "in", "a.txt"), 1)
                     + report(p(".", "in", "s", "t", "b.txt"), 1)
                     + summary(2, 2), "", 0) + expect_tree(
            os.path.join(tmp, "in"),
            {"a.txt": b"dog\r\n", "s": "<dir>", "s/t": "<dir>",
             "s/t/b.txt": b"a dog\r\n"})


def dry_run_shows_new_folders():
    with tempfile.TemporaryDirectory() as tmp:
        make(tmp, {"in/a.txt": b"cat\n", "in/s/t/b.txt": b"a cat\n"})
        os.makedirs(os.path.join(tmp, "out"))
        proc = run(["-n", "-r", p("in", "*.txt"), "out", "opts.ini"], tmp)
        diff = "\n--- %s\n+++ %s\n@@ -1 +1 @@\n-%s\n+%s\n"
        return check(proc, diff % (p("in", "a.txt"), p("out", "a.txt"),
                                   "cat", "dog")
                     + report(p("out", "a.txt"), 1)
                     + "\nNew directory: %s\n" % p("out", "s", "")
                     + "\nNew directory: %s\n" % p("out", "s", "t", "")
                     + diff % (p("in", "s", "t", "b.txt"),
                               p("out", "s", "t", "b.txt"), "a cat", "a dog")
                     + report(p("out", "s", "t", "b.txt"), 1)
                     + summary(2, 2), "", 0) + expect_tree(
            os.path.join(tmp, "out"), {})


def folders_made_for_nothing_are_removed():
    """A file that is not written leaves no folder made for it, and a
    stopped run none for the files after it."""
    errors = []
    with tempfile.TemporaryDirectory() as tmp:
        make(tmp, {"in/a/a.txt": b"cat", "in/b/a.txt": b"c\0t",
                   "in/c/a.txt": b"cat", "in/c/d/a.txt": b"cat"})
        os.makedirs(os.path.join(tmp, "out"))
        bad = p("in", "b", "a.txt")
        proc = run(["-r", p("in", "*.txt"), "out", "opts.ini"], tmp, b"n\n")
        errors += check(proc, report(p("out", "a", "a.txt"), 1)
                        + " File %s\nnot open. Continue (Y/N)?\n " % bad
                        + summary(1, 1),
                        golden.why(bad, "holds a NUL byte, not a text file"),
                        2) + expect_tree(os.path.join(tmp, "out"), {
            "a": "<dir>", "a/a.txt": b"dog\r\n"})
    with tempfile.TemporaryDirectory() as tmp:
        make(tmp, {"in/a.txt": b"cat", "in/s/t/a.txt": b"c\0t",
                   "in/u/a.txt": b"cat", "out/u/old.txt": b"old"})
        bad = p("in", "s", "t", "a.txt")
        proc = run(["-r", p("in", "*.txt"), "out", "opts.ini"], tmp, b"y\n")
        errors += check(proc, report(p("out", "a.txt"), 1)
                        + " File %s\nnot open. Continue (Y/N)?\n " % bad
                        + report(p("out", "u", "a.txt"), 1) + summary(2, 2),
                        golden.why(bad, "holds a NUL byte, not a text file"),
                        1) + expect_tree(os.path.join(tmp, "out"), {
            "a.txt": b"dog\r\n", "u": "<dir>", "u/old.txt": b"old",
            "u/a.txt": b"dog\r\n"})
    return errors


def descend(fd, name):
    below = os.open(name, os.O_RDONLY, dir_fd=fd)
    os.close(fd)
    return below


def too_deep_folders_get_a_reason():
    """10,000 folders deep: made and removed through descriptors, as no
    path names the bottom. The walk ends at the system's path limit with
    one reason, and the rest of the tree is still done."""
    depth = 10000
    with tempfile.TemporaryDirectory() as tmp:
        make(tmp, {"in/a.txt": b"cat", "in/z/a.txt": b"cat"})
        os.makedirs(os.path.join(tmp, "out"))
        fd = os.open(os.path.join(tmp, "in"), os.O_RDONLY)
        for _ in range(depth):
            os.mkdir("d", dir_fd=fd)
            fd = descend(fd, "d")
        os.close(fd)
        proc = run(["-s", "-r", p("in", "*.txt"), "out", "opts.ini"], tmp)
        errors = []
        if proc.returncode != 1:
            errors.append("exit code %d, expected 1" % proc.returncode)
        reason = lines(": " + golden.TOO_LONG + "\n")
        start = lines("textswapc: " + p("in", "d", "d"))
        if (proc.stderr.count(b"\n") != 1 or not proc.stderr.endswith(reason)
                or not proc.stderr.startswith(start)):
            errors.append("stderr %r" % proc.stderr[:200])
        errors += expect_tree(os.path.join(tmp, "out"), {
            "a.txt": b"dog\r\n", "z": "<dir>", "z/a.txt": b"dog\r\n"})
        fd = os.open(os.path.join(tmp, "in"), os.O_RDONLY)
        for _ in range(depth):
            fd = descend(fd, "d")
        for _ in range(depth):
            fd = descend(fd, "..")
            os.rmdir("d", dir_fd=fd)
        os.close(fd)
        return errors


CHECKS = [
    ("a tree mirrored, without links to folders and hidden folders",
     mirrors_with_links_and_hidden_folders),
    ("a folder's files, then its folders depth first; y, n, a, c",
     order_and_questions),
    ("the output folder inside the tree is left out",
     output_folder_inside_the_tree),
    ("in place, each file in its own folder", in_place),
    ("a dry run shows the folders it would make and makes none",
     dry_run_shows_new_folders),
    ("a folder made for a file that is not written is removed again",
     folders_made_for_nothing_are_removed),
    ("folders too deep for a path get a reason", too_deep_folders_get_a_reason),
]


if __name__ == "__main__":
    sys.exit(golden.run_checks(CHECKS))
