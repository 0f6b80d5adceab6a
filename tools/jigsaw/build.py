#!/usr/bin/env python3
"""Builds the jigsaw content into OUTDIR (see docs/jigsaw-content.md):

  Images/board/<n>/puzzle_bg.png       the 14 board pictures, 1920 x 1200
  Images/jigsaw/<L>/mask_<i>.png       one mask per piece of layout L (4, 6, 9, 16, 24)
  Images/jigsaw/<L>/edge_<i>.png       the piece's rim, same box as its mask
  Images/board/<n>/puzzle_bg.half.png  and mask_<i>.half.png, edge_<i>.half.png: the same at half
                                       the size, for windows at the layout size (the board shown,
                                       the pieces cut from these when drawn no larger)
  Images/jigsaw/<L>/outline.png        every cut line of layout L over the whole board
  Images/jigsaw/<L>/outline.half.png   the same at half the size, for windows at the layout size
  Data/jigsaw/<L>.json                 where each piece sits

Incremental: every picture remembers the hash of the SVG it was rendered from (and of the
renderer's version) in WORKDIR/stamps.json; a picture whose hash is unchanged and whose file
exists is skipped, so a second run renders nothing and takes a fraction of a second.
"""

import argparse
import concurrent.futures
import hashlib
import json
import os
import subprocess
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
sys.path.insert(0, os.path.join(os.path.dirname(HERE), "assets"))
import check_cut  # noqa: E402
import cutter  # noqa: E402
import svgcompose  # noqa: E402
from render_pictures import rsvg_version  # noqa: E402


def board_jobs(art, outdir):
    with open(os.path.join(art, "jigsaw", "boards.json"), encoding="utf-8") as f:
        names = json.load(f)["boards"]
    composer = svgcompose.Composer(art, {})
    for n, name in enumerate(names):
        try:
            svg = composer.compose("jigsaw/boards/%s.svg" % name)
        except svgcompose.ComposeError as e:
            sys.exit("jigsaw: board %d (%s): %s" % (n, name, e))
        yield {"svg": svg, "size": (cutter.BOARD_W * cutter.DENSITY, cutter.BOARD_H * cutter.DENSITY),
               "target": os.path.join(outdir, "Images", "board", str(n), "puzzle_bg.png")}
        yield {"svg": svg, "size": (cutter.BOARD_W, cutter.BOARD_H),
               "target": os.path.join(outdir, "Images", "board", str(n), "puzzle_bg.half.png")}


def layout_jobs(cut, outdir):
    base = os.path.join(outdir, "Images", "jigsaw", str(cut.count))
    for i, c, r in cut.pieces():
        _, _, w, h = cut.rect(c, r)
        size = (w * cutter.DENSITY, h * cutter.DENSITY)
        yield {"svg": cutter.mask_svg(cut, c, r), "size": size, "target": os.path.join(base, "mask_%d.png" % i)}
        yield {"svg": cutter.edge_svg(cut, c, r), "size": size, "target": os.path.join(base, "edge_%d.png" % i)}
        yield {"svg": cutter.mask_svg(cut, c, r), "size": (w, h), "target": os.path.join(base, "mask_%d.half.png" % i)}
        yield {"svg": cutter.edge_svg(cut, c, r), "size": (w, h), "target": os.path.join(base, "edge_%d.half.png" % i)}
    yield {"svg": cutter.outline_svg(cut), "size": (cutter.BOARD_W * cutter.DENSITY, cutter.BOARD_H * cutter.DENSITY),
           "target": os.path.join(base, "outline.png")}
    # The outline is only drawn (never cut): a window at the layout size decodes this one.
    yield {"svg": cutter.outline_svg(cut), "size": (cutter.BOARD_W, cutter.BOARD_H),
           "target": os.path.join(base, "outline.half.png")}


def render(job, workdir):
    tmp_svg = os.path.join(workdir, job["hash"] + ".svg")
    with open(tmp_svg, "w", encoding="utf-8") as f:
        f.write(job["svg"])
    target = job["target"]
    os.makedirs(os.path.dirname(target), exist_ok=True)
    tmp_png = target + ".tmp"
    w, h = job["size"]
    r = subprocess.run(["rsvg-convert", "-w", str(w), "-h", str(h), "-f", "png", "-o", tmp_png, tmp_svg],
                       capture_output=True, text=True)
    os.remove(tmp_svg)
    if r.returncode != 0:
        return "%s: rsvg-convert failed: %s" % (target, r.stderr.strip())
    if check_cut.png_size(tmp_png) != (w, h):
        return "%s: rendered at %s, expected %dx%d" % (target, check_cut.png_size(tmp_png), w, h)
    os.replace(tmp_png, target)
    return None


def layout_json(data):
    """The layout file with one piece per line, so a diff of two cuts reads piece by piece."""
    head = {k: v for k, v in data.items() if k != "pieces"}
    lines = ["{"]
    lines += ["  %s: %s," % (json.dumps(k), json.dumps(v)) for k, v in head.items()]
    lines.append('  "pieces": [')
    lines.append(",\n".join("    " + json.dumps(p) for p in data["pieces"]))
    lines.append("  ]")
    lines.append("}")
    return "\n".join(lines) + "\n"


def write_if_changed(path, text):
    try:
        with open(path, encoding="utf-8") as f:
            if f.read() == text:
                return False
    except OSError:
        pass
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path + ".tmp", "w", encoding="utf-8") as f:
        f.write(text)
    os.replace(path + ".tmp", path)
    return True


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--art", required=True)
    ap.add_argument("--outdir", required=True)
    ap.add_argument("--workdir", required=True)
    ap.add_argument("-j", type=int, default=os.cpu_count() or 2)
    args = ap.parse_args()
    os.makedirs(args.workdir, exist_ok=True)
    stamp_path = os.path.join(args.workdir, "stamps.json")
    try:
        with open(stamp_path, encoding="utf-8") as f:
            stamps = json.load(f)
    except (OSError, ValueError):
        stamps = {}

    cuts = [cutter.Cut(n) for n in sorted(cutter.LAYOUTS)]
    data_changed = 0
    for cut in cuts:
        text = layout_json(cutter.layout_data(cut))
        data_changed += write_if_changed(os.path.join(args.outdir, "Data", "jigsaw", "%d.json" % cut.count), text)
    # The geometry check takes about a second; run it whenever the cut lines changed.
    geometry = hashlib.sha256("".join(cutter.outline_svg(cut) for cut in cuts).encode()).hexdigest()[:24]
    if stamps.get("check") != geometry:
        errors = check_cut.check_geometry(cuts)
        if errors:
            sys.exit("jigsaw: the cut does not tile the board:\n  " + "\n  ".join(errors[:20]))
        stamps["check"] = geometry

    version = rsvg_version()
    jobs = list(board_jobs(args.art, args.outdir))
    for cut in cuts:
        jobs.extend(layout_jobs(cut, args.outdir))
    todo = []
    for job in jobs:
        w, h = job["size"]
        job["hash"] = hashlib.sha256(("%s|%dx%d|%s" % (version, w, h, job["svg"])).encode()).hexdigest()[:24]
        if stamps.get(job["target"]) == job["hash"] and os.path.exists(job["target"]):
            continue
        todo.append(job)

    errors = []
    with concurrent.futures.ThreadPoolExecutor(max_workers=max(1, args.j)) as pool:
        for job, err in zip(todo, pool.map(lambda j: render(j, args.workdir), todo)):
            if err:
                errors.append(err)
                stamps.pop(job["target"], None)
            else:
                stamps[job["target"]] = job["hash"]
    with open(stamp_path + ".tmp", "w", encoding="utf-8") as f:
        json.dump(stamps, f, indent=0, sort_keys=True)
    os.replace(stamp_path + ".tmp", stamp_path)
    print("jigsaw: %d pictures rendered, %d up to date, %d layout files written"
          % (len(todo) - len(errors), len(jobs) - len(todo), data_changed))
    if errors:
        sys.exit("\n".join(errors))


if __name__ == "__main__":
    main()
