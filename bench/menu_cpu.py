#!/usr/bin/env python3
"""CPU of the animated main menu, two builds side by side in one run on one virtual display.

  bench/menu_cpu.py [ROUNDS] [BUILD ...]   (env: DISPLAYNUM=:13, SIZE=1280x720, PP_RENDER_DRIVER)

Each round starts the main menu of every build given (default: build) in turn, in a window of
SIZE, order rotated each round, waits 4 s, then takes the CPU of all threads (% of one core) over
the next 10 s. Builds are folders relative to the repository or absolute. Medians per build, and
each build's median as a ratio to the first build's. Software GL is asked for, as on a machine
without a GPU, so the game picks SDL's software renderer. Comparing builds alternately in one run
is what makes the figures comparable on a shared, loaded machine.
"""
import os, statistics, subprocess, sys, tempfile, time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from benchkit import cpu_seconds, ensure_display  # noqa: E402

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
DISPLAY = os.environ.get("DISPLAYNUM", ":13")
SIZE = os.environ.get("SIZE", "1280x720")
ROUNDS = int(sys.argv[1]) if len(sys.argv) > 1 else 3
BUILDS = sys.argv[2:] or ["build"]
SETTLE, SAMPLE = 4.0, 10.0

env = dict(os.environ, DISPLAY=DISPLAY, LIBGL_ALWAYS_SOFTWARE="1")
if os.environ.get("PP_RENDER_DRIVER"):
    env["SDL_RENDER_DRIVER"] = os.environ["PP_RENDER_DRIVER"]


def measure(build):
    game = os.path.join(build if os.path.isabs(build) else os.path.join(ROOT, build), "puzzle-parade")
    with tempfile.TemporaryDirectory(prefix="pp-menu-cpu-") as data:
        proc = subprocess.Popen([game, "--windowed", "--size", SIZE, "--first-scene", "MainScene", "--data-dir", data],
                                env=env, cwd=ROOT, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        time.sleep(SETTLE)
        c0, t0 = cpu_seconds(proc.pid), time.monotonic()
        time.sleep(SAMPLE)
        cpu = 100 * (cpu_seconds(proc.pid) - c0) / (time.monotonic() - t0)
        proc.terminate()
        proc.wait(timeout=20)
    return cpu


def main():
    xvfb = ensure_display(DISPLAY)
    try:
        results = {b: [] for b in BUILDS}
        for r in range(ROUNDS):
            order = BUILDS[r % len(BUILDS):] + BUILDS[:r % len(BUILDS)]
            for b in order:
                results[b].append(measure(b))
                print(f"round {r + 1}: {b}: {results[b][-1]:.1f} %", flush=True)
        base = statistics.median(results[BUILDS[0]])
        print(f"\nmain menu at {SIZE}, CPU over {SAMPLE:.0f} s, medians of {ROUNDS}:")
        for b in BUILDS:
            m = statistics.median(results[b])
            print(f"  {b}: {m:.1f} % of a core ({m / base:.2f}x the first)" if base else f"  {b}: {m:.1f} %")
    finally:
        if xvfb:
            xvfb.terminate()
            xvfb.wait()


if __name__ == "__main__":
    main()
