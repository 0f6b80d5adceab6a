#!/usr/bin/env python3
"""Checks that the jigsaw cut is a real tiling of the board.

Geometry (run by build.py whenever the cut lines change; Python only): every piece outline lies
inside its picture box, and on every scan line across the board the spans inside the pieces
meet end to end from x = 0 to x = 960, with no gap and no overlap. A knob that ran into a
neighbouring knob or past its cell would show up as an overlapping or missing span.

Raster (on demand, needs ImageMagick):  check_cut.py --raster OUTDIR
adds up the alpha of every rendered mask of each layout at its place on the board; antialiased
neighbours must sum to fully opaque everywhere (within the renderer's antialiasing error), which also
checks the boxes in Data/jigsaw/<L>.json against the masks.
"""

import json
import os
import struct
import subprocess
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import cutter  # noqa: E402

EPS = 1e-6


def png_size(path):
    """(width, height) from a PNG's header, or None if the file is not a PNG."""
    try:
        with open(path, "rb") as f:
            head = f.read(24)
    except OSError:
        return None
    if len(head) < 24 or head[:8] != b"\x89PNG\r\n\x1a\n" or head[12:16] != b"IHDR":
        return None
    return struct.unpack(">II", head[16:24])


def _polygon(cut, col, row):
    pts = []
    for seg in cut.outline(col, row):
        pts.extend(cutter.flatten(seg, 16)[:-1])
    return pts


def _spans(poly, y):
    xs = []
    n = len(poly)
    for k in range(n):
        (x0, y0), (x1, y1) = poly[k], poly[(k + 1) % n]
        if (y0 <= y) != (y1 <= y):
            xs.append(x0 + (y - y0) * (x1 - x0) / (y1 - y0))
    xs.sort()
    return [(xs[k], xs[k + 1]) for k in range(0, len(xs) - 1, 2)]


def check_geometry(cuts, lines_per_unit=2):
    errors = []
    for cut in cuts:
        polys = {}
        for i, c, r in cut.pieces():
            poly = _polygon(cut, c, r)
            x, y, w, h = cut.rect(c, r)
            if any(px < x - EPS or px > x + w + EPS or py < y - EPS or py > y + h + EPS for px, py in poly):
                errors.append("%d pieces: piece %d leaves its box %s" % (cut.count, i, (x, y, w, h)))
            polys[i] = (poly, y, y + h)
        # scan lines sit off the unit grid so none runs exactly along a straight border or cell line
        for k in range(cutter.BOARD_H * lines_per_unit):
            y = (k + 0.37) / lines_per_unit
            spans = []
            for i, (poly, top, bottom) in polys.items():
                if top <= y <= bottom:
                    spans.extend((a, b, i) for a, b in _spans(poly, y))
            spans.sort()
            at = 0.0
            for a, b, i in spans:
                if abs(a - at) > 1e-4:
                    kind = "gap" if a > at else "overlap"
                    errors.append("%d pieces: %s at y=%.2f x=%.2f (piece %d)" % (cut.count, kind, y, min(a, at), i))
                    break
                at = b
            else:
                if abs(at - cutter.BOARD_W) > 1e-4:
                    errors.append("%d pieces: row y=%.2f ends at x=%.2f" % (cut.count, y, at))
    return errors


def check_raster(outdir, tolerance=0.08):
    """Sums the mask alphas of each layout with ImageMagick; returns error strings.

    Each alpha is halved before the sum so that an overlap (a sum above 1) is not clipped away.
    Where two antialiased edges meet, the renderer's coverage of the two sides adds up to 1 only
    within a few per cent, hence the tolerance."""
    errors = []
    for count in sorted(cutter.LAYOUTS):
        with open(os.path.join(outdir, "Data", "jigsaw", "%d.json" % count), encoding="utf-8") as f:
            data = json.load(f)
        dens = data.get("density", cutter.DENSITY)
        bw, bh = data["board"][0] * dens, data["board"][1] * dens
        cmd = ["convert", "-size", "%dx%d" % (bw, bh), "xc:black"]
        for p in data["pieces"]:
            x, y, w, h = p["rect"]
            mask = os.path.join(outdir, p["mask"] + ".png")
            if png_size(mask) != (w * dens, h * dens):
                errors.append("%d pieces: %s is %s, its box says %dx%d" % (count, mask, png_size(mask), w * dens, h * dens))
            cmd += ["(", mask, "-alpha", "extract", "-evaluate", "multiply", "0.5", ")", "-geometry", "+%d+%d" % (x * dens, y * dens),
                    "-compose", "plus", "-composite"]
        cmd += ["-format", "%[fx:minima] %[fx:maxima]", "info:"]
        r = subprocess.run(cmd, capture_output=True, text=True)
        if r.returncode != 0:
            errors.append("%d pieces: convert failed: %s" % (count, r.stderr.strip()))
            continue
        lo, hi = (2 * float(v) for v in r.stdout.split())
        print("%2d pieces: summed mask alpha %.4f .. %.4f" % (count, lo, hi))
        if lo < 1 - tolerance or hi > 1 + tolerance:
            errors.append("%d pieces: summed mask alpha runs %.4f .. %.4f, not 1" % (count, lo, hi))
    return errors


def main():
    cuts = [cutter.Cut(n) for n in sorted(cutter.LAYOUTS)]
    errors = check_geometry(cuts)
    if len(sys.argv) == 3 and sys.argv[1] == "--raster":
        errors += check_raster(sys.argv[2])
    elif len(sys.argv) != 1:
        sys.exit("usage: check_cut.py [--raster OUTDIR]")
    for e in errors:
        print(e)
    print("jigsaw cut: %s" % ("FAILED" if errors else "ok"))
    sys.exit(1 if errors else 0)


if __name__ == "__main__":
    main()
