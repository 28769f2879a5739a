#!/usr/bin/env python3
"""Every file of the tree that the documentation names is there: in the
Markdown files, each word of a `code span` that begins with one of the
tree's own top-level names (a path from the top), and each target of a
[link](...) that is no address (a path from its document). A word with
wildcards must match something.

usage: doc_pointers.py SOURCE_DIR
"""
import glob
import os
import re
import sys

ROOT = sys.argv[1]
# Directories that a build or a run makes: named in examples, never kept.
MADE = {".git", "build", "out"}


def documents():
    yield from glob.glob(os.path.join(ROOT, "*.md"))
    yield from glob.glob(os.path.join(ROOT, "*", "*.md"))


def pointers(document, text, top):
    for span in re.findall(r"``(.+?)``|`([^`\n]+)`", text):
        for word in "".join(span).split():
            word = word.strip("\"'(),;:")
            if os.path.normpath(word).split(os.sep)[0] in top:
                yield os.path.join(ROOT, word)
    for target in re.findall(r"\]\(([^)#\s]+)", text):
        if ":" not in target:
            yield os.path.join(os.path.dirname(document), target)


def main():
    top = set(os.listdir(ROOT)) - MADE
    missing = []
    for document in sorted(documents()):
        with open(document, encoding="utf-8") as f:
            text = f.read()
        for path in pointers(document, text, top):
            if not glob.glob(path):
                missing.append("%s: %s" % (os.path.relpath(document, ROOT),
                                           os.path.relpath(path, ROOT)))
    for line in missing:
        print("names a file that is not there: " + line)
    return 1 if missing else 0


if __name__ == "__main__":
    sys.exit(main())
