#!/usr/bin/env python3
"""Makes the engine's case folding table from Unicode's CaseFolding.txt.

Simple case folding: the mappings of status C and S, one code point to one.
The table is two-level: the fold of code point c is c plus
kFoldDelta[kFoldBlockOf[c >> 7]][c & 127], block 0 holding no change;
code points past the last block have none.

  make_case_folding.py CaseFolding.txt OUTPUT       writes the table
  make_case_folding.py --check CaseFolding.txt FILE  whether FILE is it
"""
import re
import sys

BLOCK_BITS = 7
BLOCK = 1 << BLOCK_BITS


def read_folds(path):
    version = None
    folds = {}
    with open(path, encoding="utf-8") as data:
        for line in data:
            if version is None:
                found = re.match(r"# CaseFolding-(\d+\.\d+\.\d+)\.txt", line)
                if found:
                    version = found.group(1)
            fields = line.split("#", 1)[0].split(";")
            if len(fields) < 3 or fields[1].strip() not in ("C", "S"):
                continue
            folds[int(fields[0], 16)] = int(fields[2].strip(), 16)
    if version is None or not folds:
        sys.exit(f"{path}: not a CaseFolding.txt")
    return version, folds


def table_text(version, folds):
    blocks = [[0] * BLOCK]  # block 0: no change
    index_of = {tuple(blocks[0]): 0}
    block_of = []
    for first in range(0, max(folds) + 1, BLOCK):
        deltas = tuple(folds.get(c, c) - c for c in range(first, first + BLOCK))
        if deltas not in index_of:
            index_of[deltas] = len(blocks)
            blocks.append(list(deltas))
        block_of.append(index_of[deltas])
    if len(blocks) > 256:
        sys.exit("more blocks than a byte can index")

    def rows(values, per_row):
        return "\n".join(
            "    " + " ".join(f"{v}," for v in values[i:i + per_row])
            for i in range(0, len(values), per_row))

    out = [
        f"// Unicode {version} simple case folding (CaseFolding.txt, status C",
        "// and S), made by tools/make_case_folding.py; not to be edited.",
        '#include "replace/engine/case_folding.h"',
        "",
        "// clang-format off",
        "namespace textswap {",
        "",
        f'const char kCaseFoldingVersion[] = "{version}";',
        f"const std::size_t kFoldBlockCount = {len(block_of)};",
        f"const std::uint8_t kFoldBlockOf[{len(block_of)}] = {{",
        rows(block_of, 16),
        "};",
        f"const std::int32_t kFoldDelta[{len(blocks)}][{BLOCK}] = {{",
    ]
    for block in blocks:
        out += ["  {", rows(block, 8), "  },"]
    out += ["};", "", "}  // namespace textswap", "// clang-format on", ""]
    return "\n".join(out)


def main(args):
    check = args[:1] == ["--check"]
    if check:
        args = args[1:]
    if len(args) != 2:
        sys.exit(__doc__)
    text = table_text(*read_folds(args[0]))
    if check:
        with open(args[1], encoding="utf-8") as committed:
            if committed.read() != text:
                sys.exit(f"{args[1]} is not the table made from {args[0]}; "
                         "run tools/make_case_folding.py to remake it")
        return
    with open(args[1], "w", encoding="utf-8") as out:
        out.write(text)


if __name__ == "__main__":
    main(sys.argv[1:])
