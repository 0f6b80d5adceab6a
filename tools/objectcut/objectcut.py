#!/usr/bin/env python3
"""Cuts each object drawing of the object puzzle into parts and writes its pictures and templates.

Source: art/objectpuzzle/objects.json lists the ten objects in game order; each object is one
drawing art/objectpuzzle/<name>.svg whose viewBox is the object's box in layout units (pixels of
the 1280 x 720 canvas). Its top-level groups:

  <g id="drawing">     the whole object, as the finished part pictures show it
  <g id="alive">       extras drawn over it only in the ending (motion lines, a wink, sound marks)
  <g id="cut">         one polygon per part, id "part.<name>": together they tile the viewBox, so
                       every stroke of the drawing lands in exactly one part

For object n (its index in objects.json) it writes into OUTDIR:

  Images/objectpuzzle/<n>/part_<kk>.png   the drawing clipped to part kk, cropped to what it shows
  Images/objectpuzzle/<n>/silhouette.png  the whole object in one flat colour, the cut lines faint on it
  Images/objectpuzzle/<n>/alive.png       the finished object with its ending extras
  Prefabs/objectpuzzle/<n>/Canvas_Object.json and Canvas_Ending.json

Pictures are drawn at 2 pixels per unit. The parts are scattered by a fixed rule (each part goes
to the free spot nearest its own place, off the silhouette, clear of the buttons, the logo, the
screen's edges and the other parts, at the game's scatter scale and tilt), so the same drawing
always gives the same board. The checks stop the build on a part count outside 4 to 8, a part
smaller than a child's fingertip, a cut that does not tile the box, or a part that finds no spot.

Shared parts are used as in every other picture (<use href="../parts/ui.svg#star"/>, copied in by
the art kit's composer).

Incremental: an object whose composed drawing, list entry and this tool are unchanged, and whose
outputs exist, is skipped (stamps in WORKDIR/stamps.json).
"""

import argparse
import base64
import concurrent.futures
import hashlib
import json
import math
import os
import re
import subprocess
import sys
import tempfile
import xml.etree.ElementTree as ET

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
sys.path.insert(0, os.path.join(os.path.dirname(os.path.dirname(os.path.abspath(__file__))), "assets"))
import pngalpha  # noqa: E402
import svgcompose  # noqa: E402

DENSITY = 2
CANVAS = (1280, 720)
SCATTER_SCALE = 0.7           # pieces wait at this scale ...
MIN_PART = 90                 # ... so a part's shorter side at full size must be at least this (63 on screen)
MIN_PARTS, MAX_PARTS = 4, 8
EDGE = 18                     # distance kept from the screen's edges
GAP = 16                      # between scattered parts, and from the silhouette's box
BUTTONS = (0, 0, 160, 300)    # home and hint column, top left (x, y, w, h; y down)
LOGO = (430, 10, 420, 112)    # the board title, top centre
LOGO_SIZE = (400, 100)
TargetInner = 0.8             # share of a place's width and height that takes its piece
SILHOUETTE_FILL = "#24305e"
SILHOUETTE_OPACITY = 0.55    # stands out 3:1 from the scene's backdrop (tools/assets/check_boards.py)
SVG_NS = "http://www.w3.org/2000/svg"
ET.register_namespace("", SVG_NS)

HERE = os.path.dirname(os.path.abspath(__file__))


class CutError(Exception):
    pass


# ---------------------------------------------------------------- geometry

def parse_polygon(d):
    """Points of a path made only of M/L/H/V/Z commands (absolute), as the cut polygons are written."""
    tokens = re.findall(r"[MLHVZmlhvz]|-?\d+(?:\.\d+)?", d)
    pts, cmd, i = [], None, 0
    x = y = 0.0
    while i < len(tokens):
        t = tokens[i]
        if t.isalpha():
            cmd = t
            i += 1
            if cmd in "Zz":
                continue
            continue
        if cmd in ("M", "L"):
            x, y = float(tokens[i]), float(tokens[i + 1])
            i += 2
        elif cmd == "H":
            x = float(t)
            i += 1
        elif cmd == "V":
            y = float(t)
            i += 1
        else:
            raise CutError("cut polygons use absolute M, L, H, V and Z only (got %r)" % cmd)
        pts.append((x, y))
    if len(pts) >= 2 and pts[0] == pts[-1]:
        pts.pop()
    return pts


def polygon_area(pts):
    a = 0.0
    for i in range(len(pts)):
        x0, y0 = pts[i]
        x1, y1 = pts[(i + 1) % len(pts)]
        a += x0 * y1 - x1 * y0
    return abs(a) / 2


def rotated_box(cx, cy, w, h, deg):
    """Axis-aligned box (x, y, w, h) of a w x h rectangle centred at (cx, cy), turned by deg."""
    r = math.radians(deg)
    bw = abs(w * math.cos(r)) + abs(h * math.sin(r))
    bh = abs(w * math.sin(r)) + abs(h * math.cos(r))
    return (cx - bw / 2, cy - bh / 2, bw, bh)


def overlaps(a, b, gap=0):
    return not (a[0] + a[2] + gap <= b[0] or b[0] + b[2] + gap <= a[0] or
                a[1] + a[3] + gap <= b[1] or b[1] + b[3] + gap <= a[1])


def scatter(parts, board, tilts):
    """Scattered centres (canvas units, y down) for parts [(name, (x, y, w, h) on the canvas)]."""
    blocked = [(board, GAP), (BUTTONS, 0), (LOGO, 0)]
    placed = {}
    order = sorted(range(len(parts)), key=lambda i: -(parts[i][1][2] * parts[i][1][3]))
    for i in order:
        name, (px, py, pw, ph) = parts[i]
        w, h = pw * SCATTER_SCALE, ph * SCATTER_SCALE
        home = (px + pw / 2, py + ph / 2)
        best = None
        for gy in range(0, CANVAS[1] + 1, 6):
            for gx in range(0, CANVAS[0] + 1, 6):
                box = rotated_box(gx, gy, w, h, tilts[i])
                if box[0] < EDGE or box[1] < EDGE or box[0] + box[2] > CANVAS[0] - EDGE or \
                        box[1] + box[3] > CANVAS[1] - EDGE:
                    continue
                if any(overlaps(box, b, g) for b, g in blocked):
                    continue
                if any(overlaps(box, other, GAP) for other in placed.values()):
                    continue
                d = (gx - home[0]) ** 2 + (gy - home[1]) ** 2
                if best is None or d < best[0]:
                    best = (d, gx, gy, box)
        if best is None:
            raise CutError("part %s (%d x %d) finds no free spot around the silhouette" % (name, pw, ph))
        placed[i] = best[3]
        parts[i] = (name, (px, py, pw, ph), (best[1], best[2]))
    return parts


# ---------------------------------------------------------------- drawing

class Drawing:
    def __init__(self, path, text):
        """path names the drawing in messages; text is its SVG with shared parts copied in."""
        self.path = path
        root = ET.fromstring(text)
        vb = [float(v) for v in root.get("viewBox", "").split()]
        if len(vb) != 4 or vb[0] != 0 or vb[1] != 0:
            raise CutError("%s: the viewBox must be 0 0 W H" % path)
        self.w, self.h = int(vb[2]), int(vb[3])
        self.groups = {g.get("id"): g for g in root if g.tag == "{%s}g" % SVG_NS}
        for need in ("drawing", "cut"):
            if need not in self.groups:
                raise CutError("%s: no <g id=\"%s\">" % (path, need))
        self.defs = [e for e in root if e.tag == "{%s}defs" % SVG_NS]
        self.parts = []
        for e in self.groups["cut"]:
            pid = e.get("id", "")
            if not pid.startswith("part."):
                raise CutError("%s: cut shape %r is not named part.<name>" % (path, pid))
            self.parts.append((pid[5:], parse_polygon(e.get("d", ""))))

    def _xml(self, elem):
        return ET.tostring(elem, encoding="unicode")

    def document(self, body, extra_defs="", view=None):
        """A standalone SVG of body; view (x, y, w, h) shows just that box of the drawing."""
        x, y, w, h = view or (0, 0, self.w, self.h)
        defs = "".join(self._xml(d) for d in self.defs)
        return ('<svg xmlns="http://www.w3.org/2000/svg" xmlns:xlink="http://www.w3.org/1999/xlink" '
                'viewBox="%g %g %g %g" width="%g" height="%g">%s<defs>%s</defs>%s</svg>'
                % (x, y, w, h, w, h, defs, extra_defs, body))

    def drawing(self):
        return self._xml(self.groups["drawing"])

    def alive(self):
        g = self.groups.get("alive")
        return self._xml(g) if g is not None else ""

    def part_svg(self, k, view=None):
        pts = self.parts[k][1]
        poly = " ".join("%g,%g" % p for p in pts)
        clip = '<clipPath id="cutclip"><polygon points="%s"/></clipPath>' % poly
        return self.document('<g clip-path="url(#cutclip)">%s</g>' % self.drawing(), clip, view)

    def silhouette_svg(self):
        flat = ('<filter id="flat" x="0" y="0" width="1" height="1"><feFlood flood-color="%s" flood-opacity="%g"/>'
                '<feComposite in2="SourceAlpha" operator="in"/></filter>' % (SILHOUETTE_FILL, SILHOUETTE_OPACITY))
        white = ('<filter id="white" x="0" y="0" width="1" height="1"><feFlood flood-color="#fff"/>'
                 '<feComposite in2="SourceAlpha" operator="in"/></filter>')
        shape = '<g id="shape">%s</g>' % self.drawing()
        mask = '<mask id="inside" maskUnits="userSpaceOnUse" x="0" y="0" width="%d" height="%d">' \
               '<g filter="url(#white)"><use href="#shape"/></g></mask>' % (self.w, self.h)
        lines = "".join('<polygon points="%s"/>' % " ".join("%g,%g" % p for p in pts) for _, pts in self.parts)
        body = ('<g filter="url(#flat)">%s</g>'
                '<g mask="url(#inside)" fill="none" stroke="#fff" stroke-opacity=".75" stroke-width="5" '
                'stroke-linejoin="round" stroke-dasharray="14 10">%s</g>' % (shape, lines))
        return self.document(body, flat + white + mask)

    def alive_svg(self):
        return self.document(self.drawing() + self.alive())

    def check_cut(self):
        if not MIN_PARTS <= len(self.parts) <= MAX_PARTS:
            raise CutError("%s: %d parts (want %d to %d)" % (self.path, len(self.parts), MIN_PARTS, MAX_PARTS))
        total = 0.0
        for name, pts in self.parts:
            if len(pts) < 3:
                raise CutError("%s: part %s is not a polygon" % (self.path, name))
            for x, y in pts:
                if not (0 <= x <= self.w and 0 <= y <= self.h):
                    raise CutError("%s: part %s reaches outside the viewBox at (%g, %g)" % (self.path, name, x, y))
            total += polygon_area(pts)
        box = self.w * self.h
        if abs(total - box) > box * 0.002:
            raise CutError("%s: the parts cover %.0f of the box's %d square units (gaps or overlaps)"
                           % (self.path, total, box))


# ---------------------------------------------------------------- rendering

def rsvg(svg_text, out_png, w, h):
    with tempfile.NamedTemporaryFile("w", suffix=".svg", delete=False, encoding="utf-8") as f:
        f.write(svg_text)
        tmp = f.name
    try:
        subprocess.run(["rsvg-convert", "-w", str(w), "-h", str(h), "-o", out_png, tmp], check=True)
    finally:
        os.unlink(tmp)


def trim_box(png):
    """(x, y, w, h) in pixels of what is not transparent in png, or None when it is empty."""
    return pngalpha.alpha_box(png)


# ---------------------------------------------------------------- the kit's input

def embedded(png, x, y, w, h):
    """A rendered picture placed in an annotated SVG. The clear rectangle under it gives the group
    its box: the renderer's measure of a group's ink does not count pictures."""
    with open(png, "rb") as f:
        data = base64.b64encode(f.read()).decode("ascii")
    return ('<rect x="%g" y="%g" width="%g" height="%g" fill="#fff" fill-opacity="0"/>'
            '<image x="%g" y="%g" width="%g" height="%g" href="data:image/png;base64,%s"/>' % (x, y, w, h, x, y, w, h, data))


def canvas_root(name, sorting):
    return {"name": name, "components": [
        {"type": "Canvas", "renderMode": "camera", "sortingOrder": sorting},
        {"type": "CanvasScaler", "uiScaleMode": "scaleWithScreenSize", "referenceResolution": list(CANVAS),
         "screenMatchMode": "expand"}]}


def svg_doc(groups):
    return ('<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 %d %d" width="%d" height="%d">\n%s\n</svg>\n'
            % (CANVAS[0], CANVAS[1], CANVAS[0], CANVAS[1], "\n".join(groups)))


def kit_sources(n, obj, origin, size, parts, pictures, kit_art):
    """The annotated SVGs and recipes of object n's board and ending, for the kit's generator."""
    ox, oy = origin
    w, h = size
    folder = os.path.join(kit_art, "objectpuzzle", str(n))
    os.makedirs(folder, exist_ok=True)
    lx, ly = LOGO[0] + (LOGO[2] - LOGO_SIZE[0]) / 2, LOGO[1] + (LOGO[3] - LOGO_SIZE[1]) / 2
    groups = ['<g id="image.board">%s</g>' % embedded(pictures["silhouette"], ox, oy, w, h),
              '<g id="slot.logo"><rect x="%g" y="%g" width="%g" height="%g" fill="none"/></g>' % (lx, ly, *LOGO_SIZE)]
    for k, (name, (px, py, pw, ph), _) in enumerate(parts):
        iw, ih = pw * TargetInner, ph * TargetInner
        groups.append('<g id="area.target_%02d">%s<rect id="area.target_%02d.shape" x="%g" y="%g" width="%g" '
                      'height="%g" fill="none"/></g>' % (k, embedded(pictures["parts"][k], px, py, pw, ph), k,
                                                         px + (pw - iw) / 2, py + (ph - ih) / 2, iw, ih))
    for k, (name, (px, py, pw, ph), (sx, sy)) in enumerate(parts):
        tilt = obj["tilts"][k % len(obj["tilts"])]
        groups.append('<g id="piece.part_%02d" data-pp-part="%s" data-pp-tilt="%g" data-pp-target="area.target_%02d">'
                      '%s</g>' % (k, name, -tilt, k, embedded(pictures["parts"][k], sx - pw / 2, sy - ph / 2, pw, ph)))
    board_recipe = {
        "output": "Prefabs/objectpuzzle/%d/Canvas_Object" % n,
        "pictures": "Images/objectpuzzle/%d" % n,
        "root": canvas_root("Canvas_Object", 0),
        "containers": [{"name": "back"}, {"name": "targets"}, {"name": "objects"}],
        "rules": [
            {"match": "image.board", "parent": "back", "name": "board"},
            {"match": "slot.logo", "parent": "back", "name": "logo",
             "components": [{"type": "Image", "sprite": "Images/objectpuzzle/res-en/logo", "raycastTarget": False}]},
            {"match": "area", "parent": "targets", "imageFields": {"color": [1, 1, 1, 0]},
             "components": [{"type": "TargetPuzzle"}]},
            {"match": "piece", "parent": "objects", "name": "{name}_{pp.part}", "rotation": "{pp.tilt}",
             "components": [{"type": "ObjectPuzzle", "targetObj": "@{pp.target}"}]},
        ]}
    # The ending: the finished object standing on the bottom of its box, so its bounce squashes there.
    cx, cy = ox + w / 2 - CANVAS[0] / 2, CANVAS[1] / 2 - (oy + h / 2)
    ending_recipe = {
        "output": "Prefabs/objectpuzzle/%d/Canvas_Ending" % n,
        "pictures": "Images/objectpuzzle/%d/ending" % n,
        "root": canvas_root("Canvas_Ending", 1),
        "rules": [
            {"match": "image.object", "name": "Object",
             "rect": {"pivot": [0.5, 0], "anchoredPosition": [round(cx, 2), round(cy - (h + 1) / 2, 2)]},
             "components": [{"type": "Animator", "controller": "Animations/objectpuzzle/Alive"}],
             "children": [{"name": "Burst", "template": "Prefabs/objectpuzzle/EndingBurst",
                           "rect": {"anchorMin": [0.5, 0.5], "anchorMax": [0.5, 0.5], "size": [w, h]}}]},
        ]}
    ending_svg = svg_doc(['<g id="image.object">%s</g>' % embedded(pictures["alive"], ox, oy, w, h)])
    for base, svg, recipe in (("board", svg_doc(groups), board_recipe), ("ending", ending_svg, ending_recipe)):
        write_if_changed(os.path.join(folder, base + ".svg"), svg)
        recipe["svg"] = base + ".svg"
        write_if_changed(os.path.join(folder, base + ".recipe.json"), json.dumps(recipe, indent=1) + "\n")


def write_if_changed(path, text):
    try:
        with open(path, encoding="utf-8") as f:
            if f.read() == text:
                return
    except OSError:
        pass
    with open(path, "w", encoding="utf-8") as f:
        f.write(text)


# ---------------------------------------------------------------- build

def composed(art, name):
    """The drawing's SVG text with the shared parts it uses (<use href="../parts/ui.svg#star"/>) copied in."""
    try:
        return svgcompose.Composer(art, {}).compose("objectpuzzle/%s.svg" % name)
    except svgcompose.ComposeError as e:
        raise CutError(str(e))


def build_object(n, obj, art, work):
    src = os.path.join(art, "objectpuzzle", obj["name"] + ".svg")
    d = Drawing(src, composed(art, obj["name"]))
    d.check_cut()
    if [d.w, d.h] != list(obj["box"]):
        raise CutError("%s: viewBox %dx%d differs from the list's box %s" % (src, d.w, d.h, obj["box"]))
    img_dir = os.path.join(work, "pictures", str(n))
    os.makedirs(img_dir, exist_ok=True)
    W, H = d.w * DENSITY, d.h * DENSITY
    ox = (CANVAS[0] - d.w) / 2 + obj.get("offset", [0, 0])[0]
    oy = (CANVAS[1] - d.h) / 2 + 30 + obj.get("offset", [0, 0])[1]
    parts, pictures = [], {"parts": []}
    with tempfile.TemporaryDirectory() as tmp:
        for k, (name, _) in enumerate(d.parts):
            # What the part shows, found on a rendering at one pixel per unit, one unit of room kept.
            probe = os.path.join(tmp, "probe_%02d.png" % k)
            rsvg(d.part_svg(k), probe, d.w, d.h)
            box = trim_box(probe)
            if box is None:
                raise CutError("%s: part %s shows nothing" % (src, name))
            x0, y0 = max(0, box[0] - 1), max(0, box[1] - 1)
            x1, y1 = min(d.w, box[0] + box[2] + 1), min(d.h, box[1] + box[3] + 1)
            pw, ph = x1 - x0, y1 - y0
            if min(pw, ph) < MIN_PART:
                raise CutError("%s: part %s is %d x %d units; a child's finger needs at least %d"
                               % (src, name, pw, ph, MIN_PART))
            png = os.path.join(img_dir, "part_%02d.png" % k)
            rsvg(d.part_svg(k, (x0, y0, pw, ph)), png, pw * DENSITY, ph * DENSITY)
            pictures["parts"].append(png)
            parts.append((name, (ox + x0, oy + y0, pw, ph)))
    pictures["silhouette"] = os.path.join(img_dir, "silhouette.png")
    pictures["alive"] = os.path.join(img_dir, "alive.png")
    rsvg(d.silhouette_svg(), pictures["silhouette"], W, H)
    rsvg(d.alive_svg(), pictures["alive"], W, H)
    tilts = [obj["tilts"][k % len(obj["tilts"])] for k in range(len(parts))]
    parts = scatter(parts, (ox, oy, d.w, d.h), tilts)
    kit_sources(n, obj, (ox, oy), (d.w, d.h), parts, pictures, os.path.join(work, "art"))
    return len(parts)


def outputs(n, work):
    """What the cutting of object n leaves for the kit (its annotated SVGs and recipes)."""
    folder = os.path.join(work, "art", "objectpuzzle", str(n))
    return [os.path.join(folder, f) for f in ("board.svg", "board.recipe.json", "ending.svg", "ending.recipe.json")]


def main():
    ap = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    ap.add_argument("--art", required=True)
    ap.add_argument("--outdir", required=True)
    ap.add_argument("--workdir", required=True)
    ap.add_argument("-j", type=int, default=3)
    ap.add_argument("--only", help="build just this object name, ignoring stamps")
    args = ap.parse_args()
    with open(os.path.join(args.art, "objectpuzzle", "objects.json"), encoding="utf-8") as f:
        objects = json.load(f)["objects"]
    os.makedirs(args.workdir, exist_ok=True)
    stamps_path = os.path.join(args.workdir, "stamps.json")
    try:
        with open(stamps_path, encoding="utf-8") as f:
            stamps = json.load(f)
    except (OSError, ValueError):
        stamps = {}
    with open(os.path.abspath(__file__), "rb") as f:
        tool_hash = hashlib.sha256(f.read()).hexdigest()
    jobs = {}
    for n, obj in enumerate(objects):
        if args.only and obj["name"] != args.only:
            continue
        try:
            text = composed(args.art, obj["name"])
        except CutError as e:
            print("objectcut: %d %s: %s" % (n, obj["name"], e), file=sys.stderr)
            return 1
        h = hashlib.sha256((text + json.dumps(obj, sort_keys=True) + tool_hash).encode()).hexdigest()
        if not args.only and stamps.get(str(n)) == h and all(os.path.exists(p) for p in outputs(n, args.workdir)):
            continue
        jobs[n] = (obj, h)
    failed = False
    with concurrent.futures.ThreadPoolExecutor(max_workers=max(1, args.j)) as pool:
        futures = {pool.submit(build_object, n, obj, args.art, args.workdir): n for n, (obj, _) in jobs.items()}
        for fut in concurrent.futures.as_completed(futures):
            n = futures[fut]
            try:
                count = fut.result()
                stamps[str(n)] = jobs[n][1]
                print("objectcut: %d %s: %d parts" % (n, objects[n]["name"], count))
            except (CutError, subprocess.CalledProcessError, ET.ParseError) as e:
                print("objectcut: %d %s: %s" % (n, objects[n]["name"], e), file=sys.stderr)
                stamps.pop(str(n), None)
                failed = True
    with open(stamps_path, "w", encoding="utf-8") as f:
        json.dump(stamps, f, indent=1, sort_keys=True)
    if failed:
        return 1
    # The kit's generator turns the cut objects into the pictures and templates of the game.
    kit = os.path.join(os.path.dirname(HERE), "kit", "build.py")
    r = subprocess.run([sys.executable, kit, "--art", os.path.join(args.workdir, "art"), "--outdir", args.outdir,
                        "--workdir", os.path.join(args.workdir, "kit"), "-j", str(max(1, args.j))])
    return 1 if r.returncode else 0


if __name__ == "__main__":
    sys.exit(main())
