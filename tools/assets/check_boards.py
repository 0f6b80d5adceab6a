#!/usr/bin/env python3
"""Checks what a child must see on every built board, from the pictures and templates in a built
resource tree (tools/build-assets.sh runs it last):

  contrast  every answer place against what lies under it, and every gap against what lies around
            it, reaches CONTRAST_FLOOR (3:1, the floor for large shapes). A sticker's place (or an
            object's silhouette) is its picture tinted as the template tints it, laid over the
            backdrop (the scene's, for the object puzzle); the measure is the
            median over the place's pixels of the contrast between each pixel as shown and the
            backdrop pixel it covers. A road's gap is the backdrop under its tile's outline; the
            measure is between the median luminance inside the outline and in a band around it
            (other gaps left out).
            A hide-and-seek hiding place (the cover shown where the child drags the character)
            is measured as a sticker's place, over the board's backdrop.
  outlines  every jigsaw outline overlay, at every piece count, over every board as the scene
            shows it (the board drawn faint over the frame, with and without the hint's ghost
            picture over it), reaches CONTRAST_FLOOR in every stretch of STRETCH units: there the
            median of the stroke's core pixels as shown is measured against the median of the
            board pixels beside the stroke (a thin line's soft edge counts for neither).
  islands   no piece or place picture has a drawn island: a speck of ink apart from the drawing
            (more than ISLAND_GAP units from every other ink) and much smaller than it.

  tools/assets/check_boards.py OUTDIR [--scenes DIR] [-j N]

The jigsaw's layers (frame, board, hint, outline overlays and their colours) are read from
DIR/Scenes/GameScene.json (DIR: the repository's assets/ unless given).

Pictures are read at a quarter of their size (half a pixel per layout unit) through ffmpeg, so the
whole check takes a few seconds. A failure names the board's template and the place, and exits 1.
"""

import argparse
import concurrent.futures
import fnmatch
import glob
import json
import os
import struct
import subprocess
import sys
import tempfile

HERE = os.path.dirname(os.path.abspath(__file__))
CONTRAST_FLOOR = 3.0
SCALE = 0.25        # of the pictures' pixels (they are drawn at 2 pixels per unit)
PX_PER_UNIT = 2 * SCALE
BAND = 6            # pixels of the band around a gap (12 units)
ISLAND_GAP = 8      # units of clear space that make ink an island
ISLAND_SHARE = 0.02  # an island is at most this part of the picture's ink
PLACE_INK = 0.5     # a place's pixels: this share of its most opaque pixel's alpha, or more
STRETCH = 48        # units: the outline is measured stretch by stretch, in squares this wide
RIM = 2             # pixels (4 units): a drawn place's rim, and the ground around it
BESIDE = 8          # units from a core pixel across the line to the board beside it
CORE_INK = 0.8      # an outline's core: this share of its most opaque pixel's alpha, or more
CLEAR = 0.05        # a board pixel beside the outline: no more alpha than this under the stroke
STRETCH_MIN = 6     # pixels of core and of board beside that make a stretch worth measuring
JIGSAW_COUNTS = (4, 6, 9, 16, 24)
JIGSAW_BOARDS = "Images/board/*/puzzle_bg.png"


# ---------------------------------------------------------------- pictures


def png_size(path):
    with open(path, "rb") as f:
        head = f.read(24)
    if head[:8] != b"\x89PNG\r\n\x1a\n":
        raise ValueError("%s: not a PNG" % path)
    return struct.unpack(">II", head[16:24])


class Picture:
    """RGBA pixels at SCALE, channels 0..1."""

    def __init__(self, w, h, data):
        self.w, self.h, self.data = w, h, data

    def rgba(self, x, y):
        i = (y * self.w + x) * 4
        d = self.data
        return d[i] / 255.0, d[i + 1] / 255.0, d[i + 2] / 255.0, d[i + 3] / 255.0

    def alpha(self, x, y):
        return self.data[(y * self.w + x) * 4 + 3] / 255.0


def read_pictures(paths, scale=SCALE):
    """{path: Picture} for the PNGs, all scaled by one ffmpeg run (its start-up is the slow part)."""
    paths = sorted(set(paths))
    if not paths:
        return {}
    sizes = []
    for p in paths:
        w, h = png_size(p)
        sizes.append((max(1, round(w * scale)), max(1, round(h * scale))))
    with tempfile.TemporaryDirectory() as tmp:
        cmd = ["ffmpeg", "-v", "error", "-y"]
        for p in paths:
            cmd += ["-i", p]
        outs = []
        for k, (w, h) in enumerate(sizes):
            out = os.path.join(tmp, "%d.rgba" % k)
            outs.append(out)
            cmd += ["-map", "%d:v" % k, "-vf", "scale=%d:%d:flags=area" % (w, h), "-f", "rawvideo", "-pix_fmt", "rgba",
                    "-frames:v", "1", out]
        r = subprocess.run(cmd, capture_output=True)
        if r.returncode != 0:
            raise ValueError("ffmpeg could not read the pictures: %s" % r.stderr.decode(errors="replace").strip())
        pictures = {}
        for p, (w, h), out in zip(paths, sizes, outs):
            with open(out, "rb") as f:
                data = f.read()
            if len(data) != w * h * 4:
                raise ValueError("%s: ffmpeg gave %d bytes, not %d" % (p, len(data), w * h * 4))
            pictures[p] = Picture(w, h, data)
        return pictures


def linear(c):
    return c / 12.92 if c <= 0.04045 else ((c + 0.055) / 1.055) ** 2.4


def luminance(r, g, b):
    return 0.2126 * linear(r) + 0.7152 * linear(g) + 0.0722 * linear(b)


def ratio(la, lb):
    hi, lo = max(la, lb), min(la, lb)
    return (hi + 0.05) / (lo + 0.05)


def median(values):
    s = sorted(values)
    return s[len(s) // 2] if s else None


# ---------------------------------------------------------------- templates


def objects(obj, path=""):
    """(path, object) for the object and everything below it."""
    here = path + "/" + obj.get("name", "") if path else obj.get("name", "")
    yield here, obj
    for c in obj.get("children", []):
        yield from objects(c, here)


def component(obj, kind):
    return next((c for c in obj.get("components", []) if c.get("type") == kind), None)


def picture_path(outdir, sprite):
    return os.path.join(outdir, sprite + ".png")


def box_on(ground_obj, obj, pic, offset=(0, 0)):
    """Top-left pixel of obj's picture on the ground picture: both centred on the canvas centre
    (offset: where obj's parents put it, for a place inside a moved parent)."""
    gw, gh = ground_obj["rect"]["size"]
    ax, ay = obj["rect"]["anchoredPosition"]
    ax, ay = ax + offset[0], ay + offset[1]
    w, h = pic.w / PX_PER_UNIT, pic.h / PX_PER_UNIT
    return round((gw / 2 + ax - w / 2) * PX_PER_UNIT), round((gh / 2 - ay - h / 2) * PX_PER_UNIT)


# ---------------------------------------------------------------- the checks


def opaque(pic, share):
    """The alpha from which a pixel of pic counts as drawn: share of its most opaque pixel's."""
    return max(pic.data[3::4]) / 255.0 * share


def over(under, rgb, a):
    """rgb laid over under at alpha a."""
    return tuple(u * (1 - a) + c * a for u, c in zip(under, rgb))


def tinted(pic, x, y, tint):
    r, g, b, a = pic.rgba(x, y)
    tr, tg, tb, ta = (list(tint) + [1, 1, 1, 1])[:4]
    return (r * tr, g * tg, b * tb), a * ta


def place_contrast(ground, place, at, tint):
    """Median contrast of the tinted place over the ground against the ground it covers."""
    x0, y0 = at
    # The place's own pixels: at least half as opaque as its most opaque one (a silhouette drawn
    # faint into its picture counts, its soft edge does not).
    ink = opaque(place, PLACE_INK)
    values = []
    for y in range(place.h):
        gy = y0 + y
        if not 0 <= gy < ground.h:
            continue
        for x in range(place.w):
            gx = x0 + x
            if not 0 <= gx < ground.w:
                continue
            a = place.alpha(x, y)
            if a < ink or a <= 0:
                continue
            under = ground.rgba(gx, gy)[:3]
            values.append(ratio(luminance(*over(under, *tinted(place, x, y, tint))), luminance(*under)))
    return median(values)


def gap_contrast(ground, gap, at, others):
    """Contrast between the ground inside the gap's outline and in a band around it."""
    x0, y0 = at
    inside, band = [], []
    for y in range(-BAND, gap.h + BAND):
        gy = y0 + y
        if not 0 <= gy < ground.h:
            continue
        for x in range(-BAND, gap.w + BAND):
            gx = x0 + x
            if not 0 <= gx < ground.w:
                continue
            own = 0 <= x < gap.w and 0 <= y < gap.h and gap.alpha(x, y) >= 0.5
            if own:
                inside.append(luminance(*ground.rgba(gx, gy)[:3]))
                continue
            near = any(gap.alpha(x + dx, y + dy) >= 0.5
                       for dx in (-BAND, 0, BAND) for dy in (-BAND, 0, BAND)
                       if 0 <= x + dx < gap.w and 0 <= y + dy < gap.h)
            if near and not any(o(gx, gy) for o in others):
                band.append(luminance(*ground.rgba(gx, gy)[:3]))
    if not inside or not band:
        return None
    return ratio(median(inside), median(band))


def rim_contrast(ground, place, at, tint):
    """Contrast between a drawn place's rim (its ink within RIM pixels of clear space, as shown)
    and the ground just outside it: a cover drawn with its own outline is seen by that edge."""
    x0, y0 = at
    ink = opaque(place, PLACE_INK)
    rim, beside = [], []
    for y in range(place.h):
        for x in range(place.w):
            gx, gy = x0 + x, y0 + y
            if not (0 <= gx < ground.w and 0 <= gy < ground.h):
                continue
            a = place.alpha(x, y)
            if CLEAR < a < ink:
                continue
            near = [place.alpha(x + dx, y + dy) for dx in range(-RIM, RIM + 1) for dy in range(-RIM, RIM + 1)
                    if 0 <= x + dx < place.w and 0 <= y + dy < place.h]
            under = ground.rgba(gx, gy)[:3]
            if a >= ink and (len(near) < (2 * RIM + 1) ** 2 or min(near) <= CLEAR):
                rgb, ta = tinted(place, x, y, tint)
                rim.append(luminance(*over(under, rgb, ta)))
            elif a <= CLEAR and max(near) >= ink:
                beside.append(luminance(*under))
    if not rim or not beside:
        return None
    return ratio(median(rim), median(beside))


def islands(pic):
    """Sizes (ink pixels) of the specks apart from the drawing, per ISLAND_GAP and ISLAND_SHARE."""
    reach = max(1, round(ISLAND_GAP * PX_PER_UNIT / 2))
    w, h = pic.w, pic.h
    ink = [pic.alpha(i % w, i // w) >= 0.5 for i in range(w * h)]
    # Ink grown by half the gap (rows, then columns): specks closer than the gap merge into one.
    rows = [any(ink[y * w + max(0, x - reach):y * w + min(w, x + reach + 1)]) for y in range(h) for x in range(w)]
    grown = [any(rows[yy * w + x] for yy in range(max(0, y - reach), min(h, y + reach + 1)))
             for y in range(h) for x in range(w)]
    label = [-1] * (w * h)
    sizes = []
    for start in range(w * h):
        if not grown[start] or label[start] >= 0:
            continue
        n, stack, count = len(sizes), [start], 0
        label[start] = n
        while stack:
            i = stack.pop()
            count += ink[i]
            x, y = i % w, i // w
            for j, ok in ((i - 1, x > 0), (i + 1, x < w - 1), (i - w, y > 0), (i + w, y < h - 1)):
                if ok and grown[j] and label[j] < 0:
                    label[j] = n
                    stack.append(j)
        sizes.append(count)
    if len(sizes) < 2:
        return []
    total, biggest = sum(sizes), max(sizes)
    return [s for i, s in enumerate(sizes) if i != sizes.index(biggest) and s <= total * ISLAND_SHARE]


def stroke_samples(outline):
    """{stretch: ([core pixel], [pixel beside])} of an outline read at one pixel a unit: every
    other core pixel, and for each the clear pixels BESIDE units from it across the line."""
    cell, step = STRETCH, 2
    core = opaque(outline, CORE_INK)
    stretches = {}
    for y in range(0, outline.h, step):
        for x in range(0, outline.w, step):
            if outline.alpha(x, y) < core:
                continue
            core_px, beside = stretches.setdefault((x // cell, y // cell), ([], []))
            core_px.append((x, y))
            for bx, by in ((x - BESIDE, y), (x + BESIDE, y), (x, y - BESIDE), (x, y + BESIDE)):
                if 0 <= bx < outline.w and 0 <= by < outline.h and outline.alpha(bx, by) <= CLEAR:
                    beside.append((bx, by))
    return stretches


def outline_contrast(ground, outline, tint, stretches):
    """The worst stretch of the outline: median luminance of its core as shown over ground(x, y)
    against the median of the ground beside it."""
    worst = None
    for core_px, beside in stretches.values():
        if len(core_px) < STRETCH_MIN or len(beside) < STRETCH_MIN:
            continue
        shown = [luminance(*over(ground(x, y), *tinted(outline, x, y, tint))) for x, y in core_px]
        c = ratio(median(shown), median([luminance(*ground(x, y)) for x, y in beside]))
        worst = c if worst is None else min(worst, c)
    return worst


def scene_objects(path):
    with open(path, encoding="utf-8") as f:
        roots = json.load(f)["objects"]
    return {p: o for r in roots for p, o in objects(r)}


def check_jigsaw_board(outdir, scenes, board_path):
    """Every outline overlay over one jigsaw board, with the hint off and on."""
    rel = os.path.relpath(board_path, outdir)[:-len(".png")]
    found = scene_objects(os.path.join(scenes, "Scenes", "GameScene.json"))
    area = "Canvas/BoardArea/"
    image = {name: component(found[area + name], "Image") for name in ("Frame", "Board", "HintImage")}
    overlays = [(n, component(found["%sSeperate/Outline_%d" % (area, n)], "Image")) for n in JIGSAW_COUNTS]
    # Read as a window at the layout size shows them: the half-size pictures, a pixel a unit.
    def half(sprite):
        return picture_path(outdir, sprite)[:-len(".png")] + ".half.png"
    frame_path = picture_path(outdir, image["Frame"]["sprite"])
    board = read_pictures([half(os.path.relpath(board_path, outdir)[:-len(".png")])], 1)
    board = next(iter(board.values()))
    frame = read_pictures([frame_path])[frame_path]
    read = read_pictures([half(o["sprite"]) for _, o in overlays], 1)
    # The frame is a plain panel under the whole board: its middle colour is what the faint board lies on.
    paper = tinted(frame, frame.w // 2, frame.h // 2, image["Frame"].get("color", [1, 1, 1, 1]))[0]
    layers = [("hint off", [image["Board"]]), ("hint on", [image["Board"], image["HintImage"]])]
    errors = []
    grounds = {state: {} for state, _ in layers}  # (x, y): the board as shown there, shared by the outlines

    def ground_of(state, shown):
        seen = grounds[state]

        def ground(x, y):
            g = seen.get((x, y))
            if g is None:
                g = paper
                for layer in shown:
                    g = over(g, *tinted(board, x, y, layer.get("color", [1, 1, 1, 1])))
                seen[(x, y)] = g
            return g
        return ground

    for n, overlay in overlays:
        outline = read[half(overlay["sprite"])]
        if (outline.w, outline.h) != (board.w, board.h):
            return ["%s: the %d-piece outline is %dx%d, the board %dx%d" % (rel, n, outline.w, outline.h, board.w, board.h)]
        stretches = stroke_samples(outline)
        for state, shown in layers:
            ground = ground_of(state, shown)
            c = outline_contrast(ground, outline, overlay.get("color", [1, 1, 1, 1]), stretches)
            if c is None or c < CONTRAST_FLOOR:
                errors.append("%s: the %d-piece outline (%s) stands out %s against the board beside it (at least %g:1)"
                              % (rel, n, state, "nowhere" if c is None else "%.2f:1" % c, CONTRAST_FLOOR))
    return errors


# What each kind of board shows as its places, and what lies under them (data, one row a kind).
KINDS = [
    {"name": "sticker places", "templates": "Prefabs/StickerPuzzle/*.json", "ground": "scene",
     "places": "StickerTargetPuzzle", "pieces": "StickerPuzzle"},
    {"name": "road gaps", "templates": "Prefabs/findroad/*.json", "ground": "backdrop/scenery",
     "gaps": "picture", "pieces": "picture"},
    {"name": "hiding places", "templates": "Prefabs/hidenseek/Canvas_hide_seek_*.json", "ground": "backdrop",
     "places": "board/place_??", "moved": True, "measure": "rim"},
    {"name": "object silhouettes and parts", "templates": "Prefabs/objectpuzzle/*/Canvas_Object.json",
     "ground_sprite": "Images/objectpuzzle/bg", "ground_size": [1560, 960], "places": "back/board",
     "pieces": "ObjectPuzzle"},
]


def check_template(outdir, kind, path):
    rel = os.path.relpath(path, outdir)[:-len(".json")]
    with open(path, encoding="utf-8") as f:
        root = json.load(f)["object"]
    found = dict(objects(root))
    prefix = root.get("name", "") + "/"
    errors = []
    places, pieces = kind.get("places", ""), kind.get("pieces", "")

    def is_place(p, o):
        return places and (component(o, places) or fnmatch.fnmatchcase(p, "*/" + places))

    def wanted(p, o):
        return (p == prefix + kind.get("ground", "") or is_place(p, o) or
                component(o, pieces) or ("gaps" in kind and p.endswith("/" + kind["gaps"])))
    sprites = [picture_path(outdir, component(o, "Image")["sprite"]) for p, o in found.items()
               if wanted(p, o) and component(o, "Image") and component(o, "Image").get("sprite")]
    read = read_pictures([p for p in sprites if os.path.exists(p)])

    def pictured(obj):
        img = component(obj, "Image")
        return read.get(picture_path(outdir, img["sprite"])) if img and img.get("sprite") else None

    if "ground_sprite" in kind:  # the backdrop is the scene's, centred on the same canvas
        ground_obj = {"rect": {"size": kind["ground_size"]}}
        path = picture_path(outdir, kind["ground_sprite"])
        ground = read_pictures([path])[path] if os.path.exists(path) else None
        if not ground:
            return ["%s: no backdrop %s" % (rel, kind["ground_sprite"])]
    elif "ground" in kind:
        ground_obj = found.get(prefix + kind["ground"])
        ground = pictured(ground_obj) if ground_obj else None
        if not ground:
            return ["%s: no backdrop %s" % (rel, kind["ground"])]

    if "places" in kind:
        for p, obj in found.items():
            if not is_place(p, obj):
                continue
            pic = pictured(obj)
            if not pic:
                continue
            tint = component(obj, "Image").get("color", [1, 1, 1, 1])
            offset = [0, 0]
            parts = p.split("/")
            for k in range(2, len(parts)) if kind.get("moved") else ():
                parent = found["/".join(parts[:k])].get("rect", {}).get("anchoredPosition", [0, 0])
                offset = [offset[0] + parent[0], offset[1] + parent[1]]
            measure = rim_contrast if kind.get("measure") == "rim" else place_contrast
            c = measure(ground, pic, box_on(ground_obj, obj, pic, offset), tint)
            if c is not None and c < CONTRAST_FLOOR:
                errors.append("%s: %s stands out %.2f:1 against what lies under it (at least %g:1)"
                              % (rel, p.split("/")[-1], c, CONTRAST_FLOOR))
    if "gaps" in kind:
        gaps = []
        for p, obj in found.items():
            if p.endswith("/" + kind["gaps"]) and component(obj, "Image"):
                parent = found[p.rsplit("/", 1)[0]]
                pic = pictured(obj)
                gaps.append((p.rsplit("/", 2)[-2], pic, box_on(ground_obj, parent, pic)))

        def owner(pic, at):
            return lambda gx, gy: (0 <= gx - at[0] < pic.w and 0 <= gy - at[1] < pic.h
                                   and pic.alpha(gx - at[0], gy - at[1]) >= 0.5)
        for name, pic, at in gaps:
            others = [owner(p2, a2) for n2, p2, a2 in gaps if n2 != name]
            c = gap_contrast(ground, pic, at, others)
            if c is not None and c < CONTRAST_FLOOR:
                errors.append("%s: the gap of %s stands out %.2f:1 against what lies around it (at least %g:1)"
                              % (rel, name, c, CONTRAST_FLOOR))
    for p, obj in found.items():
        if pieces and (component(obj, pieces) or (pieces == "picture" and p.endswith("/picture"))):
            pic = pictured(obj)
            if pic and islands(pic):
                errors.append("%s: %s has %d drawn island(s) apart from its drawing"
                              % (rel, p.split("/")[-1] if not p.endswith("/picture") else p.split("/")[-2],
                                 len(islands(pic))))
    return errors


def main():
    ap = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    ap.add_argument("outdir")
    ap.add_argument("--scenes", default=os.path.join(os.path.dirname(os.path.dirname(HERE)), "assets"),
                    help="the folder with Scenes/GameScene.json (default: the repository's assets/)")
    ap.add_argument("-j", type=int, default=os.cpu_count() or 2)
    args = ap.parse_args()
    jobs = [(check_template, args.outdir, kind, path)
            for kind in KINDS for path in sorted(glob.glob(os.path.join(args.outdir, kind["templates"])))]
    jobs += [(check_jigsaw_board, args.outdir, args.scenes, path)
             for path in sorted(glob.glob(os.path.join(args.outdir, JIGSAW_BOARDS)))]
    if not jobs:
        sys.exit("check_boards: no boards in %s (build them first)" % args.outdir)
    errors = []
    with concurrent.futures.ProcessPoolExecutor(max_workers=max(1, args.j)) as pool:
        for future in [pool.submit(*job) for job in jobs]:
            errors.extend(future.result())
    if errors:
        print("\n".join(errors), file=sys.stderr)
        sys.exit("check_boards: %d problem(s) on the boards" % len(errors))
    print("check_boards: %d boards, every place, gap and outline at %g:1 or more, no drawn islands"
          % (len(jobs), CONTRAST_FLOOR))


if __name__ == "__main__":
    main()
