#!/usr/bin/env python3
"""Kills the game again and again while it keeps undelivered event logs, and checks that the
failed-event file is valid JSON of the right shape after every kill.

Each run starts the built game headless with a data folder whose failed-event file already holds
close to the cap of events and a log server that refuses (a closed port), so every launch reads
the file, fails its sends and writes the file back, twice. The game is killed (SIGKILL) at a random
moment of its first second. Three runs go at once, each with its own data folder.

  tools/kill_while_saving.py [--build build] [--kills 1000] [--seed 1]

Exit status 0 when every kill left the old or the new file, 1 otherwise (the broken file is kept).
"""
import argparse
import json
import os
import random
import shutil
import signal
import socket
import subprocess
import sys
import tempfile
import threading
import time

FILE = os.path.join("my_app_data", "send_failed_event.json")


def closed_port():
    s = socket.socket()
    s.bind(("127.0.0.1", 0))
    port = s.getsockname()[1]
    s.close()
    return port


def seed_file(folder, count):
    records = [{"name": "seed", "time": "2026-01-01 00:00:%02d" % (i % 60), "data": {"n": i}} for i in range(count)]
    os.makedirs(os.path.join(folder, "my_app_data"), exist_ok=True)
    with open(os.path.join(folder, FILE), "w") as f:
        json.dump({"failed_event": records}, f, indent=2)
    prefs = os.path.join(folder, "prefs.json")
    if os.path.exists(prefs):
        os.remove(prefs)


def valid(folder):
    path = os.path.join(folder, FILE)
    if not os.path.exists(path):
        return True, "absent"
    try:
        with open(path) as f:
            root = json.load(f)
    except (ValueError, UnicodeDecodeError) as e:
        return False, "not JSON: %s" % e
    if not isinstance(root, dict) or not isinstance(root.get("failed_event"), list):
        return False, "not a failed-event list"
    for r in root["failed_event"]:
        if not isinstance(r, dict) or not isinstance(r.get("name"), str) or not isinstance(r.get("time"), str):
            return False, "a record without name and time"
    if len(root["failed_event"]) > 1000:
        return False, "more than 1000 records"
    return True, "%d records" % len(root["failed_event"])


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--build", default="build")
    ap.add_argument("--kills", type=int, default=1000)
    ap.add_argument("--seed", type=int, default=1)
    args = ap.parse_args()
    game = os.path.abspath(os.path.join(args.build, "puzzle-parade"))
    if not os.access(game, os.X_OK):
        print("no game at %s (make build first)" % game, file=sys.stderr)
        return 2
    origin = "http://127.0.0.1:%d" % closed_port()
    rng = random.Random(args.seed)
    lock = threading.Lock()
    state = {"done": 0, "failed": None, "hit": 0}
    root = tempfile.mkdtemp(prefix="pp-kill-")

    def worker(index):
        folder = os.path.join(root, "data%d" % index)
        while True:
            with lock:
                if state["done"] >= args.kills or state["failed"]:
                    return
                state["done"] += 1
                delay = rng.uniform(0.05, 1.2)
                reseed = rng.random() < 0.2
            if reseed or not os.path.exists(os.path.join(folder, FILE)):
                seed_file(folder, 995)
            before = os.path.getmtime(os.path.join(folder, FILE)) if os.path.exists(os.path.join(folder, FILE)) else 0
            try:
                p = subprocess.Popen([game, "--headless", "--data-dir", folder, "--services-url", origin,
                                      "--frames", "600"], stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
            except OSError as e:  # the binary is being relinked: not a kill, try again shortly
                with lock:
                    state["done"] -= 1
                time.sleep(0.5)
                continue
            time.sleep(delay)
            p.send_signal(signal.SIGKILL)
            p.wait()
            ok, why = valid(folder)
            path = os.path.join(folder, FILE)
            with lock:
                if os.path.exists(path) and os.path.getmtime(path) != before:
                    state["hit"] += 1
                if not ok:
                    state["failed"] = "kill %d after %.3f s: %s (kept in %s)" % (state["done"], delay, why, folder)

    threads = [threading.Thread(target=worker, args=(i,)) for i in range(3)]
    for t in threads:
        t.start()
    for t in threads:
        t.join()
    if state["failed"]:
        print("FAILED: " + state["failed"])
        return 1
    print("%d kills, the file valid after every one (%d of them after the game had rewritten it)" %
          (state["done"], state["hit"]))
    shutil.rmtree(root, ignore_errors=True)
    return 0


if __name__ == "__main__":
    sys.exit(main())
