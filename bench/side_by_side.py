#!/usr/bin/env python3
"""The game beside its floor (bench/floor/Floor.cpp), in one run on one virtual display.

  bench/side_by_side.py [ROUNDS]        (env: BUILD=build, DISPLAYNUM=:13, PP_RENDER_DRIVER)

Each round starts, in turn, the floor, the main menu and the jigsaw in a 1280 x 720 window and
measures: start to first frame (each program's own "Start-up: first frame after N ms" line),
resident memory 4 s after start, and CPU (all threads, % of one core) over the next 10 s. Then it
drags the pieces of a 24-piece board onto their places through the automation channel and reports
the CPU per frame while a piece is dragged, in a window and headless (the game's own work).
Medians over the rounds, and each figure as a ratio to the floor's from the same run. Software GL
is asked for (LIBGL_ALWAYS_SOFTWARE=1), as on a machine without a GPU; the game and the floor
choose their renderer the same way.
"""
import glob, json, os, re, socket, statistics, subprocess, sys, tempfile, threading, time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from benchkit import cpu_seconds, ensure_display  # noqa: E402

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
BUILD = os.path.join(ROOT, os.environ.get("BUILD", "build"))
GAME = os.path.join(BUILD, "puzzle-parade")
FLOOR = os.path.join(BUILD, "pp_floor")
DISPLAY = os.environ.get("DISPLAYNUM", ":13")
ROUNDS = int(sys.argv[1]) if len(sys.argv) > 1 else 3
SETTLE, SAMPLE = 4.0, 10.0

env = dict(os.environ, DISPLAY=DISPLAY, LIBGL_ALWAYS_SOFTWARE="1")
if os.environ.get("PP_RENDER_DRIVER"):
    env["SDL_RENDER_DRIVER"] = os.environ["PP_RENDER_DRIVER"]
font = subprocess.run(["fc-match", "-f", "%{file}", "sans-serif"], capture_output=True, text=True).stdout.strip()
picture = os.path.join(tempfile.gettempdir(), "pp-floor-picture.png")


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


def rss_mib(pid):
    with open(f"/proc/{pid}/status") as f:
        for line in f:
            if line.startswith("VmRSS:"):
                return int(line.split()[1]) / 1024
    return 0.0


def measure(args):
    """(first frame ms, RSS MiB, CPU % of a core) of one start."""
    proc = subprocess.Popen(args, env=env, cwd=ROOT, stdout=subprocess.DEVNULL, stderr=subprocess.PIPE, text=True)
    start = time.monotonic()
    first = None
    for line in proc.stderr:
        if m := re.search(r"Start-up: first frame after (\d+) ms", line):
            first = float(m.group(1))
            break
    threading.Thread(target=proc.stderr.read, daemon=True).start()
    time.sleep(max(0.0, SETTLE - (time.monotonic() - start)))
    rss = rss_mib(proc.pid)
    c0, t0 = cpu_seconds(proc.pid), time.monotonic()
    time.sleep(SAMPLE)
    cpu = 100 * (cpu_seconds(proc.pid) - c0) / (time.monotonic() - t0)
    proc.terminate()
    proc.wait(timeout=20)
    return first, rss, cpu


def drag(windowed):
    """CPU ms per frame (all threads) while pieces of a 24-piece board are dragged to their places."""
    data = tempfile.mkdtemp(prefix="pp-drag-")
    args = [GAME, "--windowed" if windowed else "--headless", "--size", "1280x720", "--automation", "0",
            "--first-scene", "GameScene", "--seed", "1", "--data-dir", data]
    proc = subprocess.Popen(args, env=env, cwd=ROOT, stdout=subprocess.DEVNULL, stderr=subprocess.PIPE, text=True)
    for line in proc.stderr:
        if m := re.search(r"Automation listening on 127\.0\.0\.1:(\d+) token ([0-9a-f]+)", line):
            break
    else:
        raise SystemExit("the game exited before it listened")
    threading.Thread(target=proc.stderr.read, daemon=True).start()
    conn = socket.create_connection(("127.0.0.1", int(m.group(1))), timeout=120).makefile("rw")

    def request(**req):
        conn.write(json.dumps(req) + "\n")
        conn.flush()
        r = json.loads(conn.readline())
        if not r.get("ok"):
            raise SystemExit(f"request {req} failed: {r}")
        return r

    request(cmd="hello", token=m.group(2))

    def cpu_ns():
        total = 0
        for f in glob.glob(f"/proc/{proc.pid}/task/*/schedstat"):
            try:
                total += int(open(f).read().split()[0])
            except (OSError, ValueError, IndexError):
                pass
        return total

    layout = json.load(open(os.path.join(BUILD, "assets/Data/jigsaw/24.json")))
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
    subprocess.run(["rm", "-rf", data])
    return statistics.median(per_frame) if per_frame else float("nan")


def main():
    write_floor_picture(picture)
    xvfb = ensure_display(DISPLAY)
    # The main menu directly: a fresh data folder would otherwise wait in the intro for the consent.
    runs = {"floor": [FLOOR, picture, font], "menu": [GAME, "--windowed", "--size", "1280x720", "--first-scene", "MainScene"],
            "jigsaw": [GAME, "--windowed", "--size", "1280x720", "--first-scene", "GameScene"]}
    results = {k: [] for k in runs}
    try:
        for r in range(ROUNDS):
            order = list(runs)[r % 3:] + list(runs)[:r % 3]  # rotate the order each round
            for name in order:
                args = runs[name]
                if name != "floor":
                    data = tempfile.mkdtemp(prefix="pp-side-")
                    args = args + ["--data-dir", data]
                results[name].append(measure(args))
                if name != "floor":
                    subprocess.run(["rm", "-rf", data])
                first, rss, cpu = results[name][-1]
                print(f"round {r} {name}: first frame {first:.0f} ms, RSS {rss:.0f} MiB, CPU {cpu:.1f} %", flush=True)
        drag_window = drag(True)
        drag_headless = drag(False)
    finally:
        if xvfb:
            xvfb.terminate()
    med = {k: [statistics.median(v[i] for v in results[k]) for i in range(3)] for k in results}
    fl = med["floor"]
    print()
    print(f"Medians of {ROUNDS} rounds, ratios to the floor measured in the same run:")
    print()
    print("| | floor | main menu | jigsaw | menu ÷ floor | jigsaw ÷ floor |")
    print("|---|---|---|---|---|---|")
    for i, (what, unit) in enumerate((("start to first frame", "ms"), ("resident memory", "MiB"),
                                      ("CPU over 10 s once loaded", "% of a core"))):
        row = [f"{med[k][i]:.1f} {unit}" for k in ("floor", "menu", "jigsaw")]
        ratios = [f"{med[k][i] / fl[i]:.2f}×" if fl[i] else "–" for k in ("menu", "jigsaw")]
        print(f"| {what} | " + " | ".join(row + ratios) + " |")
    print(f"| game's own memory (RSS − floor's) | | {med['menu'][1] - fl[1]:.0f} MiB | {med['jigsaw'][1] - fl[1]:.0f} MiB | | |")
    print()
    print(f"24-piece drag, CPU per frame: window {drag_window:.3f} ms, headless (the game's own work) {drag_headless:.3f} ms")


if __name__ == "__main__":
    main()
