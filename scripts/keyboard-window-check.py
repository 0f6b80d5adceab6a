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
import socket
import subprocess
import sys
import time

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
BUILD = os.path.join(ROOT, sys.argv[1] if len(sys.argv) > 1 else "build")
DISPLAY = os.environ.get("DISPLAY_NUM", ":69")
SHOTS = os.path.join(ROOT, "tmp-shots")
SIZES = [(1024, 768), (1280, 720), (1560, 720)]
if os.environ.get("ONLY_SIZE"):
    SIZES = [tuple(int(v) for v in os.environ["ONLY_SIZE"].split("x"))]
failures = []


def check(ok, what):
    print(("ok    " if ok else "FAIL  ") + what)
    if not ok:
        failures.append(what)


def env():
    return dict(os.environ, DISPLAY=DISPLAY)


class Game:
    def __init__(self, width, height, scene, data):
        os.makedirs(data, exist_ok=True)
        self.proc = subprocess.Popen(
            [os.path.join(BUILD, "puzzle-parade"), "--windowed", "--size", f"{width}x{height}", "--automation", "0",
             "--first-scene", scene, "--seed", "1", "--data-dir", data, "--capture-dir", SHOTS, "--offline"],
            stderr=subprocess.PIPE, stdout=subprocess.DEVNULL, env=env(), text=True)
        port = token = None
        deadline = time.time() + 30
        while time.time() < deadline and port is None:
            line = self.proc.stderr.readline()
            if not line:
                break
            m = re.search(r"Automation listening on 127\.0\.0\.1:(\d+) token ([0-9a-f]+)", line)
            if m:
                port, token = int(m.group(1)), m.group(2)
        if port is None:
            self.proc.kill()
            raise RuntimeError("the game did not open its automation channel")
        self.sock = socket.create_connection(("127.0.0.1", port), timeout=60)
        self.file = self.sock.makefile("rw", encoding="utf-8")
        assert self.request({"cmd": "hello", "token": token})["ok"]
        self.window = self.find_window()

    def request(self, obj):
        self.file.write(json.dumps(obj) + "\n")
        self.file.flush()
        return json.loads(self.file.readline())

    def find_window(self):
        for _ in range(100):
            out = subprocess.run(["xdotool", "search", "--pid", str(self.proc.pid)], capture_output=True, text=True,
                                 env=env()).stdout.split()
            if out:
                return out[-1]
            time.sleep(0.1)
        raise RuntimeError("no window of the game")

    def key(self, name, frames=12):
        # The window takes the keyboard first (no window manager under Xvfb to give it).
        subprocess.run(["xdotool", "windowfocus", "--sync", self.window], env=env(), capture_output=True)
        subprocess.run(["xdotool", "key", "--delay", "60", name], check=True, env=env())
        self.frames(frames)

    def frames(self, n):
        return self.request({"cmd": "step", "frames": n})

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
        self.request({"cmd": "capture", "path": name + ".png"})

    def close(self):
        try:
            self.request({"cmd": "quit"})
        except (OSError, ValueError):
            pass
        try:
            self.proc.wait(timeout=10)
        except subprocess.TimeoutExpired:
            self.proc.kill()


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
    if not shutil.which("Xvfb") or not shutil.which("xdotool"):
        print("Xvfb or xdotool missing")
        return 77
    os.makedirs(SHOTS, exist_ok=True)
    xvfb = subprocess.Popen(["Xvfb", DISPLAY, "-screen", "0", "1600x900x24", "-nolisten", "tcp"],
                            stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    try:
        time.sleep(1.0)
        for w, h in SIZES:
            run_size(w, h)
    finally:
        xvfb.terminate()
        try:
            xvfb.wait(timeout=10)
        except subprocess.TimeoutExpired:
            xvfb.kill()
    print(f"{len(failures)} failed" if failures else "every check holds")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
