#!/usr/bin/env python3
"""Review sheet of the jigsaw content built by tools/jigsaw/build.sh (needs ImageMagick):

  tools/jigsaw/contact_sheet.py OUTDIR SHEET.png [--board N] [--layout L]

Top: the 14 board pictures. Middle: the five outline overlays over board N (default 0).
Bottom: layout L (default 24) of board N cut into its pieces (mask, then rim) and pulled apart,
so the tabs show and one can check that every piece carries something recognisable.
A review tool only; neither the build nor the tests run it.
"""

import argparse
import json
import os
import shutil
import subprocess
import sys
import tempfile

BG = "#dee2e6"
INK = "#24305e"


def run(cmd):
    r = subprocess.run(cmd, capture_output=True, text=True)
    if r.returncode != 0:
        sys.exit("contact_sheet: %s failed: %s" % (cmd[0], r.stderr.strip()))


def exploded(outdir, board, layout, tmp, gap=60):
    """The board cut into the pieces of `layout`, each piece moved `gap` units per cell away from
    the top-left, at density 1."""
    with open(os.path.join(outdir, "Data", "jigsaw", "%d.json" % layout), encoding="utf-8") as f:
        data = json.load(f)
    dens = data.get("density", 2)
    bw, bh = data["board"]
    cols, rows = data["columns"], data["rows"]
    canvas_w, canvas_h = bw + gap * (cols + 1), bh + gap * (rows + 1)
    cmd = ["convert", "-size", "%dx%d" % (canvas_w * dens, canvas_h * dens), "xc:" + BG]
    for p in data["pieces"]:
        x, y, w, h = p["rect"]
        piece = os.path.join(tmp, "piece_%d.png" % p["index"])
        run(["convert", board, "-crop", "%dx%d+%d+%d" % (w * dens, h * dens, x * dens, y * dens), "+repage",
             "(", os.path.join(outdir, p["mask"] + ".png"), "-alpha", "extract", ")",
             "-compose", "CopyOpacity", "-composite",
             os.path.join(outdir, p["edge"] + ".png"), "-compose", "over", "-composite", piece])
        px = (x + gap * (p["col"] + 1)) * dens
        py = (y + gap * (p["row"] + 1)) * dens
        cmd += [piece, "-geometry", "+%d+%d" % (px, py), "-compose", "over", "-composite"]
    out = os.path.join(tmp, "exploded.png")
    run(cmd + ["-resize", "50%", out])
    return out


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("outdir")
    ap.add_argument("sheet")
    ap.add_argument("--board", type=int, default=0)
    ap.add_argument("--layout", type=int, default=24)
    args = ap.parse_args()
    if not shutil.which("montage"):
        sys.exit("contact_sheet: needs ImageMagick (apt-get install imagemagick)")
    out = args.outdir
    here = os.path.dirname(os.path.abspath(__file__))
    with open(os.path.join(here, "..", "..", "art", "jigsaw", "boards.json"), encoding="utf-8") as f:
        names = json.load(f)["boards"]
    board = os.path.join(out, "Images", "board", str(args.board), "puzzle_bg.png")
    with tempfile.TemporaryDirectory() as tmp:
        boards = []
        for n, name in enumerate(names):
            boards += ["-label", "%d %s" % (n, name), os.path.join(out, "Images", "board", str(n), "puzzle_bg.png")]
        top = os.path.join(tmp, "boards.png")
        run(["montage", "-background", BG, "-fill", INK, "-pointsize", "18"] + boards +
            ["-geometry", "384x240+8+8", "-tile", "7x", top])
        overlays = []
        for layout in (4, 6, 9, 16, 24):
            o = os.path.join(tmp, "outline_%d.png" % layout)
            run(["convert", board, os.path.join(out, "Images", "jigsaw", str(layout), "outline.png"),
                 "-compose", "over", "-composite", "-resize", "25%", o])
            overlays += ["-label", "%d pieces" % layout, o]
        mid = os.path.join(tmp, "outlines.png")
        run(["montage", "-background", BG, "-fill", INK, "-pointsize", "18"] + overlays +
            ["-geometry", "480x300+8+8", "-tile", "5x", mid])
        bottom = exploded(out, board, args.layout, tmp)
        run(["convert", "-background", BG, top, mid, bottom, "-gravity", "center", "-append", "+repage", "-depth", "8", args.sheet])
    print("contact_sheet: wrote %s" % args.sheet)


if __name__ == "__main__":
    main()
