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
  islands   no piece or place picture has a drawn island: a speck of ink apart from the drawing
            (more than ISLAND_GAP units from every other ink) and much smaller than it.

  tools/assets/check_boards.py OUTDIR [-j N]

Pictures are read at a quarter of their size (half a pixel per layout unit) through ffmpeg, so the
whole check takes a few seconds. A failure names the board's template and the place, and exits 1.
"""

import argparse
import concurrent.futures
import glob
import json
import os
import struct
import subprocess
import sys
import tempfile

CONTRAST_FLOOR = 3.0
SCALE = 0.25        # of the pictures' pixels (they are drawn at 2 pixels per unit)
PX_PER_UNIT = 2 * SCALE
BAND = 6            # pixels of the band around a gap (12 units)
ISLAND_GAP = 8      # units of clear space that make ink an island
ISLAND_SHARE = 0.02  # an island is at most this part of the picture's ink
PLACE_INK = 0.5     # a place's pixels: this share of its most opaque pixel's alpha, or more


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


def read_pictures(paths):
    """{path: Picture} for the PNGs, all scaled by one ffmpeg run (its start-up is the slow part)."""
    paths = sorted(set(paths))
    if not paths:
        return {}
    sizes = []
    for p in paths:
        w, h = png_size(p)
        sizes.append((max(1, round(w * SCALE)), max(1, round(h * SCALE))))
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


def box_on(ground_obj, obj, pic):
    """Top-left pixel of obj's picture on the ground picture: both centred on the canvas centre."""
    gw, gh = ground_obj["rect"]["size"]
    ax, ay = obj["rect"]["anchoredPosition"]
    w, h = pic.w / PX_PER_UNIT, pic.h / PX_PER_UNIT
    return round((gw / 2 + ax - w / 2) * PX_PER_UNIT), round((gh / 2 - ay - h / 2) * PX_PER_UNIT)


# ---------------------------------------------------------------- the checks


def place_contrast(ground, place, at, tint):
    """Median contrast of the tinted place over the ground against the ground it covers."""
    x0, y0 = at
    tr, tg, tb, ta = (list(tint) + [1, 1, 1, 1])[:4]
    # The place's own pixels: at least half as opaque as its most opaque one (a silhouette drawn
    # faint into its picture counts, its soft edge does not).
    ink = max(place.data[3::4]) / 255.0 * PLACE_INK
    values = []
    for y in range(place.h):
        gy = y0 + y
        if not 0 <= gy < ground.h:
            continue
        for x in range(place.w):
            gx = x0 + x
            if not 0 <= gx < ground.w:
                continue
            r, g, b, a = place.rgba(x, y)
            if a < ink or a <= 0:
                continue
            a *= ta
            gr, gg, gb, _ = ground.rgba(gx, gy)
            shown = (gr * (1 - a) + r * tr * a, gg * (1 - a) + g * tg * a, gb * (1 - a) + b * tb * a)
            values.append(ratio(luminance(*shown), luminance(gr, gg, gb)))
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


# What each kind of board shows as its places, and what lies under them (data, one row a kind).
KINDS = [
    {"name": "sticker places", "templates": "Prefabs/StickerPuzzle/*.json", "ground": "scene",
     "places": "StickerTargetPuzzle", "pieces": "StickerPuzzle"},
    {"name": "road gaps", "templates": "Prefabs/findroad/*.json", "ground": "backdrop/scenery",
     "gaps": "picture", "pieces": "picture"},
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
    def wanted(p, o):
        places = kind.get("places", "")
        return (p == prefix + kind.get("ground", "") or component(o, places) or (places and p.endswith("/" + places)) or
                component(o, kind["pieces"]) or ("gaps" in kind and p.endswith("/" + kind["gaps"])))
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
            if not (component(obj, kind["places"]) or p.endswith("/" + kind["places"])):
                continue
            pic = pictured(obj)
            if not pic:
                continue
            tint = component(obj, "Image").get("color", [1, 1, 1, 1])
            c = place_contrast(ground, pic, box_on(ground_obj, obj, pic), tint)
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
        if component(obj, kind["pieces"]) or (kind["pieces"] == "picture" and p.endswith("/picture")):
            pic = pictured(obj)
            if pic and islands(pic):
                errors.append("%s: %s has %d drawn island(s) apart from its drawing"
                              % (rel, p.split("/")[-1] if not p.endswith("/picture") else p.split("/")[-2],
                                 len(islands(pic))))
    return errors


def main():
    ap = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    ap.add_argument("outdir")
    ap.add_argument("-j", type=int, default=os.cpu_count() or 2)
    args = ap.parse_args()
    jobs = [(kind, path) for kind in KINDS for path in sorted(glob.glob(os.path.join(args.outdir, kind["templates"])))]
    if not jobs:
        sys.exit("check_boards: no boards in %s (build them first)" % args.outdir)
    errors = []
    with concurrent.futures.ProcessPoolExecutor(max_workers=max(1, args.j)) as pool:
        for result in pool.map(check_template, [args.outdir] * len(jobs), *zip(*jobs)):
            errors.extend(result)
    if errors:
        print("\n".join(errors), file=sys.stderr)
        sys.exit("check_boards: %d problem(s) on the boards" % len(errors))
    print("check_boards: %d boards, every place and gap at %g:1 or more, no drawn islands" % (len(jobs), CONTRAST_FLOOR))


if __name__ == "__main__":
    main()
