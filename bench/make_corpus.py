#!/usr/bin/env python3
"""Writes the benchmark corpora, the same bytes on every run.

  many/     2,000 files of about 100 KB (200 MB), CR LF text
  big.txt   one 400 MB file, CR LF text
  line20.txt, line40.txt   one line of 20 MB / 40 MB, an occurrence of
            "needle" every 10 bytes (2 and 4 million of them)
  tree/     20,000 files of about 10 KB (200 MB) in 2,000 directories
            (tree/d00/e00 to tree/d19/e99), CR LF text; every hundredth
            holds RARE once, the others not at all

Usage: make_corpus.py DIR [--scale S] [--tree-only]
(S < 1 makes everything smaller; --tree-only writes tree/ alone)
"""
import argparse
import os
import random

# Words the pairs look for, each also inside longer words and in other
# cases, so that whole words and ignored case change the outcome.
TARGETS = ["lorem", "ipsum", "dolor", "amet", "elit", "tempor", "magna",
           "aliqua", "veniam", "nostrud"]
FILLER = ("the of and to in is it that for on was with as by at from this "
          "be or an are not which have one had but all were when there can "
          "more if no out so said what up its about into than them only "
          "other new some could time these two may then do first any my "
          "now such like our over man me even most made after also did "
          "many before must through back years where much your way well "
          "down should because each just those people how too little state "
          "good very make world still own see men work long get here "
          "between both life being under never day same another know while "
          "last might us great old year off come since against go came "
          "right used take three").split()
# In one file of a hundred of the tree.
RARE = "zyxwv"


def make_lines(rng, count):
    lines = []
    for _ in range(count):
        words = []
        while sum(len(w) + 1 for w in words) < rng.randint(40, 110):
            r = rng.random()
            if r < 0.03:
                words.append(rng.choice(TARGETS))
            elif r < 0.035:
                words.append(rng.choice(TARGETS).capitalize())
            elif r < 0.04:
                words.append(rng.choice(TARGETS) + rng.choice(FILLER))
            elif r < 0.045:
                words.append(rng.choice(TARGETS).upper())
            else:
                words.append(rng.choice(FILLER))
            if rng.random() < 0.08:
                words[-1] += rng.choice(",.;:")
        lines.append(" ".join(words).encode() + b"\r\n")
    return lines


def write_text(path, rng, lines, size):
    chunk = []
    total = 0
    with open(path, "wb") as f:
        while total < size:
            line = lines[rng.randrange(len(lines))]
            chunk.append(line)
            total += len(line)
            if len(chunk) >= 4096:
                f.write(b"".join(chunk))
                chunk = []
        f.write(b"".join(chunk))


def write_long_line(path, size):
    unit = b"a needle, "  # 10 bytes, one occurrence
    with open(path, "wb") as f:
        f.write(unit * (size // len(unit)) + b"\r\n")


def write_tree(root, rng, lines, scale):
    dirs = max(1, int(2000 * scale))
    n = 0
    for d in range(dirs):
        leaf = os.path.join(root, "d%02d" % (d // 100), "e%02d" % (d % 100))
        os.makedirs(leaf, exist_ok=True)
        for f in range(10):
            path = os.path.join(leaf, "f%d.txt" % f)
            write_text(path, rng, lines, rng.randint(9_000, 11_000))
            if n % 100 == 0:
                with open(path, "ab") as out:
                    out.write(b"the %s line\r\n" % RARE.encode())
            n += 1


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("dir")
    parser.add_argument("--scale", type=float, default=1.0)
    parser.add_argument("--tree-only", action="store_true")
    args = parser.parse_args()
    rng = random.Random(20240505)
    lines = make_lines(rng, 50000)
    write_tree(os.path.join(args.dir, "tree"), rng, lines, args.scale)
    if args.tree_only:
        return
    many = os.path.join(args.dir, "many")
    os.makedirs(many, exist_ok=True)
    files = max(1, int(2000 * args.scale))
    for i in range(files):
        write_text(os.path.join(many, "f%04d.txt" % i), rng, lines,
                   rng.randint(90_000, 110_000))
    write_text(os.path.join(args.dir, "big.txt"), rng, lines,
               int(400_000_000 * args.scale))
    write_long_line(os.path.join(args.dir, "line20.txt"),
                    int(20_000_000 * args.scale))
    write_long_line(os.path.join(args.dir, "line40.txt"),
                    int(40_000_000 * args.scale))


if __name__ == "__main__":
    main()
