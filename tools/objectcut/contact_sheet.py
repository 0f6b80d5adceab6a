#!/usr/bin/env python3
"""Contact sheet of the object puzzle: every object as the game opens it (silhouette, parts
scattered at their scale and tilt, logo) beside its finished ending picture.

  tools/objectcut/contact_sheet.py OUTDIR SHEET.png [--scale 0.25]

OUTDIR is a built resource tree (tools/build-assets.sh OUTDIR). Drawn by rsvg-convert from an SVG
that places the built pictures where the templates put them, so it shows what the game shows.
"""

import argparse
import json
import os
import subprocess
import sys
import tempfile

W, H = 1280, 720
SCATTER_SCALE = 0.7


def picture(outdir, path):
    return "file://" + os.path.join(outdir, path + ".png")


def place(rect, pivot=(0.5, 0.5)):
    """Top-left (x, y, y down) of a rectangle anchored at the canvas centre."""
    ax, ay = rect["anchoredPosition"]
    w, h = rect["size"]
    px, py = rect.get("pivot", pivot)
    cx, cy = W / 2 + ax, H / 2 - ay
    return cx - px * w, cy - (1 - py) * h, w, h


def named(obj, name):
    """The first object called name under obj (depth first)."""
    for c in obj.get("children", []):
        if c.get("name") == name:
            return c
        found = named(c, name)
        if found:
            return found
    return None


def sprite(obj):
    return next(c["sprite"] for c in obj["components"] if c["type"] == "Image")


def tile(outdir, n, ending):
    pre = os.path.join(outdir, "Prefabs", "objectpuzzle", str(n))
    with open(os.path.join(pre, "Canvas_Ending.json" if ending else "Canvas_Object.json"), encoding="utf-8") as f:
        root = json.load(f)["object"]
    out = ['<image href="%s" x="-140" y="-120" width="1560" height="960" preserveAspectRatio="none"/>' % picture(outdir, "Images/objectpuzzle/bg")]
    names = ("Object",) if ending else ("board", "logo")
    for name in names:
        o = named(root, name)
        x, y, w, h = place(o["rect"])
        out.append('<image href="%s" x="%g" y="%g" width="%g" height="%g"/>' % (picture(outdir, sprite(o)), x, y, w, h))
    if ending:
        return "".join(out)
    for p in named(root, "objects")["children"]:
        x, y, w, h = place(p["rect"])
        cx, cy = x + w / 2, y + h / 2
        # Template rotations turn counter-clockwise on screen (y up); SVG's turn clockwise.
        out.append('<g transform="translate(%g %g) rotate(%g) scale(%g)"><image href="%s" x="%g" y="%g" '
                   'width="%g" height="%g"/></g>' % (cx, cy, -p.get("rotation", 0), SCATTER_SCALE,
                                                     picture(outdir, sprite(p)), -w / 2, -h / 2, w, h))
    return "".join(out)


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("outdir")
    ap.add_argument("sheet")
    ap.add_argument("--scale", type=float, default=0.25)
    ap.add_argument("--only", type=int, help="one object number, full size")
    args = ap.parse_args()
    outdir = os.path.abspath(args.outdir)
    numbers = [args.only] if args.only is not None else list(range(10))
    cols = 2 if args.only is None else 2
    rows = (len(numbers) * 2 + cols - 1) // cols
    pad = 20
    body = []
    for i, n in enumerate(numbers):
        for k, ending in enumerate((False, True)):
            slot = i * 2 + k
            x, y = (slot % cols) * (W + pad), (slot // cols) * (H + pad)
            body.append('<g transform="translate(%d %d)"><svg width="%d" height="%d" viewBox="0 0 %d %d">%s</svg>'
                        '<rect width="%d" height="%d" fill="none" stroke="#24305e" stroke-width="4"/></g>'
                        % (x, y, W, H, W, H, tile(outdir, n, ending), W, H))
    tw, th = cols * (W + pad) - pad, rows * (H + pad) - pad
    svg = ('<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 %d %d" width="%d" height="%d">'
           '<rect width="100%%" height="100%%" fill="#fff"/>%s</svg>' % (tw, th, tw, th, "".join(body)))
    scale = args.scale if args.only is None else 0.5
    # The renderer loads pictures only from the SVG's own folder and below it.
    with tempfile.NamedTemporaryFile("w", suffix=".svg", dir=outdir, delete=False, encoding="utf-8") as f:
        f.write(svg)
        tmp = f.name
    try:
        subprocess.run(["rsvg-convert", "-w", str(int(tw * scale)), "-h", str(int(th * scale)), "-o", args.sheet, tmp],
                       check=True)
    finally:
        os.unlink(tmp)
    return 0


if __name__ == "__main__":
    sys.exit(main())
