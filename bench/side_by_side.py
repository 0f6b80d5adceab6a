#!/usr/bin/env python3
"""The game beside its floor (bench/floor/Floor.cpp), in one run on one virtual display.

  bench/side_by_side.py [ROUNDS]   (env: BUILD=build, ASSETS=BUILD/assets, DISPLAYNUM=:13, PP_RENDER_DRIVER,
                                    SCENES=a,b,..., SETTLE=4, DRAG=1,
                                    SAMPLE=10, LATENCY_TRIALS=15)

Each round starts, in turn (order rotated each round), the floor and every scene below in a
1280 x 720 window, and measures: start to first frame (each program's own "Start-up: first frame
after N ms" line), resident memory 4 s after start, the loading peak (VmHWM) and the CPU (all
threads, % of one core) over the next SAMPLE seconds with nobody touching it:

  menu          the main menu (started directly: a fresh data folder waits in the intro)
  jigsaw        the jigsaw's piece-count screen
  jigsaw-board  the jigsaw's board after Start (24 pieces), through the automation channel
  object, road, hide, sticker   the other puzzles' first screens
  parents       the parents' page opened over the main menu through the automation channel
  intro         a first start (the intro video), memory INTRO_SETTLE s after start, the intro over

Then the input latency (bench/latency/lat.c: an XTest event to the first damage on the screen,
the screen idle before each trial) of a press and of a move on a sticker of the sticker scene (its
window point moved to the screen by the window's place, found with xdotool), against
bench/latency/latfloor.c (a bare SDL program that sleeps in SDL_WaitEvent and draws on each event);
built with gcc when the X headers are there (scripts/install-deps.sh: libx11-dev libxtst-dev
libxdamage-dev libxfixes-dev libxext-dev). Last, the CPU
per frame while the pieces of a 24-piece board are dragged onto their places, in a window and
headless (the game's own work). Medians over the rounds, each figure also as a ratio to the
floor's from the same run. Software GL is asked for (LIBGL_ALWAYS_SOFTWARE=1), as on a machine
without a GPU; the game and the floor choose their renderer the same way.
"""
import glob, json, os, re, shutil, socket, statistics, subprocess, sys, tempfile, threading, time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from benchkit import cpu_seconds, ensure_display  # noqa: E402

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.dirname(HERE)
BUILD = os.path.join(ROOT, os.environ.get("BUILD", "build"))
GAME = os.path.join(BUILD, "puzzle-parade")
FLOOR = os.path.join(BUILD, "pp_floor")
DISPLAY = os.environ.get("DISPLAYNUM", ":13")
ROUNDS = int(sys.argv[1]) if len(sys.argv) > 1 else 3
SETTLE, SAMPLE = float(os.environ.get("SETTLE", "4")), float(os.environ.get("SAMPLE", "10"))
INTRO_SETTLE = float(os.environ.get("INTRO_SETTLE", "14"))  # the intro's length and a little
TRIALS = int(os.environ.get("LATENCY_TRIALS", "15"))
WINDOW = ["--windowed", "--size", "1280x720"]

env = dict(os.environ, DISPLAY=DISPLAY, LIBGL_ALWAYS_SOFTWARE="1")
if os.environ.get("PP_RENDER_DRIVER"):
    env["SDL_RENDER_DRIVER"] = os.environ["PP_RENDER_DRIVER"]
font = subprocess.run(["fc-match", "-f", "%{file}", "sans-serif"], capture_output=True, text=True).stdout.strip()
picture = os.path.join(tempfile.gettempdir(), "pp-floor-picture.png")

# name: (first scene, automation requests once it listens, or None)
SCENES = {
    "menu": ("MainScene", None),
    "jigsaw": ("GameScene", None),
    "jigsaw-board": ("GameScene", [{"cmd": "step", "frames": 3}, {"cmd": "click", "path": "Canvas/Choice/PieceButtons/Count24"},
                                   {"cmd": "step", "frames": 2}, {"cmd": "click", "path": "Canvas/Choice/Start"}]),
    "object": ("ObjectPuzzleScene", None),
    "road": ("GetDirectionPuzzleScene", None),
    "hide": ("HideNSeekScene", None),
    "sticker": ("StickerPuzzleScene", None),
    "parents": ("MainScene", [{"cmd": "step", "frames": 2}, {"cmd": "parents", "open": True}]),
    "intro": (None, None),
}
if os.environ.get("SCENES"):
    SCENES = {k: v for k, v in SCENES.items() if k in os.environ["SCENES"].split(",")}


def write_floor_picture(path, w=1280, h=720):
    """A 1280 x 720 RGB picture for the floor: soft colour fields with a little grain, so it costs
    about what a painted background costs to decode (our own pictures are drawn at their size)."""
    import random, struct, zlib
    rng = random.Random(42)
    rows = bytearray()
    for y in range(h):
        rows.append(0)
        for x in range(w):
            g = rng.randrange(8)
            rows += bytes(((x * 160 // w + 60 + g) & 255, (y * 140 // h + 80 + g) & 255, ((x + y) * 90 // (w + h) + 120 + g) & 255))
    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF)
    with open(path, "wb") as f:
        f.write(b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", w, h, 8, 2, 0, 0, 0)) +
                chunk(b"IDAT", zlib.compress(bytes(rows), 6)) + chunk(b"IEND", b""))


def status_mib(pid, key):
    with open(f"/proc/{pid}/status") as f:
        for line in f:
            if line.startswith(key + ":"):
                return int(line.split()[1]) / 1024
    return 0.0


class Game:
    """A started program whose stderr is watched: its first-frame line, its automation channel."""

    def __init__(self, args, automation=False):
        self.data = tempfile.mkdtemp(prefix="pp-side-") if args[0] == GAME else None
        if self.data:
            args = args + ["--data-dir", self.data] + (["--automation", "0"] if automation else [])
        self.proc = subprocess.Popen(args, env=env, cwd=ROOT, stdout=subprocess.DEVNULL, stderr=subprocess.PIPE, text=True)
        self.start = time.monotonic()
        self.first, self.listen, self.lines = None, None, []
        self.ready = threading.Event()
        threading.Thread(target=self._read, args=(automation,), daemon=True).start()

    def _read(self, automation):
        for line in self.proc.stderr:
            self.lines.append(line)
            if m := re.search(r"Start-up: first frame after (\d+) ms", line):
                self.first = float(m.group(1))
            if m := re.search(r"Automation listening on 127\.0\.0\.1:(\d+) token ([0-9a-f]+)", line):
                self.listen = (int(m.group(1)), m.group(2))
            # With the channel, ready once it listens (headless, frames wait for requests).
            if (self.listen if automation else self.first is not None):
                self.ready.set()
        self.ready.set()

    def channel(self):
        conn = socket.create_connection(("127.0.0.1", self.listen[0]), timeout=120).makefile("rw")

        def request(**req):
            conn.write(json.dumps(req) + "\n")
            conn.flush()
            r = json.loads(conn.readline())
            if not r.get("ok"):
                raise SystemExit(f"request {req} failed: {r}")
            return r

        request(cmd="hello", token=self.listen[1])
        return conn, request

    def stop(self):
        self.proc.terminate()
        self.proc.wait(timeout=20)
        if self.data:
            shutil.rmtree(self.data, ignore_errors=True)


def measure(name):
    """(first frame ms, RSS MiB, peak RSS MiB, CPU % of a core) of one start."""
    if name == "floor":
        g = Game([FLOOR, picture, font])
    else:
        scene, requests = SCENES[name]
        g = Game([GAME] + WINDOW + (["--first-scene", scene] if scene else []), automation=bool(requests))
    g.ready.wait(60)
    if name != "floor" and SCENES[name][1]:
        conn, request = g.channel()
        for r in SCENES[name][1]:
            request(**r)
        conn.close()  # the loop idles again
    # A first start plays the intro, then waits for the consent: memory is read once it has ended.
    settle = INTRO_SETTLE if name == "intro" else SETTLE
    time.sleep(max(0.0, settle - (time.monotonic() - g.start)))
    rss = status_mib(g.proc.pid, "VmRSS")
    c0, t0 = cpu_seconds(g.proc.pid), time.monotonic()
    time.sleep(SAMPLE)
    cpu = 100 * (cpu_seconds(g.proc.pid) - c0) / (time.monotonic() - t0)
    peak = status_mib(g.proc.pid, "VmHWM")
    g.stop()
    return g.first or float("nan"), rss, peak, cpu


def build_latency_probes():
    out = os.path.join(BUILD, "latency")
    os.makedirs(out, exist_ok=True)
    lat, floor = os.path.join(out, "lat"), os.path.join(out, "latfloor")
    sdl = subprocess.run(["sdl2-config", "--cflags", "--libs"], capture_output=True, text=True).stdout.split()
    ok = subprocess.run(["gcc", "-O2", "-o", lat, os.path.join(HERE, "latency/lat.c"), "-lX11", "-lXtst", "-lXdamage"]).returncode == 0
    ok = ok and subprocess.run(["gcc", "-O2", "-o", floor, os.path.join(HERE, "latency/latfloor.c")] + sdl).returncode == 0
    return (lat, floor) if ok else None


def window_origin(title):
    """The screen position of the window of this title: the probe's events go to screen points, and
    a window smaller than the screen is placed where the program asked (the game's is centred)."""
    r = subprocess.run(["xdotool", "search", "--sync", "--name", f"^{title}$", "getwindowgeometry", "--shell"],
                       env=env, capture_output=True, text=True, timeout=30)
    pos = dict(line.split("=", 1) for line in r.stdout.split() if "=" in line)
    if "X" not in pos:
        raise SystemExit(f"no window named {title!r} on {DISPLAY}: {r.stderr.strip()}")
    return int(pos["X"]), int(pos["Y"])


def latency_run(lat, title, x, y, mode):
    """Median ms of the probe at (x, y) of the window of this title; NaN, said why, when no trial
    saw the screen change (a point that misses what reacts, say)."""
    ox, oy = window_origin(title)
    r = subprocess.run([lat, str(ox + x), str(oy + y), str(TRIALS), mode], env=env, capture_output=True, text=True,
                       timeout=300)
    m = re.search(r"RESULT never_idle=(\d+) n=(\d+) median ([\d.]+) ms", r.stdout)
    if not m:
        print(f"latency: {title} {mode} at screen ({ox + x}, {oy + y}): no trial changed the screen "
              f"({r.stdout.strip().splitlines()[-1] if r.stdout.strip() else r.stderr.strip()})", flush=True)
        return float("nan")
    return float(m.group(3))


def latency(probes):
    """Median ms from an XTest press or move to the first damage: the sticker scene and the floor."""
    lat, floor_bin = probes
    out = {}
    f = subprocess.Popen([floor_bin], env=env, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    time.sleep(1.5)
    out["floor"] = {mode: latency_run(lat, "latfloor", 640, 360, mode) for mode in ("press", "move")}
    f.terminate()
    f.wait()
    g = Game([GAME] + WINDOW + ["--first-scene", "StickerPuzzleScene"], automation=True)
    g.ready.wait(60)
    conn, request = g.channel()
    request(cmd="step", frames=60)
    tree = {o["path"]: o for o in request(cmd="tree")["objects"]}
    conn.close()
    sticker = next(o["rect"] for p, o in sorted(tree.items()) if "/PuzzleParent/sticker_" in p and o["active"] and o["rect"])
    x, y = int(sticker[0] + sticker[2] / 2), int(sticker[1] + sticker[3] / 2)  # in the window
    out["game"] = {mode: latency_run(lat, "Puzzle Parade", x, y, mode) for mode in ("press", "move")}
    g.stop()
    return out


def drag(windowed):
    """CPU ms per frame (all threads) while pieces of a 24-piece board are dragged to their places."""
    g = Game([GAME, "--windowed" if windowed else "--headless", "--size", "1280x720", "--first-scene", "GameScene",
              "--seed", "1"], automation=True)
    g.ready.wait(60)
    if not g.listen:
        raise SystemExit("the game exited before it listened")
    proc = g.proc
    conn, request = g.channel()

    def cpu_ns():
        total = 0
        for f in glob.glob(f"/proc/{proc.pid}/task/*/schedstat"):
            try:
                total += int(open(f).read().split()[0])
            except (OSError, ValueError, IndexError):
                pass
        return total

    layout = json.load(open(os.path.join(os.environ.get("ASSETS", os.path.join(BUILD, "assets")), "Data/jigsaw/24.json")))
    request(cmd="step", frames=3)
    request(cmd="click", path="Canvas/Choice/PieceButtons/Count24")
    request(cmd="step", frames=2)
    request(cmd="click", path="Canvas/Choice/Start")
    request(cmd="step", frames=120)
    per_frame = []
    for _ in range(6):
        tree = {o["path"]: o for o in request(cmd="tree")["objects"]}
        listed = [p for p, o in tree.items() if p.startswith("Canvas/Scroll View/List/Piece_") and o["active"] and o["rect"]]
        if not listed:
            break
        top = min(listed, key=lambda p: tree[p]["rect"][1])
        idx = int(top.rsplit("_", 1)[1])
        board = tree["Canvas/BoardArea/Board"]["rect"]
        box = layout["pieces"][idx]["rect"]
        sx, sy = board[2] / 960, board[3] / 600
        to = [board[0] + (box[0] + box[2] / 2) * sx, board[1] + (box[1] + box[3] / 2) * sy]
        frm = tree[top]["rect"]
        c0, f0 = cpu_ns(), request(cmd="scene")["frame"]
        request(cmd="drag", **{"from": [frm[0] + frm[2] / 2, frm[1] + frm[3] / 2], "to": to, "frames": 120})
        c1, f1 = cpu_ns(), request(cmd="scene")["frame"]
        per_frame.append((c1 - c0) / 1e6 / max(1, f1 - f0))
        request(cmd="step", frames=30)
    request(cmd="quit")
    proc.wait(timeout=30)
    shutil.rmtree(g.data, ignore_errors=True)
    return statistics.median(per_frame) if per_frame else float("nan")


def main():
    write_floor_picture(picture)
    xvfb = ensure_display(DISPLAY)
    names = ["floor"] + list(SCENES)
    results = {k: [] for k in names}
    try:
        for r in range(ROUNDS):
            order = names[r % len(names):] + names[:r % len(names)]  # rotate the order each round
            for name in order:
                results[name].append(measure(name))
                first, rss, peak, cpu = results[name][-1]
                print(f"round {r} {name}: first frame {first:.0f} ms, RSS {rss:.1f} MiB, peak {peak:.1f} MiB, "
                      f"CPU {cpu:.2f} %", flush=True)
        probes = build_latency_probes() if shutil.which("gcc") else None
        lat = latency(probes) if probes else None
        drag_window = drag(True) if os.environ.get("DRAG", "1") != "0" else float("nan")
        drag_headless = drag(False) if os.environ.get("DRAG", "1") != "0" else float("nan")
    finally:
        if xvfb:
            xvfb.terminate()
    med = {k: [statistics.median(v[i] for v in results[k]) for i in range(4)] for k in results}
    fl = med["floor"]
    print()
    print(f"Medians of {ROUNDS} rounds, ratios to the floor measured in the same run (own memory: RSS − the floor's):")
    print()
    print("| scene | first frame | ÷ floor | RSS | own memory | loading peak | peak ÷ RSS | CPU, nobody touching | ÷ floor |")
    print("|---|---|---|---|---|---|---|---|---|")
    for k in names:
        first, rss, peak, cpu = med[k]
        own = "" if k == "floor" else f"{rss - fl[1]:.1f} MiB"
        print(f"| {k} | {first:.0f} ms | {first / fl[0]:.2f}× | {rss:.1f} MiB | {own} | {peak:.1f} MiB | "
              f"{peak / rss:.2f}× | {cpu:.2f} % | {cpu / fl[3]:.2f}× |")
    if "intro" in med and "menu" in med:
        print(f"\nA first start, {INTRO_SETTLE:.0f} s after start (the intro over), against a start straight into the menu: "
              f"{med['intro'][1] - med['menu'][1]:+.1f} MiB")
    if lat:
        print("\nInput to screen (median ms of %d trials, screen idle before each):" % TRIALS)
        for mode in ("press", "move"):
            g, f = lat["game"][mode], lat["floor"][mode]
            print(f"  {mode}: sticker scene {g:.2f} ms, bare SDL program {f:.2f} ms, {g / f:.2f}×")
    else:
        print("\nInput to screen: not measured (gcc or the X headers missing: scripts/install-deps.sh)")
    print(f"\n24-piece drag, CPU per frame: window {drag_window:.3f} ms, headless (the game's own work) {drag_headless:.3f} ms")


if __name__ == "__main__":
    main()
