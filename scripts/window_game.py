"""The game in a real window under Xvfb, for the scripts that play it with real X input.

WindowGame starts the game windowed with its automation channel (loopback, with its token), says
hello and finds its window; run_sizes() starts a private Xvfb, runs a check per window size and
stops the server, however the checks end.
"""
import json
import os
import re
import shutil
import socket
import subprocess
import sys
import time

# What both window scripts share: the tree, the build (first argument, default "build"), where
# pictures go and the three window shapes they check (4:3, 16:9, 19.5:9).
ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
BUILD = os.path.join(ROOT, sys.argv[1] if len(sys.argv) > 1 else "build")
SHOTS = os.path.join(ROOT, "tmp-shots")
SIZES = [(1024, 768), (1280, 720), (1560, 720)]


class WindowGame:
    def __init__(self, build, display, shots, width, height, scene, data):
        self.display = display
        os.makedirs(data, exist_ok=True)
        self.proc = subprocess.Popen(
            [os.path.join(build, "puzzle-parade"), "--windowed", "--size", f"{width}x{height}", "--automation", "0",
             "--first-scene", scene, "--seed", "1", "--data-dir", data, "--capture-dir", shots, "--offline"],
            stderr=subprocess.PIPE, stdout=subprocess.DEVNULL, env=self.env(), text=True)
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
        self.window_id = self.find_window()

    def env(self):
        return dict(os.environ, DISPLAY=self.display)

    def request(self, obj):
        self.file.write(json.dumps(obj) + "\n")
        self.file.flush()
        return json.loads(self.file.readline())

    def find_window(self):
        for _ in range(100):
            out = subprocess.run(["xdotool", "search", "--pid", str(self.proc.pid)], capture_output=True, text=True,
                                 env=self.env()).stdout.split()
            if out:
                return out[-1]
            time.sleep(0.1)
        raise RuntimeError("no window of the game")

    def position(self):
        geo = subprocess.run(["xdotool", "getwindowgeometry", "--shell", self.window_id], capture_output=True,
                             text=True, env=self.env()).stdout
        vals = dict(line.split("=", 1) for line in geo.split() if "=" in line)
        return int(vals.get("X", 0)), int(vals.get("Y", 0))

    def frames(self, n):
        return self.request({"cmd": "step", "frames": n})

    def shot(self, name):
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


def run_sizes(name, display, shots, sizes, run_size, failures):
    """Runs run_size(width, height) for each size under a private Xvfb and says how it went: the
    exit status, 0 when `failures` stayed empty, 1 when not, 77 when Xvfb or xdotool is missing."""
    if not shutil.which("Xvfb") or not shutil.which("xdotool"):
        print(f"{name}: needs Xvfb and xdotool (apt-get install xvfb xdotool)")
        return 77
    os.makedirs(shots, exist_ok=True)
    xvfb = subprocess.Popen(["Xvfb", display, "-screen", "0", "1600x900x24", "-nolisten", "tcp"],
                            stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    try:
        time.sleep(1.0)
        for w, h in sizes:
            run_size(w, h)
    finally:
        xvfb.terminate()
        try:
            xvfb.wait(timeout=10)
        except subprocess.TimeoutExpired:
            xvfb.kill()
    print(f"{name}: " + ("all checks hold" if not failures else f"{len(failures)} failed"))
    return 1 if failures else 0
