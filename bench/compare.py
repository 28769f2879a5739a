#!/usr/bin/env python3
"""textswapc against cp and its peers on the same work, side by side.

Usage: bench/compare.py [--corpus DIR] [--build DIR] [--runs N] [--quick]
                        [--tables main,in-place,wine,tree,encodings]
                        [--wine-build DIR]

Makes the corpora (make_corpus.py) unless they are there, runs every tool
with hyperfine, checks that every tool's output is byte for byte that of
textswapc, measures peak memory with /usr/bin/time, and prints a table of
medians, peak memory and ratios to cp. Peers that are not installed are
left out. --quick uses a corpus a tenth of the size, for a trial run.

The in-place table rewrites a fresh copy of the many files where they are,
against the peers that edit in place, against cp + mv of the same
files (the least an in-place rewrite must do) and against flush_floor.c
(the least a flushed one costs on the disk). The Wine table runs the
Windows build (--wine-build, default build/win32) under Wine against
Wine's own `cmd /c copy` of the same files into a new directory, checks
that its output is the native build's, and times the two once more
taking turns.

The tree table (-r) takes the 20,000 files in 2,000 directories: into a
new directory against cp -r, and in place, with the search string in one
file of a hundred and in every file, against the pipelines users of sd and
sed run over a tree (rg -l | xargs sd, find -exec sed -i) and against the
flushed rewrite of every file.

The encodings tables give the many files with some words beyond ASCII in
code page 1252, in UTF-8 and in UTF-16 LE with its mark, the same text
each time, and time textswapc on each with case kept and with case
ignored, taking turns, as ratios to the 1252 run; they check that the
three outputs hold the same text.
"""
import argparse
import filecmp
import json
import os
import shutil
import statistics
import subprocess
import sys
import tempfile
import time

HERE = os.path.dirname(os.path.abspath(__file__))
TARGETS = ["lorem", "ipsum", "dolor", "amet", "elit", "tempor", "magna",
           "aliqua", "veniam", "nostrud"]
PAIRS = {"one": TARGETS[:1], "ten": TARGETS}


def options_file(path, words, case, words_only):
    lines = ["[OPTIONS]", "Case=%d" % case, "WordsOnly=%d" % words_only,
             "[REPLACE]"]
    for i, w in enumerate(words, 1):
        lines += ["In%d=%s" % (i, w), "Out%d=%s" % (i, w.upper() + "-X")]
    with open(path, "w") as f:
        f.write("\r\n".join(lines) + "\r\n")


def peer_commands(kind, words, inputs, out):
    """Shell commands of the peers for one work item. `inputs` is a shell
    word for the files to edit in place (sed, perl, sd, rpl), `out` the
    directory python writes into."""
    icase = kind == "icase"
    whole = kind == "words"
    sed_flags = "gI" if icase else "g"
    wrap = (lambda w: r"\b%s\b" % w) if whole else (lambda w: w)
    sed = "sed -i " + " ".join(
        "-e 's/%s/%s/%s'" % (wrap(w), w.upper() + "-X", sed_flags)
        for w in words) + " " + inputs
    perl = "perl -pi -e '" + "; ".join(
        "s/%s/%s/g%s" % (wrap(w), w.upper() + "-X", "i" if icase else "")
        for w in words) + "' " + inputs
    if icase or whole:
        py_sub = "".join(
            "d=re.sub(rb'%s%s',b'%s',d);" % ("(?i)" if icase else "",
                                             wrap(w), w.upper() + "-X")
            for w in words)
    else:
        py_sub = "".join("d=d.replace(b'%s',b'%s');" % (w, w.upper() + "-X")
                         for w in words)
    python = ("python3 -c \"import re,sys,os,glob\n"
              "for p in sys.argv[2:]:\n"
              " d=open(p,'rb').read();%s"
              "open(os.path.join(sys.argv[1],os.path.basename(p)),'wb')"
              ".write(d)\" %s %s" % (py_sub, out, inputs))
    cmds = {"sed": sed, "perl": perl, "python": python}
    if len(words) == 1:
        flag = {"icase": " -f i", "words": " -f w"}.get(kind, "")
        cmds["sd"] = "sd -s%s %s %s %s" % (flag, words[0],
                                           words[0].upper() + "-X", inputs)
        rflag = {"icase": " -i", "words": " -w"}.get(kind, "")
        cmds["rpl"] = "rpl -q -F%s %s %s %s" % (rflag, words[0],
                                                words[0].upper() + "-X",
                                                inputs)
    return {k: v for k, v in cmds.items() if shutil.which(k.split()[0]
                                                          if k != "python"
                                                          else "python3")}


def hyperfine(cmd, prepare, runs, scratch):
    report = os.path.join(scratch, "hf.json")
    subprocess.run(["hyperfine", "-w", "1", "-r", str(runs), "--shell=sh",
                    "--prepare", prepare, "--export-json",
                    report, cmd], check=True, stdout=subprocess.DEVNULL,
                   stderr=subprocess.DEVNULL)
    with open(report) as f:
        return json.load(f)["results"][0]["median"]


def alternated(cmds, prepare, runs):
    """Medians of the commands run in turn, one run of each at a time, so
    that the kernel's write-back of a run falls alike on all of them."""
    times = {label: [] for label in cmds}
    for _ in range(runs):
        for label, cmd in cmds.items():
            subprocess.run(prepare, shell=True, check=True)
            start = time.perf_counter()
            subprocess.run(cmd, shell=True, check=True,
                           stdout=subprocess.DEVNULL)
            times[label].append(time.perf_counter() - start)
    return {label: statistics.median(t) for label, t in times.items()}


def peak_mb(cmd, prepare, scratch):
    subprocess.run(prepare, shell=True, check=True)
    log = os.path.join(scratch, "time.log")
    subprocess.run(["/usr/bin/time", "-o", log, "-f", "%M", "sh", "-c", cmd],
                   check=True, stdout=subprocess.DEVNULL)
    with open(log) as f:
        return int(f.read().split()[-1]) / 1024.0


def same_output(a, b):
    if os.path.isdir(a):
        names = sorted(os.listdir(a))
        if names != sorted(os.listdir(b)):
            return False
        match, mismatch, errors = filecmp.cmpfiles(a, b, names, shallow=False)
        return not mismatch and not errors
    return filecmp.cmp(a, b, shallow=False)


def same_tree(a, b):
    """Whether the trees below `a` and `b` hold the same names and bytes."""
    def walk(root):
        found = {}
        for dirpath, dirnames, filenames in os.walk(root):
            for name in dirnames + filenames:
                full = os.path.join(dirpath, name)
                found[os.path.relpath(full, root)] = (
                    None if os.path.isdir(full) else full)
        return found
    left, right = walk(a), walk(b)
    if left.keys() != right.keys():
        return False
    return all(path is None or filecmp.cmp(path, right[rel], shallow=False)
               for rel, path in left.items())


def workers():
    """The worker threads textswapc starts here (replace/run/work_ahead.cpp):
    none on one core, else one a core up to eight."""
    cores = len(os.sched_getaffinity(0))
    return 0 if cores <= 1 else min(cores, 8)


def in_place_table(tool, many, scratch, runs, nofsync, floor, mismatches):
    """The many files rewritten where they are, each tool on a fresh copy,
    every output compared with textswapc's."""
    ini = os.path.join(scratch, "in-place.ini")
    options_file(ini, PAIRS["one"], 1, 0)
    work = os.path.join(scratch, "in-place")
    stage = os.path.join(scratch, "in-place-stage")
    ref = os.path.join(scratch, "in-place-ref")
    fresh = "rm -rf %s %s && cp -r %s %s" % (work, stage, many, work)
    files = os.path.join(work, "*")
    ts = "%s -y -s '%s' %s %s" % (tool, files, work, ini)
    cmds = {"textswapc": ts}
    cmds.update((k, v) for k, v in peer_commands("one", PAIRS["one"], files,
                                                 None).items()
                if k in ("sed", "perl", "sd", "rpl"))
    # Every file written anew beside itself and renamed over it, unflushed.
    cmds["cp + mv"] = "mkdir %s && cp %s %s/ && mv -f %s/* %s/" % (
        stage, files, stage, stage, work)
    # The same files written beside themselves, each flushed and renamed
    # over its name, nothing read, on as many threads as textswapc has: the
    # least a flushed in-place rewrite costs on this disk.
    floor_label = "flushed rewrite, nothing read (%d threads)" % max(
        1, workers())
    cmds[floor_label] = "%s %d %s" % (floor, max(1, workers()), files)
    cmds["textswapc, fsync stubbed"] = "env LD_PRELOAD=%s %s" % (nofsync, ts)
    rows = []
    for label, cmd in cmds.items():
        median = hyperfine(cmd, fresh, runs, scratch)
        peak = peak_mb(cmd, fresh, scratch)
        agrees = None
        if label == "textswapc":
            shutil.rmtree(ref, ignore_errors=True)
            shutil.copytree(work, ref)
        elif label not in ("cp + mv", floor_label):
            agrees = same_output(ref, work)
            if not agrees:
                mismatches.append("in place / %s" % label)
        rows.append((label, median, peak, agrees))
    # As for the many files above: the same commands once more, taking
    # turns run by run, so that write-back falls alike on all of them.
    turns = alternated({k: cmds[k] for k in cmds if k in (
        "textswapc", "sd", "cp + mv", floor_label)}, fresh, runs * 2)
    base = dict((r[0], r[1]) for r in rows)
    print("\n| in place, many files, one pair | median s | peak MB "
          "| x cp + mv | x sd | x flushed rewrite | same output |")
    print("|---|---:|---:|---:|---:|---:|---|")
    for label, median, peak, agrees in sorted(rows, key=lambda r: r[1]):
        print("| %s | %.3f | %.0f | %.2f | %s | %.2f | %s |" % (
            label, median, peak, median / base["cp + mv"],
            "%.2f" % (median / base["sd"]) if "sd" in base else "",
            median / base[floor_label],
            {True: "yes", False: "NO", None: ""}[agrees]))
    print("\nin place, commands taking turns (%d runs each), medians: " %
          (runs * 2) + "; ".join("%s %.3f s" % kv for kv in turns.items()) +
          "; textswapc = %.2f x cp + mv" % (turns["textswapc"] /
                                             turns["cp + mv"]) +
          ("; %.2f x sd" % (turns["textswapc"] / turns["sd"])
           if "sd" in turns else "") +
          "; %.2f x the flushed rewrite" % (turns["textswapc"] /
                                            turns[floor_label]))
    shutil.rmtree(work, ignore_errors=True)
    shutil.rmtree(ref, ignore_errors=True)


def tree_table(tool, tree, scratch, runs, floor, mismatches):
    """-r over the tree: into a new directory, and in place with the
    search string in one file of a hundred and in every file. Every
    output is compared with textswapc's."""
    work = os.path.join(scratch, "tree-work")
    out = os.path.join(scratch, "tree-out")
    ref = os.path.join(scratch, "tree-ref")
    fresh_out = "rm -rf %s && mkdir %s" % (out, out)
    fresh_work = "rm -rf %s && cp -r %s %s" % (work, tree, work)
    threads = max(1, workers())
    rows = []
    for name, word in (("one file in a hundred", "zyxwv"),
                       ("every file", "lorem")):
        ini = os.path.join(scratch, "tree-%s.ini" % word)
        options_file(ini, [word], 1, 0)
        new = word.upper() + "-X"
        if word == "lorem":
            ts = "%s -r -s '%s' %s %s" % (tool, os.path.join(tree, "*.txt"),
                                          out, ini)
            cmds = {"textswapc -r": ts,
                    "cp -r": "cp -r %s %s/c" % (tree, out)}
            item = [("into a new directory, " + label,
                     hyperfine(cmd, fresh_out, runs, scratch),
                     peak_mb(cmd, fresh_out, scratch), None)
                    for label, cmd in cmds.items()]
            turns = alternated(cmds, fresh_out, runs * 2)
            rows.append(("into a new directory", item, "cp -r", turns))
        files = os.path.join(work, "*.txt")
        cmds = {
            "textswapc -r -y": "%s -r -y -s '%s' %s %s" % (tool, files, work,
                                                          ini),
            "rg -l, xargs sd": "rg -l %s %s | xargs -r sd -s %s %s" % (
                word, work, word, new),
            "find -exec sed -i": "find %s -name '*.txt' -exec sed -i "
                                 "'s/%s/%s/g' {} +" % (work, word, new),
        }
        if word == "lorem":
            cmds["flushed rewrite (%d threads)" % threads] = (
                "find %s -name '*.txt' -exec %s %d {} +" % (work, floor,
                                                             threads))
        cmds = {k: v for k, v in cmds.items()
                if shutil.which(v.split()[0]) or v.startswith(("/", tool))}
        item = []
        for label, cmd in cmds.items():
            median = hyperfine(cmd, fresh_work, runs, scratch)
            peak = peak_mb(cmd, fresh_work, scratch)
            agrees = None
            if label == "textswapc -r -y":
                shutil.rmtree(ref, ignore_errors=True)
                shutil.copytree(work, ref)
            elif not label.startswith("flushed"):
                agrees = same_tree(ref, work)
                if not agrees:
                    mismatches.append("tree in place / %s" % label)
            item.append(("in place, %s, %s" % (name, label), median, peak,
                         agrees))
        turns = alternated(cmds, fresh_work, runs * 2)
        rows.append(("in place, " + name, item, "textswapc -r -y", turns))
    print("\n| tree of 20,000 files, one pair | median s | peak MB "
          "| same output |")
    print("|---|---:|---:|---|")
    for _, item, _, _ in rows:
        for label, median, peak, agrees in item:
            print("| %s | %.3f | %.0f | %s |" % (
                label, median, peak,
                {True: "yes", False: "NO", None: ""}[agrees]))
    for name, _, base, turns in rows:
        print("\n%s, commands taking turns (%d runs each), medians: " % (
            name, runs * 2) + "; ".join(
                "%s %.3f s" % kv for kv in turns.items()) + "; " + "; ".join(
                "textswapc / %s = %.2f" % (label, turns[[k for k in turns if
                                                         k.startswith(
                                                             "textswapc")][0]]
                                           / t)
                for label, t in turns.items()
                if not label.startswith("textswapc")))
    for path in (work, out, ref):
        shutil.rmtree(path, ignore_errors=True)


def wine_table(exe, tool, many, scratch, runs, mismatches):
    """The Windows build under Wine against Wine's own copy of the same
    files into a new directory, its output compared with the native
    build's, then the two once more taking turns run by run."""
    if not (os.path.exists(exe) and shutil.which("wine")):
        print("\nWine table left out: no %s or no wine" % exe)
        return
    ini = os.path.join(scratch, "wine.ini")
    options_file(ini, PAIRS["one"], 1, 0)
    # Relative paths: Wine maps the current directory to a drive, and
    # cmd's copy takes Windows paths only.
    os.symlink(many, os.path.join(scratch, "many"))
    here = os.getcwd()
    os.chdir(scratch)
    try:
        # Wine's first start brings up its services; they would share the
        # processor with the timed runs.
        subprocess.run("wine cmd /c exit </dev/null >/dev/null 2>&1",
                       shell=True)
        fresh = "rm -rf wout && mkdir wout"
        cmds = {
            "cmd /c copy": "wine cmd /c copy /y 'many\\*' 'wout\\' "
                           "</dev/null >/dev/null 2>&1",
            "textswapc.exe": "wine %s -s 'many\\*' wout wine.ini "
                             "</dev/null >/dev/null 2>&1" % exe,
        }
        medians = dict((label, hyperfine(cmd, fresh, runs, scratch))
                       for label, cmd in cmds.items())
        count = len(os.listdir("wout"))
        agrees = None
        if os.path.exists(tool):
            subprocess.run("rm -rf nout && mkdir nout && %s -s 'many/*' nout "
                           "wine.ini >/dev/null" % tool, shell=True,
                           check=True)
            agrees = same_output("nout", "wout")
            if not agrees:
                mismatches.append("under Wine / textswapc.exe")
            shutil.rmtree("nout", ignore_errors=True)
        load = os.getloadavg()[0]
        turns = alternated(cmds, fresh, runs * 2)
        load = (load + os.getloadavg()[0]) / 2
    finally:
        os.chdir(here)
    print("\n| under Wine, many files into a new directory | median s "
          "| x cmd /c copy | same output as native |")
    print("|---|---:|---:|---|")
    for label, median in medians.items():
        print("| %s | %.3f | %.2f | %s |" % (
            label, median, median / medians["cmd /c copy"],
            {True: "yes", False: "NO", None: ""}[agrees]
            if label == "textswapc.exe" else ""))
    print("(%d files written by the last run)" % count)
    print("\nunder Wine, commands taking turns (%d runs each, load about "
          "%.1f), medians: cmd /c copy %.3f s; textswapc.exe %.3f s = "
          "%.2f x cmd /c copy" % (
              runs * 2, load, turns["cmd /c copy"], turns["textswapc.exe"],
              turns["textswapc.exe"] / turns["cmd /c copy"]))


# Words beyond ASCII that stand in for some of the corpus's words, so that
# the text is that of a language with accents: 1252 can spell each.
ACCENTED = {b" the ": " thé ", b" of ": " öf ", b" and ": " ånd ",
            b" to ": " tö ", b" in ": " ïn ", b" that ": " thät "}


def encoded_corpora(many, scratch):
    """The many files with ACCENTED words, in 1252, UTF-8 and UTF-16 LE."""
    dirs = {name: os.path.join(scratch, "many-" + name)
            for name in ("1252", "utf-8", "utf-16")}
    for d in dirs.values():
        os.makedirs(d, exist_ok=True)
    for name in sorted(os.listdir(many)):
        with open(os.path.join(many, name), "rb") as f:
            data = f.read()
        for ascii_word, word in ACCENTED.items():
            data = data.replace(ascii_word, word.encode("cp1252"))
        text = data.decode("cp1252")
        for encoding, d in dirs.items():
            coded = (b"\xff\xfe" + text.encode("utf-16-le")
                     if encoding == "utf-16" else text.encode(
                         "cp1252" if encoding == "1252" else "utf-8"))
            with open(os.path.join(d, name), "wb") as f:
                f.write(coded)
    return dirs


def encodings_table(tool, many, scratch, runs, mismatches):
    """textswapc on the same text in three encodings, case kept and case
    ignored, as ratios to the 1252 run."""
    dirs = encoded_corpora(many, scratch)
    # Case ignored with a search string in ASCII, whose matches are the same
    # in every encoding (the case of a letter beyond ASCII in an ANSI file
    # is the locale's).
    tables = [
        ("case kept", "Case=1\r\n[REPLACE]\r\nIn1=lorem\r\n"
         "Out1=LÖREM-X\r\nIn2=thé\r\nOut2=THÉ\r\n"),
        ("case ignored", "Case=0\r\n[REPLACE]\r\nIn1=LOREM\r\n"
         "Out1=LÖREM-X\r\n"),
    ]
    for title, body in tables:
        ini = os.path.join(scratch, "encodings.ini")
        with open(ini, "wb") as f:
            f.write(("[OPTIONS]\r\n" + body).encode("utf-8"))
        outs = {name: os.path.join(scratch, "out-" + name) for name in dirs}
        fresh = " && ".join("rm -rf %s && mkdir %s" % (o, o)
                            for o in outs.values())
        cmds = {name: "%s -s '%s' %s %s" % (tool, os.path.join(d, "*"),
                                             outs[name], ini)
                for name, d in dirs.items()}
        turns = alternated(cmds, fresh, runs * 4)
        peaks = {name: peak_mb(cmd, fresh, scratch)
                 for name, cmd in cmds.items()}
        for name in ("utf-8", "utf-16"):
            for file in sorted(os.listdir(outs["1252"])):
                with open(os.path.join(outs["1252"], file), "rb") as f:
                    ansi = f.read().decode("cp1252")
                with open(os.path.join(outs[name], file), "rb") as f:
                    data = f.read()
                text = (data[2:].decode("utf-16-le") if name == "utf-16"
                        else data.decode("utf-8"))
                if text != ansi:
                    mismatches.append("encodings / %s / %s / %s" %
                                      (title, name, file))
                    break
        print("\n| many files, %s | median s | peak MB | x 1252 |" % title)
        print("|---|---:|---:|---:|")
        for name in dirs:
            print("| %s | %.3f | %.0f | %.2f |" % (
                name, turns[name], peaks[name], turns[name] / turns["1252"]))


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--corpus", default=os.path.join(
        tempfile.gettempdir(), "textswap-bench"))
    parser.add_argument("--build", default=os.path.join(
        HERE, "..", "build", "native"))
    parser.add_argument("--runs", type=int, default=5)
    parser.add_argument("--quick", action="store_true")
    parser.add_argument("--tables", default="main,in-place,wine,tree,encodings")
    parser.add_argument("--wine-build", default=os.path.join(
        HERE, "..", "build", "win32"))
    args = parser.parse_args()
    tables = set(args.tables.split(","))
    tool = os.path.abspath(os.path.join(args.build, "textswapc"))
    corpus = os.path.abspath(args.corpus)
    if not os.path.isdir(os.path.join(corpus, "many")):
        subprocess.run([sys.executable, os.path.join(HERE, "make_corpus.py"),
                        corpus] + (["--scale", "0.1"] if args.quick else []),
                       check=True)
    if not os.path.isdir(os.path.join(corpus, "tree")):
        subprocess.run([sys.executable, os.path.join(HERE, "make_corpus.py"),
                        corpus, "--tree-only"] +
                       (["--scale", "0.1"] if args.quick else []), check=True)
    scratch = tempfile.mkdtemp(prefix="textswap-bench-run-")
    # Stubs out fsync, to tell the cost of the flush before an in-place
    # rename; for this measurement only.
    nofsync = os.path.join(scratch, "nofsync.so")
    subprocess.run(["cc", "-shared", "-fPIC", "-o", nofsync,
                    os.path.join(HERE, "nofsync.c")], check=True)
    floor = os.path.join(scratch, "flush_floor")
    subprocess.run(["cc", "-O2", "-pthread", "-o", floor,
                    os.path.join(HERE, "flush_floor.c")], check=True)

    work = os.path.join(scratch, "work")  # copies that tools edit in place
    out = os.path.join(scratch, "out")    # a fresh output directory
    ref = os.path.join(scratch, "ref")    # textswapc's output, kept
    rows = []
    mismatches = []

    def item(name, source, kind, words, extra=None, runs=args.runs):
        single = not os.path.isdir(source)
        ini = os.path.join(scratch, "item%d.ini" % len(rows))
        options_file(ini, words, 0 if kind == "icase" else 1,
                     1 if kind == "words" else 0)
        pattern = source if single else os.path.join(source, "*")
        fresh = "rm -rf %s %s && mkdir %s" % (out, work, out)
        if single:
            copy = fresh + " && mkdir %s && cp %s %s/" % (work, source, work)
        else:
            copy = fresh + " && cp -r %s %s" % (source, work)
        inputs = (os.path.join(work, "*") if not single else
                  os.path.join(work, os.path.basename(source)))
        results = []

        def measure(label, cmd, prepare, output):
            median = hyperfine(cmd, prepare, runs, scratch)
            peak = peak_mb(cmd, prepare, scratch)
            agrees = None
            if output is not None:
                agrees = same_output(ref_of(output), output)
                if not agrees:
                    mismatches.append("%s / %s" % (name, label))
            results.append((label, median, peak, agrees))

        ts = "%s -s '%s' %s %s" % (tool, pattern, out, ini)
        median = hyperfine(ts, fresh, runs, scratch)
        peak = peak_mb(ts, fresh, scratch)
        shutil.rmtree(ref, ignore_errors=True)
        shutil.copytree(out, ref)
        results.append(("textswapc", median, peak, True))

        def ref_of(output):
            return ref if os.path.isdir(output) else os.path.join(
                ref, os.path.basename(output))

        if kind == "one":
            cp = ("cp %s %s/" % (source, out) if single else
                  "cp -r %s %s/c" % (source, out))
            measure("cp", cp, fresh, None)
        for label, cmd in peer_commands(kind, words, inputs, out).items():
            produced = out if label == "python" else (
                work if not single else inputs)
            measure(label, cmd, copy, produced)
        if extra:
            extra(results, ini, pattern, copy, inputs)
        rows.append((name, results))

    many = os.path.join(corpus, "many")
    if "main" in tables:
        item("many files, one pair", many, "one", PAIRS["one"])
        item("many files, ten pairs", many, "ten", PAIRS["ten"])
        item("many files, ignore case", many, "icase", PAIRS["one"])
        item("many files, whole words", many, "words", PAIRS["one"])
        # hyperfine runs each command's runs together, so the write-back of
        # one command falls on the next unevenly: the ratios of the many files
        # are measured once more with the commands taking turns. The options
        # files are those of the four items above, in their order.
        turn_labels = ["one pair", "ten pairs", "ignore case", "whole words"]
        turn_cmds = {"cp": "cp -r %s %s/c" % (many, out)}
        for i, label in enumerate(turn_labels):
            turn_cmds[label] = "%s -s '%s' %s %s" % (
                tool, os.path.join(many, "*"), out,
                os.path.join(scratch, "item%d.ini" % i))
        turns = alternated(turn_cmds, "rm -rf %s && mkdir %s" % (out, out),
                           args.runs * 4)
        item("400 MB file, one pair", os.path.join(corpus, "big.txt"), "one",
             PAIRS["one"])
        # The lines take a tenth of a second or less, where the kernel's
        # write-back of earlier runs shifts single runs most: more runs.
        for size in (20, 40):
            item("%d MB line" % size, os.path.join(corpus, "line%d.txt" % size),
                 "one", ["needle"], runs=args.runs * 4)

        print("| work | tool | median s | peak MB | x cp | same output |")
        print("|---|---|---:|---:|---:|---|")
        base = None
        for name, results in rows:
            cp = [median for label, median, _, _ in results if label == "cp"]
            if cp:
                base = cp[0]  # the many-files items share the first one's cp
            for label, median, peak, agrees in sorted(results,
                                                      key=lambda r: r[1]):
                print("| %s | %s | %.3f | %.0f | %.2f | %s |" % (
                    name, label, median, peak, median / base,
                    {True: "yes", False: "NO", None: ""}[agrees]))
        print("\nmany files, commands taking turns (%d runs each), medians: "
              "cp %.3f s; textswapc one pair %.3f s = %.2f x cp" % (
                  args.runs * 4, turns["cp"], turns["one pair"],
                  turns["one pair"] / turns["cp"]) + "".join(
                  "; %s %.3f s = %.2f x one pair" % (
                      label, turns[label], turns[label] / turns["one pair"])
                  for label in turn_labels[1:]))
    if "in-place" in tables:
        in_place_table(tool, many, scratch, args.runs, nofsync, floor,
                       mismatches)
    if "tree" in tables:
        tree_table(tool, os.path.join(corpus, "tree"), scratch, args.runs,
                   floor, mismatches)
    if "encodings" in tables:
        encodings_table(tool, many, scratch, args.runs, mismatches)
    if "wine" in tables:
        wine_table(os.path.abspath(os.path.join(args.wine_build,
                                                "textswapc.exe")),
                   tool, many, scratch, args.runs, mismatches)
    if mismatches:
        print("\noutputs differ from textswapc's: " + ", ".join(mismatches))
    shutil.rmtree(scratch, ignore_errors=True)


if __name__ == "__main__":
    main()
