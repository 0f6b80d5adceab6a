#!/usr/bin/env python3
"""Checks tools/assets/check_boards.py on small boards drawn here: a faint place on a light field,
a dark gap on a dark sky, a piece with a speck of ink apart from it, a pale jigsaw outline on a
faint board and a navy-outlined hiding place on a night sky are each found and named; the mended
boards pass. Exit status 0 on success."""

import json
import os
import subprocess
import sys
import tempfile

HERE = os.path.dirname(os.path.abspath(__file__))
FAINT = [0.14, 0.19, 0.37, 0.26]
DEEP = [0.1, 0.13, 0.27, 0.8]


def png(path, w, h, body, density=2):
    """Draws an SVG body of w x h units at 2 pixels per unit, as the kit does (or at density)."""
    os.makedirs(os.path.dirname(path), exist_ok=True)
    svg = '<svg xmlns="http://www.w3.org/2000/svg" width="%d" height="%d" viewBox="0 0 %d %d">%s</svg>' % (
        density * w, density * h, w, h, body)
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


def jigsaw_board(out, line):
    """One board and an outline overlay (a cut down the middle in the colour line) for every piece
    count, wired as the jigsaw scene wires them: the board faint over a cream frame."""
    png(os.path.join(out, "J/frame.png"), 40, 40, '<rect width="40" height="40" fill="#fff8e7"/>')
    for density, name in ((2, "puzzle_bg.png"), (1, "puzzle_bg.half.png")):
        png(os.path.join(out, "Images/board/0", name), 200, 120, '<rect width="200" height="120" fill="#74c0fc"/>', density)
        png(os.path.join(out, "J/outline" + name[len("puzzle_bg"):]), 200, 120,
            '<path d="M100 0 V120" stroke="%s" stroke-width="6"/>' % line, density)
    overlays = [obj("Outline_%d" % n, 0, 0, 200, 120, "J/outline", [1, 1, 1, 1]) for n in (4, 6, 9, 16, 24)]
    area = {"name": "BoardArea", "children": [obj("Frame", 0, 0, 200, 120, "J/frame"),
                                              obj("Board", 0, 0, 200, 120, "", [1, 1, 1, 0.32]),
                                              obj("HintImage", 0, 0, 200, 120, "", [1, 1, 1, 0.3]),
                                              {"name": "Seperate", "children": overlays}]}
    os.makedirs(os.path.join(out, "Scenes"), exist_ok=True)
    with open(os.path.join(out, "Scenes/GameScene.json"), "w", encoding="utf-8") as f:
        json.dump({"objects": [{"name": "Canvas", "children": [area]}]}, f)


def hiding_board(out, sky):
    """A hiding place (a navy-outlined cover) inside a moved board, over a backdrop of colour sky."""
    png(os.path.join(out, "H/bg.png"), 400, 300, '<rect width="400" height="300" fill="%s"/>' % sky)
    png(os.path.join(out, "H/place.png"), 160, 120,
        '<rect x="8" y="8" width="144" height="104" rx="20" fill="#e8a25f" stroke="#24305e" stroke-width="8"/>')
    board = {"name": "board", "rect": {"anchoredPosition": [0, -20], "size": [200, 160]},
             "children": [obj("place_00", 0, -10, 160, 120, "H/place")]}
    root = {"name": "Canvas_hide_seek_t", "children": [obj("backdrop", 0, 0, 400, 300, "H/bg"), board]}
    write(os.path.join(out, "Prefabs/hidenseek/Canvas_hide_seek_t.json"), root)


def write(path, root):
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, "w", encoding="utf-8") as f:
        json.dump({"object": root}, f)


def check(out):
    r = subprocess.run([sys.executable, os.path.join(HERE, "check_boards.py"), out, "--scenes", out, "-j", "2"],
                       capture_output=True, text=True)
    return r.returncode, r.stderr


def main():
    faint_outlines = ["puzzle_bg: the %d-piece outline (%s)" % (n, state)
                      for n in (4, 6, 9, 16, 24) for state in ("hint off", "hint on")]
    cases = [
        # (what, the place's tint, a speck beside the piece, the gap's colour, the jigsaw outline's
        #  colour, the sky behind the hiding place, problems expected)
        ("faint place, stray speck, dark gap, pale outline, navy cover on a night sky",
         FAINT, True, "#202456", "#f1e9da", "#3b2c85",
         ["0: place_00 stands out", "0: sticker_00 has 1 drawn island", "road_01: the gap of road_01",
          "Canvas_hide_seek_t: place_00 stands out"] + faint_outlines),
        ("mended", DEEP, False, "#9d92e0", "#24305e", "#d0bfff", []),
    ]
    failures = []
    for what, tint, speck, hole, line, sky, expected in cases:
        with tempfile.TemporaryDirectory() as out:
            sticker_board(out, tint, speck)
            road_board(out, hole)
            jigsaw_board(out, line)
            hiding_board(out, sky)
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
