#!/usr/bin/env python3
"""Checks tools/assets/check_boards.py on small boards drawn here: a faint place on a light field,
a dark gap on a dark sky and a piece with a speck of ink apart from it are each found and named;
the mended boards pass. Exit status 0 on success."""

import json
import os
import subprocess
import sys
import tempfile

HERE = os.path.dirname(os.path.abspath(__file__))
FAINT = [0.14, 0.19, 0.37, 0.26]
DEEP = [0.1, 0.13, 0.27, 0.8]


def png(path, w, h, body):
    """Draws an SVG body of w x h units at 2 pixels per unit, as the kit does."""
    os.makedirs(os.path.dirname(path), exist_ok=True)
    svg = '<svg xmlns="http://www.w3.org/2000/svg" width="%d" height="%d" viewBox="0 0 %d %d">%s</svg>' % (
        2 * w, 2 * h, w, h, body)
    subprocess.run(["rsvg-convert", "-f", "png", "-o", path], input=svg.encode(), check=True)


def obj(name, x, y, w, h, sprite, color=None, extra=()):
    image = {"type": "Image", "sprite": sprite}
    if color:
        image["color"] = color
    return {"name": name, "rect": {"anchoredPosition": [x, y], "size": [w, h]},
            "components": [image] + [{"type": t} for t in extra]}


def sticker_board(out, tint, speck):
    png(os.path.join(out, "I/bg.png"), 400, 300, '<rect width="400" height="300" fill="#ffe066"/>')
    lion = '<circle cx="50" cy="50" r="46" fill="#e8a33c"/>'
    png(os.path.join(out, "I/place.png"), 100, 100, lion)
    png(os.path.join(out, "I/piece.png"), 100, 100, lion + ('<circle cx="96" cy="96" r="3" fill="#b2f2bb"/>'
                                                            if speck else ""))
    root = {"name": "B", "children": [obj("scene", 0, 0, 400, 300, "I/bg"),
                                      obj("place_00", -80, 20, 100, 100, "I/place", tint, ["StickerTargetPuzzle"]),
                                      obj("sticker_00", 100, 0, 100, 100, "I/piece", None, ["StickerPuzzle"])]}
    write(os.path.join(out, "Prefabs/StickerPuzzle/0.json"), root)


def road_board(out, hole):
    png(os.path.join(out, "R/bg.png"), 400, 300,
        '<rect width="400" height="300" fill="#1b1d4a"/><rect x="150" y="110" width="100" height="80" fill="%s"/>' % hole)
    png(os.path.join(out, "R/tile.png"), 100, 80, '<rect width="100" height="80" fill="#d0bfff"/>')
    tile = {"name": "road_01", "rect": {"anchoredPosition": [0, 0], "size": [1, 1]},
            "children": [{"name": "picture", "components": [{"type": "Image", "sprite": "R/tile"}]}]}
    root = {"name": "C", "children": [{"name": "backdrop", "children": [obj("scenery", 0, 0, 400, 300, "R/bg")]},
                                      {"name": "titles", "children": [tile]}]}
    write(os.path.join(out, "Prefabs/findroad/Canvas_finding_road_01.json"), root)


def write(path, root):
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, "w", encoding="utf-8") as f:
        json.dump({"object": root}, f)


def check(out):
    r = subprocess.run([sys.executable, os.path.join(HERE, "check_boards.py"), out, "-j", "2"],
                       capture_output=True, text=True)
    return r.returncode, r.stderr


def main():
    cases = [
        # (what, the place's tint, a speck beside the piece, the gap's colour, problems expected)
        ("faint place, stray speck, dark gap", FAINT, True, "#202456",
         ["0: place_00 stands out", "0: sticker_00 has 1 drawn island", "road_01: the gap of road_01"]),
        ("mended", DEEP, False, "#9d92e0", []),
    ]
    failures = []
    for what, tint, speck, hole, expected in cases:
        with tempfile.TemporaryDirectory() as out:
            sticker_board(out, tint, speck)
            road_board(out, hole)
            code, err = check(out)
        if (code != 0) != bool(expected):
            failures.append("%s: exit status %d\n%s" % (what, code, err))
        for e in expected:
            if e not in err:
                failures.append("%s: %r not reported in\n%s" % (what, e, err))
        if expected and err.count("\n") != len(expected) + 1:
            failures.append("%s: more than the %d problems expected:\n%s" % (what, len(expected), err))
    if failures:
        sys.exit("\n".join(failures))
    print("check_boards selftest: ok")


if __name__ == "__main__":
    main()
