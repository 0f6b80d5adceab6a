#!/usr/bin/env python3
"""The mouse in a real window, as a user clicks it: the jigsaw under Xvfb, driven by xdotool.

    scripts/desktop-input-check.py [BUILD_DIR]      (default build; DISPLAY_NUM, default :68)

At each of 1024x768, 1280x720 and 1560x720 it opens the jigsaw's piece list in a window and checks:

  quick click      a press and release with no time between them on a listed piece leaves it in
                   the list, and the piece can be carried onto its place with the mouse afterwards
  double card      a second theme card clicked right after the first (the loading screen and its
                   ban are up by then, or the new scene is) starts no second scene load
  after a finger   after a finger has touched the screen, the mouse still carries a piece home

Positions come from the game's automation channel (loopback, with its token); every press and
move is a real X pointer event. Screenshots go to tmp-shots/desktop-input-<size>-<step>.png.
Exits 0 when every check holds, 1 when one fails, 77 when Xvfb or xdotool is missing.
"""
import json
import os
import subprocess
import sys
import time

from window_game import BUILD, ROOT, SHOTS, SIZES, WindowGame, run_sizes

DISPLAY = os.environ.get("DISPLAY_NUM", ":68")
failures = []


def check(ok, what):
    print(("ok    " if ok else "FAIL  ") + what)
    if not ok:
        failures.append(what)


class Game(WindowGame):
    def __init__(self, width, height):
        super().__init__(BUILD, DISPLAY, SHOTS, width, height, "SubZigsawPuzzleScene",
                         os.path.join(ROOT, "tmp-data", "desktop-input"))
        self.window = self.position()

    def tree(self):
        return {o["path"]: o for o in self.request({"cmd": "tree"})["objects"]}

    def trace(self, mark):
        r = self.request({"cmd": "trace", "since": mark})
        return r["mark"], r["events"]


def xdo(*args):
    subprocess.run(["xdotool", *map(str, args)], check=True, env=dict(os.environ, DISPLAY=DISPLAY))


def centre(rect):
    return rect[0] + rect[2] / 2, rect[1] + rect[3] / 2


def on_screen(game, point):
    return int(game.window[0] + point[0]), int(game.window[1] + point[1])


def click(game, rect):
    x, y = on_screen(game, centre(rect))
    xdo("mousemove", x, y, "click", 1)


def mouse_drag(game, start, end, steps=12):
    x0, y0 = on_screen(game, start)
    x1, y1 = on_screen(game, end)
    xdo("mousemove", x0, y0, "mousedown", 1)
    game.frames(2)
    for i in range(1, steps + 1):
        xdo("mousemove", int(x0 + (x1 - x0) * i / steps), int(y0 + (y1 - y0) * i / steps))
        time.sleep(0.02)
    game.frames(2)
    xdo("mouseup", 1)
    game.frames(3)


def listed(tree):
    return sorted((p for p, o in tree.items()
                   if p.startswith("Canvas/Scroll View/List/Piece_") and o["active"] and o.get("rect")),
                  key=lambda p: tree[p]["rect"][1])


def home_of(tree, layout, piece):
    board = tree["Canvas/BoardArea/Board"]["rect"]
    box = layout["pieces"][int(piece.rsplit("_", 1)[1])]["rect"]
    sx, sy = board[2] / 960, board[3] / 600
    return board[0] + (box[0] + box[2] / 2) * sx, board[1] + (box[1] + box[3] / 2) * sy


def run_size(width, height):
    tag = f"{width}x{height}"
    with open(os.path.join(BUILD, "assets", "Data", "jigsaw", "9.json")) as f:
        layout = json.load(f)
    game = Game(width, height)
    try:
        game.frames(5)
        # A second card right after the first: the load that started holds; nothing starts again.
        tree = game.tree()
        mark, _ = game.trace(0)
        click(game, tree["Canvas/Scroll View/Content/Theme_0"]["rect"])
        game.shot(f"desktop-input-{tag}-second-card")
        click(game, tree["Canvas/Scroll View/Content/Theme_1"]["rect"])
        r = game.request({"cmd": "wait", "scene": "GameScene", "frames": 600})
        check(r.get("ok"), f"{tag}: a real click on a theme card opens the jigsaw")
        game.frames(30)
        _, events = game.trace(mark)
        loads = [e.get("name") for e in events if e.get("kind") == "scene"]
        check(loads == ["GameScene"], f"{tag}: a second card clicked at once starts no second load ({loads})")
        game.frames(30)
        tree = game.tree()
        click(game, tree["Canvas/Choice/PieceButtons/Count9"]["rect"])
        game.frames(5)
        click(game, game.tree()["Canvas/Choice/Start"]["rect"])
        game.frames(30)

        # A quick click: press and release with nothing between them.
        tree = game.tree()
        piece = listed(tree)[0]
        before = tree[piece]["rect"]
        x, y = on_screen(game, centre(before))
        xdo("mousemove", x, y, "mousedown", 1, "mouseup", 1)
        game.frames(40)
        game.shot(f"desktop-input-{tag}-quick-click")
        tree = game.tree()
        after = tree.get(piece, {}).get("rect")
        check(after is not None and all(abs(a - b) <= 2 for a, b in zip(after, before)),
              f"{tag}: a quick click leaves {piece} in the list ({before} -> {after})")
        mouse_drag(game, centre(after or before), home_of(tree, layout, piece))
        check(piece not in game.tree(), f"{tag}: after the quick click the mouse carries {piece} onto its place")

        # A finger first, then the mouse.
        shown = game.request({"cmd": "scene"})["screen"]
        game.request({"cmd": "tap", "x": shown[0] * 0.5, "y": shown[1] * 0.05})
        game.frames(5)
        tree = game.tree()
        piece = listed(tree)[0]
        mouse_drag(game, centre(tree[piece]["rect"]), home_of(tree, layout, piece))
        game.shot(f"desktop-input-{tag}-after-finger")
        check(piece not in game.tree(), f"{tag}: after a finger the mouse carries {piece} onto its place")
    finally:
        game.close()


def main():
    return run_sizes("desktop-input-check", DISPLAY, SHOTS, SIZES, run_size, failures)


if __name__ == "__main__":
    sys.exit(main())
