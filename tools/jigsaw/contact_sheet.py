#!/usr/bin/env python3
"""Review sheet of the jigsaw content built by tools/jigsaw/build.sh:

  tools/jigsaw/contact_sheet.py OUTDIR SHEET.png [--board N] [--layout L]

Top: the 14 board pictures. Middle: the five outline overlays over board N (default 0).
Bottom: layout L (default 24) of board N cut into its pieces (mask, then rim) and pulled apart,
so the tabs show and one can check that every piece carries something recognisable.
The sheet is one SVG of the built pictures, drawn by rsvg-convert (librsvg2-bin, which the asset
build uses too), so it needs nothing beyond scripts/install-deps.sh.
A review tool only; neither the build nor the tests run it.
"""

import argparse
import json
import os
import shutil
import subprocess
import sys
import tempfile
from xml.sax.saxutils import escape, quoteattr

BG = "#dee2e6"
INK = "#24305e"
LABEL = 18  # label size, pixels
MARGIN = 8  # around each picture of a grid


def png_size(path):
    """(width, height) from a PNG's header."""
    with open(path, "rb") as f:
        head = f.read(24)
    if len(head) < 24 or head[:8] != b"\x89PNG\r\n\x1a\n" or head[12:16] != b"IHDR":
        sys.exit("contact_sheet: %s is not a PNG" % path)
    return int.from_bytes(head[16:20], "big"), int.from_bytes(head[20:24], "big")


def image(path, x, y, w, h, extra=""):
    return '<image href=%s x="%g" y="%g" width="%g" height="%g" preserveAspectRatio="none"%s/>' % (
        quoteattr(path), x, y, w, h, extra)


def grid(items, columns, cell_w, cell_h):
    """A block of labelled cells, `columns` to a row: each item is (label, pictures), the pictures
    drawn over one another, fitted into cell_w x cell_h by the first and centred; returns (svg,
    width, height)."""
    out = []
    row_h = cell_h + 2 * MARGIN + LABEL + 6
    for k, (label, pictures) in enumerate(items):
        x0 = (k % columns) * (cell_w + 2 * MARGIN) + MARGIN
        y0 = (k // columns) * row_h + MARGIN
        w, h = png_size(pictures[0])
        s = min(cell_w / w, cell_h / h)
        for path in pictures:
            out.append(image(path, x0 + (cell_w - w * s) / 2, y0 + (cell_h - h * s) / 2, w * s, h * s))
        out.append('<text x="%g" y="%g" text-anchor="middle">%s</text>' % (
            x0 + cell_w / 2, y0 + cell_h + MARGIN + LABEL - 2, escape(label)))
    rows = (len(items) + columns - 1) // columns
    return "\n".join(out), min(columns, len(items)) * (cell_w + 2 * MARGIN), rows * row_h


def exploded(outdir, board, layout, gap=60):
    """The board cut into the pieces of `layout`, each piece moved `gap` units per cell away from
    the top-left; one unit is one pixel of the sheet. Returns (svg, width, height)."""
    with open(os.path.join(outdir, "Data", "jigsaw", "%d.json" % layout), encoding="utf-8") as f:
        data = json.load(f)
    dens = data.get("density", 2)
    bw, bh = data["board"]
    cols, rows = data["columns"], data["rows"]
    out = []
    for p in data["pieces"]:
        x, y, w, h = p["rect"]
        # The pieces' pictures are `dens` pixels a unit: drawn at 1/dens, in units.
        mask = image(os.path.join(outdir, p["mask"] + ".png"), 0, 0, w, h)
        out.append('<mask id="piece%d" maskUnits="userSpaceOnUse" x="0" y="0" width="%g" height="%g">%s</mask>' % (
            p["index"], w, h, mask))
        px, py = x + gap * (p["col"] + 1), y + gap * (p["row"] + 1)
        out.append('<g transform="translate(%g %g)"><g mask="url(#piece%d)">%s</g>%s</g>' % (
            px, py, p["index"], image(board, -x, -y, bw, bh),
            image(os.path.join(outdir, p["edge"] + ".png"), 0, 0, w, h)))
    return "\n".join(out), bw + gap * (cols + 1), bh + gap * (rows + 1)


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("outdir")
    ap.add_argument("sheet")
    ap.add_argument("--board", type=int, default=0)
    ap.add_argument("--layout", type=int, default=24)
    args = ap.parse_args()
    if not shutil.which("rsvg-convert"):
        sys.exit("contact_sheet: needs rsvg-convert (scripts/install-deps.sh installs librsvg2-bin)")
    out = os.path.abspath(args.outdir)
    here = os.path.dirname(os.path.abspath(__file__))
    with open(os.path.join(here, "..", "..", "art", "jigsaw", "boards.json"), encoding="utf-8") as f:
        names = json.load(f)["boards"]
    board = os.path.join(out, "Images", "board", str(args.board), "puzzle_bg.png")

    top = grid([("%d %s" % (n, name), [os.path.join(out, "Images", "board", str(n), "puzzle_bg.png")])
                for n, name in enumerate(names)], 7, 384, 240)
    mid = grid([("%d pieces" % layout, [board, os.path.join(out, "Images", "jigsaw", str(layout), "outline.png")])
                for layout in (4, 6, 9, 16, 24)], 5, 480, 300)
    bottom = exploded(out, board, args.layout)

    blocks = [top, mid, bottom]
    width = max(b[1] for b in blocks)
    parts, y = [], 0
    for svg, w, h in blocks:
        parts.append('<g transform="translate(%g %g)">%s</g>' % ((width - w) / 2, y, svg))
        y += h
    sheet = ('<svg xmlns="http://www.w3.org/2000/svg" width="%d" height="%d">\n'
             '<rect width="100%%" height="100%%" fill="%s"/>\n'
             '<g font-family="Noto Sans, sans-serif" font-size="%d" fill="%s">\n%s\n</g>\n</svg>\n') % (
                 width, y, BG, LABEL, INK, "\n".join(parts))
    # librsvg reads pictures only from the SVG's own folder and below it: the SVG goes into OUTDIR
    # while it is drawn.
    fd, svg = tempfile.mkstemp(prefix=".contact_sheet.", suffix=".svg", dir=out)
    try:
        with os.fdopen(fd, "w", encoding="utf-8") as f:
            f.write(sheet)
        r = subprocess.run(["rsvg-convert", "--unlimited", "-b", BG, "-o", args.sheet, svg],
                           capture_output=True, text=True)
        if r.returncode != 0:
            sys.exit("contact_sheet: rsvg-convert failed: %s" % r.stderr.strip())
    finally:
        os.unlink(svg)
    print("contact_sheet: wrote %s" % args.sheet)


if __name__ == "__main__":
    main()
