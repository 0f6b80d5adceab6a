#!/usr/bin/env python3
"""Measures every music loop of the built resource tree with ffmpeg's loudnorm analysis and prints a
Markdown table (integrated loudness, true peak, loudness range) plus the spread of the integrated
figures, which must stay within 2 LU.

usage: tools/loudness-table.py OUTDIR        (OUTDIR as given to tools/build-assets.sh)
Exit status 1 when a file is missing or cannot be measured, 3 when the spread exceeds 2 LU.
"""

import concurrent.futures
import json
import os
import re
import subprocess
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
ART = os.path.join(os.path.dirname(HERE), "art")


def measure(path):
    r = subprocess.run(["ffmpeg", "-hide_banner", "-nostats", "-i", path, "-af", "loudnorm=print_format=json",
                        "-f", "null", "-"], capture_output=True, text=True)
    m = re.search(r"\{[^{}]*\"input_i\"[^{}]*\}", r.stderr)
    if r.returncode != 0 or not m:
        raise RuntimeError("cannot measure %s: %s" % (path, r.stderr[-300:]))
    d = json.loads(m.group(0))
    return float(d["input_i"]), float(d["input_tp"]), float(d["input_lra"])


def duration(path):
    r = subprocess.run(["ffprobe", "-v", "error", "-show_entries", "format=duration", "-of", "csv=p=0", path],
                       capture_output=True, text=True)
    try:
        return float(r.stdout.strip())
    except ValueError:
        return float("nan")


def main():
    if len(sys.argv) != 2:
        sys.exit(__doc__)
    out = sys.argv[1]
    with open(os.path.join(ART, "sound", "sounds.json"), encoding="utf-8") as f:
        music = json.load(f)["music"]
    paths = [(m["path"], os.path.join(out, m["path"] + ".ogg")) for m in music]
    for res, p in paths:
        if not os.path.exists(p):
            sys.exit("missing %s (run tools/build-assets.sh %s first)" % (p, out))
    with concurrent.futures.ThreadPoolExecutor(max_workers=os.cpu_count() or 2) as pool:
        results = list(pool.map(lambda rp: (measure(rp[1]), duration(rp[1])), paths))
    print("| Track | Length (s) | Integrated (LUFS) | True peak (dBTP) | LRA (LU) |")
    print("|---|---:|---:|---:|---:|")
    for (res, _), ((i, tp, lra), dur) in zip(paths, results):
        print("| `%s` | %.1f | %.2f | %.2f | %.2f |" % (res, dur, i, tp, lra))
    ints = [r[0][0] for r in results]
    spread = max(ints) - min(ints)
    print()
    print("Integrated loudness: min %.2f, max %.2f LUFS; spread %.2f LU." % (min(ints), max(ints), spread))
    if spread > 2.0:
        sys.exit(3)


if __name__ == "__main__":
    main()
