#!/usr/bin/env python3
"""Starts the game headless with automation, lists the scene tree and quits (docs/automation.md)."""
import json, re, socket, subprocess, sys, threading

game = sys.argv[1] if len(sys.argv) > 1 else "./build/puzzle-parade"
proc = subprocess.Popen([game, "--headless", "--automation", "0", "--first-scene", "EngineDemo", "--seed", "1"],
                        stderr=subprocess.PIPE, text=True)
watchdog = threading.Timer(30, proc.kill)  # a game that never listens or never quits is stopped
watchdog.daemon = True
watchdog.start()
for line in proc.stderr:  # "Automation listening on 127.0.0.1:<port> token <token>"
    if m := re.search(r"Automation listening on 127\.0\.0\.1:(\d+) token ([0-9a-f]+)", line):
        break
else:
    sys.exit("the game exited before it listened")
threading.Thread(target=proc.stderr.read, daemon=True).start()  # keep draining its log
conn = socket.create_connection(("127.0.0.1", int(m.group(1))), timeout=10).makefile("rw")

def request(**req):
    conn.write(json.dumps(req) + "\n"); conn.flush()
    return json.loads(conn.readline())

request(cmd="hello", token=m.group(2))  # every connection opens with the printed token
print(request(cmd="step", frames=1))
for obj in request(cmd="tree")["objects"]:
    print(f'{obj["path"]:40} active={obj["active"]} rect={obj["rect"]} {obj["components"]} {obj["text"]!r}')
print(request(cmd="quit"))
sys.exit(proc.wait(timeout=10))
