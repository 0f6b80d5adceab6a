#!/usr/bin/env python3
"""The keyboard in a real window, as a user presses it: the game under Xvfb, driven by xdotool keys.

    scripts/keyboard-window-check.py [BUILD_DIR]      (default build; DISPLAY_NUM, default :69)

At each of 1024x768 (4:3), 1280x720 (16:9) and 1560x720 (19.5:9) it plays, with real X key
events only, and checks what the focus does:

  consent          Tab reaches a tick box of the first-run consent screen
  main menu        the first arrow shows the ring on the strip; arrows walk the strip
  theme menu       Enter on a card opens its theme menu, the ring on a theme
  piece count      Enter on a theme opens the jigsaw's piece-count choice; Tab reaches Start
  puzzle           Enter on Start shows the pieces; Enter picks one, Tab carries it over a place,
                   Escape puts it back and leaves the puzzle unchanged
  parents' page    open (as after the gate), the ring on its controls
  info popup       the main menu's information button opened with Enter

Positions and the focus are read through the game's automation channel (loopback, with its
token); every key is a real X key event. Screenshots go to tmp-shots/keys-<size>-<screen>.png.
Exits 0 when every check holds, 1 when one fails, 77 when Xvfb or xdotool is missing.
"""
import json
import os
import re
import shutil
import subprocess
import sys

from window_game import BUILD, ROOT, SHOTS, SIZES, WindowGame, run_sizes

DISPLAY = os.environ.get("DISPLAY_NUM", ":69")
if os.environ.get("ONLY_SIZE"):
    SIZES = [tuple(int(v) for v in os.environ["ONLY_SIZE"].split("x"))]
failures = []


def check(ok, what):
    print(("ok    " if ok else "FAIL  ") + what)
    if not ok:
        failures.append(what)


def env():
    return dict(os.environ, DISPLAY=DISPLAY)


class Game(WindowGame):
    def __init__(self, width, height, scene, data):
        super().__init__(BUILD, DISPLAY, SHOTS, width, height, scene, data)
        self.window = self.window_id

    def key(self, name, frames=12):
        # The window takes the keyboard first (no window manager under Xvfb to give it).
        subprocess.run(["xdotool", "windowfocus", "--sync", self.window], env=env(), capture_output=True)
        subprocess.run(["xdotool", "key", "--delay", "60", name], check=True, env=env())
        self.frames(frames)

    def focus(self):
        return self.request({"cmd": "focus"})

    def focused(self):
        return self.focus().get("path") or ""

    def scene(self):
        return self.request({"cmd": "scene"})["scene"]

    def wait_scene(self, name, frames=600):
        return self.request({"cmd": "wait", "scene": name, "frames": frames}).get("ok", False)

    def tab_to(self, test, tries=40):
        for _ in range(tries):
            if test(self.focused()):
                return True
            self.key("Tab")
        return test(self.focused())

    def shot(self, name):
        self.frames(20)  # the ring glides to its place
        super().shot(name)


def run_size(width, height):
    tag = f"{width}x{height}"
    data = os.path.join(ROOT, "tmp-data", f"keys-{tag}")
    shutil.rmtree(data, ignore_errors=True)

    game = Game(width, height, "IntroScene", data)
    try:
        ok = game.request({"cmd": "wait", "path": "PolicyCanvas/root/checklist/terms/check_btn", "frames": 1500})
        game.frames(5)
        check(game.tab_to(lambda p: p.endswith("check_btn")), f"{tag}: Tab reaches a tick box of the consent screen")
        game.shot(f"keys-{tag}-consent")
        check(ok.get("ok", False), f"{tag}: the consent screen came up")
    finally:
        game.close()

    game = Game(width, height, "MainScene", data)
    try:
        game.frames(90)
        game.key("Right")
        first = game.focused()
        check(first.startswith("Canvas/Scroll View/Content/"), f"{tag}: the first arrow shows the ring on the strip ({first})")
        for _ in range(6):
            game.key("Left")
        check(game.focused().endswith("ThemeJigsaw"), f"{tag}: Left walks to the strip's first card")
        game.shot(f"keys-{tag}-main-menu")
        game.key("Return")
        check(game.wait_scene("SubZigsawPuzzleScene"), f"{tag}: Enter opens the jigsaw's theme menu")
        game.frames(10)
        check("Theme_" in game.focused(), f"{tag}: the ring is on a theme ({game.focused()})")
        game.key("Right")
        game.shot(f"keys-{tag}-theme-menu")
        game.key("Return")
        check(game.wait_scene("GameScene"), f"{tag}: Enter on a theme opens the jigsaw")
        game.frames(30)
        check(game.tab_to(lambda p: p == "Canvas/Choice/Start"), f"{tag}: Tab reaches Start on the piece-count choice")
        game.shot(f"keys-{tag}-piece-count")
        game.key("Return", 40)
        piece = game.focused()
        check("Piece_" in piece, f"{tag}: Start shows the pieces, the ring on one ({piece})")
        game.shot(f"keys-{tag}-puzzle")
        game.key("Return", 4)
        check(game.focused().endswith("FocusRestPlace"), f"{tag}: Enter picks the piece up")
        check(game.tab_to(lambda p: "/ChoicePuzzle/Layout_" in p), f"{tag}: Tab carries the held piece over the board")
        game.shot(f"keys-{tag}-puzzle-held")
        game.key("Escape", 40)
        check(game.scene() == "GameScene" and "FocusRestPlace" not in json.dumps(game.focus()),
              f"{tag}: Escape puts the held piece back and stays in the puzzle")
        game.key("Escape")
        check(game.wait_scene("SubZigsawPuzzleScene") or game.wait_scene("MainScene"),
              f"{tag}: a second Escape is the back key")
        if game.scene() != "MainScene":
            game.key("Escape")
            game.wait_scene("MainScene")
        game.frames(30)
        opened = game.request({"cmd": "parents", "open": True})
        game.frames(10)
        if not opened.get("page"):
            print("      parents:", opened)
        game.key("Down")
        check(game.focused().startswith("ParentsPage/"), f"{tag}: the parents' page controls take the focus")
        game.shot(f"keys-{tag}-parents")
        game.request({"cmd": "parents", "open": False})
        game.frames(10)
        check(game.tab_to(lambda p: p.endswith("InfoButton")), f"{tag}: Tab reaches the information button")
        mark = game.request({"cmd": "trace", "since": 0})["mark"]
        game.key("Return", 40)
        # The parental gate: an adult's task, answered with the digits; the focus sleeps meanwhile.
        f = game.focus()
        check(not f.get("visible") and not f.get("candidates"), f"{tag}: the focus sleeps on the parental gate")
        game.shot(f"keys-{tag}-gate")
        question = next((e.get("question", "") for e in game.request({"cmd": "trace", "since": mark})["events"]
                         if e.get("kind") == "parental_gate" and e.get("event") == "open"), "")
        words = ["zero", "one", "two", "three", "four", "five", "six", "seven", "eight", "nine", "ten", "eleven",
                 "twelve", "thirteen", "fourteen", "fifteen", "sixteen", "seventeen", "eighteen", "nineteen", "twenty"]
        numbers = [words.index(w) for w in re.findall(r"[a-z]+", question.lower()) if w in words]
        numbers += [int(n) for n in re.findall(r"\d+", question)]
        if len(numbers) == 2:
            for digit in str(numbers[0] * numbers[1]):
                game.key(digit, 4)
            game.key("Return", 60)
        inside = [p for p in game.focus().get("candidates", []) if not p.startswith("Canvas/")]
        check(bool(inside), f"{tag}: past the gate, the information popup's buttons take the focus ({inside[:3]})")
        game.key("Down")
        game.shot(f"keys-{tag}-info-popup")
        game.key("Escape", 30)
    finally:
        game.close()


def main():
    return run_sizes("keyboard-window-check", DISPLAY, SHOTS, SIZES, run_size, failures)


if __name__ == "__main__":
    sys.exit(main())
