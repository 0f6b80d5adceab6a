#!/usr/bin/env python3
"""Builds tools/kit/example into a temporary folder and checks what the generator promises
(docs/puzzle-kit.md): boxes and centres, collider shapes, halo and child pictures, whole-file
uses, placeholders, incremental skip, and the refusal of bad names. Exit status 0 on success."""

import json
import os
import shutil
import struct
import subprocess
import sys
import tempfile

HERE = os.path.dirname(os.path.abspath(__file__))
EXAMPLE = os.path.join(HERE, "example")


def run(art, out, work):
    return subprocess.run([sys.executable, os.path.join(HERE, "build.py"), "--art", art, "--outdir", out,
                           "--workdir", work, "-j", "2"], capture_output=True, text=True)


def objects(node, acc=None):
    acc = {} if acc is None else acc
    acc[node.get("id", node["name"])] = node
    for c in node.get("children", []):
        objects(c, acc)
    return acc


def png_size(path):
    with open(path, "rb") as f:
        return struct.unpack(">II", f.read(24)[16:24])


def comp(obj, kind):
    return next((c for c in obj.get("components", []) if c["type"] == kind), None)


def main():
    failures = []

    def check(cond, what):
        if not cond:
            failures.append(what)

    with tempfile.TemporaryDirectory() as tmp:
        art = os.path.join(tmp, "art")
        shutil.copytree(EXAMPLE, art)
        out, work = os.path.join(tmp, "out"), os.path.join(tmp, "work")
        r = run(art, out, work)
        if r.returncode != 0:
            print(r.stdout, r.stderr)
            return 1
        with open(os.path.join(out, "Prefabs/kitdemo/Demo.json"), encoding="utf-8") as f:
            tpl = json.load(f)["object"]
        objs = objects(tpl)
        check(tpl["children"][0]["id"] == "bg.sky", "the backdrop is the root's first child")
        check(png_size(os.path.join(out, "Images/kitdemo/bg.png")) == (2560, 1440), "backdrop at 2 px per unit")
        block = objs["piece.block_01"]
        # rect 200..320 with a 6-unit stroke and a 6-unit halo: box 191..329 grown by half a unit
        check(block["rect"]["anchoredPosition"] == [-380, 0], "piece centred on its box: %s" % block["rect"])
        check(block["scale"] == [2, 2, 1] and block["rect"]["size"] == [69.5, 69.5], "scale rule: %s" % block)
        check(comp(block, "Image")["sprite"] == "Images/kitdemo/block_01_halo", "own image shows the halo")
        check(comp(block, "Image")["color"] == [1, 1, 1, 0], "haloFields merged")
        check(comp(block, "Rigidbody2D")["bodyType"] == 1, "a kinematic body")
        box_col = comp(block, "BoxCollider2D")
        check(box_col["autoSizeFromRect"] is False and box_col["size"] == [34.75, 34.75],
              "colliderScale: half the picture's box in local units: %s" % box_col)
        check(comp(block, "DemoDragBox")["label"] == "block_01-1", "placeholders {name}-{num}")
        check(block["children"][0]["name"] == "picture", "image: child puts the picture on a child")
        check(png_size(os.path.join(out, "Images/kitdemo/block_01.png")) == (278, 278), "piece picture size")
        box = objs["area.box_01"]
        check(box["rect"]["size"] == [120, 120] and box["rect"]["anchoredPosition"] == [20, 0],
              "undrawn area is its shape: %s" % box["rect"])
        check(comp(box, "BoxCollider2D")["isTrigger"] is True and comp(box, "Image") is None, "box trigger, not drawn")
        ring = objs["area.ring_01"]
        circle = comp(ring, "CircleCollider2D")
        check(circle and circle["radius"] == 50, "circle shape gives a circle area: %s" % circle)
        # the drawn line 860..940 at y 560, stroke 6: its box, not one stretched to the origin
        check(ring["rect"]["size"][1] < 10 and ring["rect"]["size"][0] < 90, "line content box: %s" % ring["rect"])
        cx = 640 + ring["rect"]["anchoredPosition"][0] + circle["offset"][0]
        cy = 360 - ring["rect"]["anchoredPosition"][1] - circle["offset"][1]
        check(abs(cx - 900) < 0.01 and abs(cy - 500) < 0.01, "circle offset lands on the shape (%s, %s)" % (cx, cy))
        sun = objs["image.sun"]
        # a pivot at the bottom: the anchored point moves down by half the box, the picture stays
        check(sun["tag"] == "Sun" and sun["rect"]["anchoredPosition"] == [460, 176.5] and
              sun["rect"]["pivot"] == [0.5, 0], "image tag, pivot keeps the place: %s" % sun["rect"])
        blob = objs["image.blob"]
        check(blob["active"] is False and blob["tag"] == "Blob", "data-pp-active and data-pp-tag")
        bx, by = blob["rect"]["anchoredPosition"]
        check(abs(bx - (450 - 640)) < 1 and abs(by - (360 - 560)) < 2, "whole-file use placed in its box: %s" % blob["rect"])
        slot = objs["slot.slot_01"]
        check(slot["rect"]["size"] == [100, 80] and slot["components"] == [], "slot: geometry, nothing drawn")

        r2 = run(art, out, work)
        check("0 boards built, 1 up to date" in r2.stdout, "second run skips: %s" % r2.stdout)

        with open(os.path.join(art, "demo.svg"), encoding="utf-8") as f:
            svg = f.read()
        with open(os.path.join(art, "demo.svg"), "w", encoding="utf-8") as f:
            f.write(svg.replace('id="piece.block_01"', 'id="piece.block_1"').replace(
                '<g id="slot.slot_01">', '<g id="piece.block_10"><rect width="5" height="5"/></g><g id="slot.slot_01">'))
        r3 = run(art, out, work)
        check(r3.returncode != 0 and "fixed width" in r3.stderr, "contained numbered names refused: %s" % r3.stderr)
        with open(os.path.join(art, "demo.svg"), "w", encoding="utf-8") as f:
            f.write(svg.replace('id="area.box_01"', 'id="area:box_01"'))
        r4 = run(art, out, work)
        check(r4.returncode != 0 and "colon" in r4.stderr, "colon refused: %s" % r4.stderr)

    for f in failures:
        print("FAIL:", f)
    print("kit selftest: %d failures" % len(failures))
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
