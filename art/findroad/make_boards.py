#!/usr/bin/env python3
"""Writes the three road maps of the road-finding game (ocean.svg, school.svg, space.svg) and
their kit recipes, beside this script. Edit the tables below, run it, commit the results.

Each map is a winding road cut into tiles of different lengths, curves and cut angles, so every
gap has its own outline; each tile also carries its own emblem, and its gap shows the emblem's
ghost, so a child can match a tile to its gap by shape or by picture. The first tile is the
start (Kit stands there), the last the destination (Grandpa Tod waits there); neither is ever
taken out of the road.
"""

import json
import math
import os

HERE = os.path.dirname(os.path.abspath(__file__))
NAVY = "#24305e"
ROAD_W = 118
FILLET = 95
CONTACT = 0.85  # a tile's contact box, as a share of its picture's box
AREA = 30       # the side of an answer area, centred on its gap

# Emblems: (shape, colour). Every tile of a map gets a different one.
EMBLEMS = [("star", "#ffd43b"), ("heart", "#ff6b6b"), ("flower", "#f783ac"), ("drop", "#4dabf7"),
           ("moon", "#ffa94d"), ("diamond", "#9775fa"), ("circle", "#51cf66"), ("triangle", "#45cbb2"),
           ("square", "#ff8787"), ("cross", "#fab005"), ("ring", "#74c0fc"), ("leaf", "#69db7c")]

# Each gap ("hole") stands out 3:1 from the scenery around it (tools/assets/check_boards.py checks
# that): dark holes on the light maps, pale ones on the night sky of space.
THEMES = {
    "ocean": {
        "n": "01", "tiles": 10, "phase": 4.4, "amp": 0.15,
        "path": [(215, 610), (215, 360), (560, 360), (560, 150), (945, 150), (945, 560), (760, 560)],
        "cuts": [12, -18, 20, -10, 24, -22, 8, 16, -14, 22, -8, 18],
        "road": "#ffe8a3", "edge": "#f5c86b", "dash": "#ffffff", "hole": "#1e4f7a", "ghost": "#3f78a8",
        "kit": (95, 640), "tod": (660, 610),
    },
    "school": {
        "n": "02", "tiles": 11, "phase": 0.7, "amp": 0.1,
        "path": [(190, 620), (190, 220), (520, 220), (520, 520), (880, 520), (880, 170)],
        "cuts": [-14, 20, -24, 12, -18, 22, -10, 18, -20, 14, -16],
        "road": "#dee2e6", "edge": "#adb5bd", "dash": "#ffffff", "hole": "#495057", "ghost": "#6c7680",
        "kit": (80, 640), "tod": (960, 250),
    },
    "space": {
        "n": "03", "tiles": 12, "phase": 2.0, "amp": 0.1,
        "path": [(175, 600), (175, 200), (900, 200), (900, 590), (440, 590), (440, 395), (700, 395)],
        "cuts": [18, -12, 22, -20, 10, -16, 24, -8, 14, -22, 20, -12, 16],
        "road": "#d0bfff", "edge": "#9775fa", "dash": "#ffe066", "hole": "#9d92e0", "ghost": "#5f52b8",
        "kit": (70, 640), "tod": (780, 470),
    },
}


def f(v):
    return ("%.1f" % v).rstrip("0").rstrip(".")


# ---------------------------------------------------------------- the road's centreline


def centreline(points, r=FILLET, step=2.0):
    """Samples of a polyline with rounded corners: (x, y, tangent angle) every `step` units."""
    segs = []  # ("line", p0, p1) or ("arc", centre, radius, a0, a1)
    cur = points[0]
    for i in range(1, len(points) - 1):
        p, q, nxt = points[i - 1], points[i], points[i + 1]
        d0 = (q[0] - p[0], q[1] - p[1])
        d1 = (nxt[0] - q[0], nxt[1] - q[1])
        l0, l1 = math.hypot(*d0), math.hypot(*d1)
        u0, u1 = (d0[0] / l0, d0[1] / l0), (d1[0] / l1, d1[1] / l1)
        a = (q[0] - u0[0] * r, q[1] - u0[1] * r)
        b = (q[0] + u1[0] * r, q[1] + u1[1] * r)
        segs.append(("line", cur, a))
        turn = u0[0] * u1[1] - u0[1] * u1[0]  # >0: turning clockwise on screen (y down)
        n0 = (-u0[1], u0[0]) if turn > 0 else (u0[1], -u0[0])
        c = (a[0] + n0[0] * r, a[1] + n0[1] * r)
        a0 = math.atan2(a[1] - c[1], a[0] - c[0])
        a1 = math.atan2(b[1] - c[1], b[0] - c[0])
        da = (a1 - a0 + math.pi) % (2 * math.pi) - math.pi
        segs.append(("arc", c, r, a0, da))
        cur = b
    segs.append(("line", cur, points[-1]))
    out = []
    for s in segs:
        if s[0] == "line":
            _, p0, p1 = s
            L = math.hypot(p1[0] - p0[0], p1[1] - p0[1])
            ang = math.atan2(p1[1] - p0[1], p1[0] - p0[0])
            n = max(1, int(L / step))
            for k in range(n):
                t = k / n
                out.append((p0[0] + (p1[0] - p0[0]) * t, p0[1] + (p1[1] - p0[1]) * t, ang))
        else:
            _, c, rr, a0, da = s
            L = abs(da) * rr
            n = max(1, int(L / step))
            for k in range(n):
                a = a0 + da * k / n
                tang = a + (math.pi / 2 if da > 0 else -math.pi / 2)
                out.append((c[0] + rr * math.cos(a), c[1] + rr * math.sin(a), tang))
    last = points[-1]
    out.append((last[0], last[1], out[-1][2]))
    return out


def offset(sample, d):
    x, y, a = sample
    return (x - math.sin(a) * d, y + math.cos(a) * d)


def tiles_of(line, count, cut_angles, phase=0.6, amp=0.22):
    """Polygons (and centre sample) of `count` tiles along the sampled line, cuts slanted."""
    n = len(line) - 1
    # uneven lengths, so that neighbours differ
    weights = [1.0 + amp * math.sin(1.7 * i + phase) for i in range(count)]
    total = sum(weights)
    cuts = [0]
    acc = 0
    for w in weights:
        acc += w
        cuts.append(int(round(n * acc / total)))
    half = ROAD_W / 2
    shift = []  # per cut: sample shift of the left edge (the right edge shifts the other way)
    for k in range(len(cuts)):
        if k in (0, len(cuts) - 1):
            shift.append(0)
        else:
            shift.append(int(round(math.tan(math.radians(cut_angles[k % len(cut_angles)])) * half / 2.0)))
    out = []
    for i in range(count):
        a, b = cuts[i], cuts[i + 1]
        la, lb = a + shift[i], b + shift[i + 1]
        ra, rb = a - shift[i], b - shift[i + 1]
        left = [offset(line[max(0, min(n, j))], -half) for j in range(la, lb + 1)]
        right = [offset(line[max(0, min(n, j))], half) for j in range(ra, rb + 1)]
        poly = left + list(reversed(right))
        mid = line[(a + b) // 2]
        clamp = lambda j: line[max(0, min(n, j))]
        # samples of each side kept clear of the slanted cuts, for the strokes drawn along them
        out.append({"poly": poly, "mid": mid, "span": (a, b), "centre": [line[j] for j in range(a, b + 1)],
                    "leftIn": [clamp(j) for j in range(la + 6, lb - 5)],
                    "rightIn": [clamp(j) for j in range(ra + 6, rb - 5)],
                    "midIn": [clamp(j) for j in range(a + 9, b - 8)]})
    return out


def box_of(t):
    """The tile picture's box as the kit draws it (outline, halo and margin included)."""
    xs, ys = [p[0] for p in t["poly"]], [p[1] for p in t["poly"]]
    m = 2.5 + 7 + 0.5
    return (min(xs) - m, min(ys) - m, max(xs) + m, max(ys) + m)


def check_gaps(theme, tiles):
    """Only its own gap takes a tile: a tile laid on any other gap of the map must not reach its
    own answer area (the contact box is CONTACT of the picture's box, the area AREA units)."""
    boxes = [box_of(t) for t in tiles]
    centres = [((b[0] + b[2]) / 2, (b[1] + b[3]) / 2) for b in boxes]
    for i in range(1, len(tiles) - 1):
        w = CONTACT * (boxes[i][2] - boxes[i][0]) / 2 + AREA / 2
        h = CONTACT * (boxes[i][3] - boxes[i][1]) / 2 + AREA / 2
        for j in range(1, len(tiles) - 1):
            if i != j and abs(centres[i][0] - centres[j][0]) < w and abs(centres[i][1] - centres[j][1]) < h:
                raise SystemExit("%s: tile %d laid on gap %d reaches its own area; change the cuts" % (theme, i + 1, j + 1))


def path_d(poly, close=True):
    d = "M" + " L".join("%s %s" % (f(x), f(y)) for x, y in poly)
    return d + (" Z" if close else "")


# ---------------------------------------------------------------- emblems


def emblem(shape, colour, x, y, s=1.0, stroke=NAVY, sw=4, opacity=None):
    op = ' opacity="%s"' % opacity if opacity is not None else ""
    st = 'fill="%s" stroke="%s" stroke-width="%s" stroke-linejoin="round"%s' % (colour, stroke, f(sw), op)
    t = 'transform="translate(%s %s) scale(%s)"' % (f(x), f(y), f(s))
    if shape == "star":
        pts = []
        for k in range(10):
            r = 22 if k % 2 == 0 else 10
            a = -math.pi / 2 + k * math.pi / 5
            pts.append((r * math.cos(a), r * math.sin(a)))
        return '<path %s %s d="%s"/>' % (t, st, path_d(pts))
    if shape == "heart":
        return ('<path %s %s d="M0 18 C-26 0 -22 -20 -10 -20 C-4 -20 0 -14 0 -10 C0 -14 4 -20 10 -20 '
                'C22 -20 26 0 0 18 Z"/>' % (t, st))
    if shape == "flower":
        petals = "".join('<circle cx="%s" cy="%s" r="9"/>' % (f(11 * math.cos(a)), f(11 * math.sin(a)))
                         for a in [k * 2 * math.pi / 5 - math.pi / 2 for k in range(5)])
        centre = "#ffd43b" if stroke == NAVY else colour
        return '<g %s %s>%s<circle cx="0" cy="0" r="7" fill="%s"/></g>' % (t, st, petals, centre)
    if shape == "drop":
        return '<path %s %s d="M0 -22 C10 -8 16 0 16 8 A16 16 0 0 1 -16 8 C-16 0 -10 -8 0 -22 Z"/>' % (t, st)
    if shape == "moon":
        return '<path %s %s d="M6 -20 A20 20 0 1 0 18 12 A15 15 0 1 1 6 -20 Z"/>' % (t, st)
    if shape == "diamond":
        return '<path %s %s d="M0 -22 L18 0 L0 22 L-18 0 Z"/>' % (t, st)
    if shape == "circle":
        return '<circle %s %s cx="0" cy="0" r="17"/>' % (t, st)
    if shape == "triangle":
        return '<path %s %s d="M0 -20 L20 16 L-20 16 Z"/>' % (t, st)
    if shape == "square":
        return '<rect %s %s x="-16" y="-16" width="32" height="32" rx="7"/>' % (t, st)
    if shape == "cross":
        return ('<path %s %s d="M-6 -20 H6 V-6 H20 V6 H6 V20 H-6 V6 H-20 V-6 H-6 Z"/>' % (t, st))
    if shape == "ring":
        return ('<g %s><circle cx="0" cy="0" r="17" fill="none" stroke="%s" stroke-width="%s"%s/>'
                '<circle cx="0" cy="0" r="17" fill="none" stroke="%s" stroke-width="%s"%s/></g>'
                % (t, stroke, f(sw + 10), op, colour, "8", op))
    if shape == "leaf":
        return '<path %s %s d="M-18 14 C-18 -8 0 -20 20 -20 C20 0 8 18 -18 14 Z M-18 14 L6 -8" />' % (t, st)
    raise ValueError(shape)


# ---------------------------------------------------------------- scenery per theme


def scenery_ocean():
    g = ['<rect width="1280" height="720" fill="#a5d8ff"/>',
         '<rect y="180" width="1280" height="540" fill="#8ccbf7"/>',
         '<rect y="420" width="1280" height="300" fill="#74c0fc"/>',
         '<path d="M0 660 C160 630 320 690 480 660 C640 630 800 690 960 660 C1120 630 1200 680 1280 660 V720 H0 Z" '
         'fill="#ffe8a3"/>',
         '<path d="M0 660 C160 630 320 690 480 660 C640 630 800 690 960 660 C1120 630 1200 680 1280 660" '
         'fill="none" stroke="%s" stroke-width="5"/>' % NAVY]
    # light rays and bubbles
    for x in (120, 420, 760, 1010):
        g.append('<path d="M%d 0 L%d 0 L%d 720 L%d 720 Z" fill="#ffffff" opacity="0.12"/>' % (x, x + 60, x + 160, x + 40))
    for x, y, r in [(80, 120, 10), (100, 90, 6), (470, 500, 9), (490, 470, 5), (1010, 380, 11), (1030, 340, 7),
                    (700, 80, 8), (360, 110, 7), (820, 330, 9)]:
        g.append('<circle cx="%d" cy="%d" r="%d" fill="#e7f5ff" stroke="%s" stroke-width="3" opacity="0.9"/>' % (x, y, r, NAVY))
    # seaweed and coral
    for x, h, c in [(40, 230, "#51cf66"), (350, 150, "#40c057"), (640, 170, "#51cf66"), (1015, 210, "#40c057")]:
        g.append('<path d="M%d 690 C%d %d %d %d %d %d" fill="none" stroke="%s" stroke-width="14" stroke-linecap="round"/>'
                 % (x, x - 30, 690 - h / 2, x + 30, 690 - h * 0.7, x, 690 - h, c))
    g.append('<g transform="translate(470 700)"><path d="M0 0 C-10 -40 -40 -50 -40 -80 M0 0 C5 -50 30 -60 30 -100 '
             'M0 0 C0 -30 -5 -60 -5 -90" fill="none" stroke="#ff8787" stroke-width="16" stroke-linecap="round"/></g>')
    g.append('<use href="../creatures/clownfish.svg#clownfish" transform="translate(330 430) scale(0.55)"/>')
    g.append('<use href="../creatures/crab.svg#crab" transform="translate(1000 550) scale(0.5)"/>')
    g.append('<use href="../creatures/turtle.svg#turtle" transform="translate(330 40) scale(0.5)"/>')
    # Grandpa's house: a round shell house at the destination
    g.append('<g transform="translate(640 560)"><path d="M-70 60 V0 A70 70 0 0 1 70 0 V60 Z" fill="#ffc9c9" stroke="%s" '
             'stroke-width="6"/><path d="M-20 60 V25 A20 20 0 0 1 20 25 V60" fill="#ffa94d" stroke="%s" '
             'stroke-width="5"/><circle cx="-38" cy="8" r="12" fill="#e7f5ff" stroke="%s" stroke-width="4"/></g>'
             % (NAVY, NAVY, NAVY))
    return g


def scenery_school():
    g = ['<rect width="1280" height="720" fill="#d3f9d8"/>',
         '<path d="M0 0 H1280 V110 C1000 140 700 90 400 120 C250 135 100 110 0 120 Z" fill="#d0ebff"/>',
         '<circle cx="1000" cy="55" r="36" fill="#ffd43b" stroke="%s" stroke-width="5"/>' % NAVY]
    for x, y in [(360, 50), (700, 40)]:
        g.append('<g transform="translate(%d %d)"><ellipse cx="0" cy="10" rx="48" ry="20" fill="#fff" stroke="%s" '
                 'stroke-width="4"/><circle cx="-14" cy="0" r="20" fill="#fff"/><circle cx="14" cy="-2" r="16" fill="#fff"/></g>'
                 % (x, y, NAVY))
    for x, y in [(360, 420), (700, 330), (60, 380), (1000, 380), (700, 660), (360, 650)]:
        g.append('<g transform="translate(%d %d)"><rect x="-7" y="10" width="14" height="34" rx="5" fill="#c08457" '
                 'stroke="%s" stroke-width="4"/><circle cx="0" cy="0" r="30" fill="#69db7c" stroke="%s" stroke-width="5"/>'
                 '<circle cx="-10" cy="-8" r="8" fill="#ffffff" opacity="0.35"/></g>' % (x, y, NAVY, NAVY))
    for x, y, c in [(280, 560, "#f783ac"), (620, 420, "#ffd43b"), (820, 640, "#9775fa"), (90, 140, "#ff6b6b")]:
        g.append(emblem("flower", c, x, y, 0.8, sw=3))
    # houses along the way and the school at the destination
    g.append('<g transform="translate(690 150)"><rect x="-45" y="-20" width="90" height="70" rx="10" fill="#fff3bf" '
             'stroke="%s" stroke-width="5"/><path d="M-58 -16 L0 -62 L58 -16 Z" fill="#ff8787" stroke="%s" '
             'stroke-width="5" stroke-linejoin="round"/><rect x="-12" y="14" width="24" height="36" rx="6" '
             'fill="#4dabf7" stroke="%s" stroke-width="4"/></g>' % (NAVY, NAVY, NAVY))
    g.append('<g transform="translate(1000 590) scale(0.58)"><rect x="-90" y="-60" width="180" height="140" rx="14" fill="#ffd8a8" '
             'stroke="%s" stroke-width="6"/><path d="M-104 -54 L0 -130 L104 -54 Z" fill="#4dabf7" stroke="%s" '
             'stroke-width="6" stroke-linejoin="round"/><circle cx="0" cy="-80" r="16" fill="#fff" stroke="%s" '
             'stroke-width="4"/><path d="M0 -80 V-90 M0 -80 H8" stroke="%s" stroke-width="3" stroke-linecap="round"/>'
             '<rect x="-22" y="20" width="44" height="60" rx="8" fill="#ff8787" stroke="%s" stroke-width="5"/>'
             '<rect x="-70" y="-30" width="36" height="32" rx="6" fill="#e7f5ff" stroke="%s" stroke-width="4"/>'
             '<rect x="34" y="-30" width="36" height="32" rx="6" fill="#e7f5ff" stroke="%s" stroke-width="4"/></g>'
             % ((NAVY,) * 7))
    return g


def scenery_space():
    g = ['<rect width="1280" height="720" fill="#2f2f72"/>',
         '<ellipse cx="560" cy="380" rx="520" ry="330" fill="#3b3b85" opacity="0.6"/>']
    import random
    rnd = random.Random(7)
    for _ in range(70):
        x, y = rnd.uniform(0, 1040), rnd.uniform(0, 720)
        g.append('<circle cx="%s" cy="%s" r="%s" fill="#fff9db" opacity="%s"/>'
                 % (f(x), f(y), f(rnd.uniform(1.5, 3.5)), f(rnd.uniform(0.5, 1))))
    for x, y, s in [(320, 480, 0.9), (1000, 90, 0.7), (60, 80, 0.6), (720, 500, 0.6)]:
        g.append(emblem("star", "#ffe066", x, y, s, sw=3))
    g.append('<g transform="translate(650 100)"><circle r="48" fill="#ffa94d" stroke="%s" stroke-width="6"/>'
             '<ellipse rx="82" ry="18" fill="none" stroke="#ffd43b" stroke-width="9" transform="rotate(-16)"/>'
             '<circle cx="-16" cy="-14" r="10" fill="#fff" opacity="0.35"/></g>' % NAVY)
    g.append('<g transform="translate(990 650)"><circle r="34" fill="#63e6be" stroke="%s" stroke-width="6"/>'
             '<circle cx="10" cy="8" r="8" fill="#38d9a9"/><circle cx="-12" cy="-4" r="5" fill="#38d9a9"/></g>' % NAVY)
    g.append('<use href="../creatures/robot.svg#robot" transform="translate(565 460) scale(0.35)"/>')
    # the rocket at the destination
    g.append('<g transform="translate(308 400) scale(0.85)"><path d="M0 -70 C30 -40 34 10 24 40 H-24 C-34 10 -30 -40 0 -70 Z" '
             'fill="#f8f9fa" stroke="%s" stroke-width="6" stroke-linejoin="round"/><circle cy="-18" r="13" '
             'fill="#74c0fc" stroke="%s" stroke-width="5"/><path d="M-24 10 L-44 46 L-22 40 Z M24 10 L44 46 L22 40 Z" '
             'fill="#ff6b6b" stroke="%s" stroke-width="5" stroke-linejoin="round"/><path d="M-12 44 L0 70 L12 44 Z" '
             'fill="#ffd43b" stroke="%s" stroke-width="4" stroke-linejoin="round"/></g>' % ((NAVY,) * 4))
    return g


SCENERY = {"ocean": scenery_ocean, "school": scenery_school, "space": scenery_space}

# The plain layers of each scenery, stretched over the whole screen behind the map: a screen wider
# or taller than 16:9 shows them at its edges, continuing the map's own bands.
BLEED = {
    "ocean": ['<rect width="1280" height="720" fill="#a5d8ff"/>', '<rect y="180" width="1280" height="540" fill="#8ccbf7"/>',
              '<rect y="420" width="1280" height="300" fill="#74c0fc"/>',
              '<rect y="668" width="1280" height="52" fill="#ffe8a3"/>'],
    "school": ['<rect width="1280" height="720" fill="#d3f9d8"/>', '<rect width="1280" height="112" fill="#d0ebff"/>'],
    "space": ['<rect width="1280" height="720" fill="#2f2f72"/>'],
}


def slot_panel(theme):
    tint = {"ocean": "#e7f5ff", "school": "#fff9db", "space": "#e5dbff"}[theme]
    g = ['<rect x="1064" y="14" width="202" height="692" rx="40" fill="%s" stroke="%s" stroke-width="6"/>'
         % (tint, NAVY),
         '<rect x="1080" y="24" width="170" height="22" rx="11" fill="#ffffff" opacity="0.45"/>']
    for y in SLOT_Y:
        g.append('<circle cx="1165" cy="%d" r="88" fill="#ffffff" stroke="%s" stroke-width="5" '
                 'stroke-dasharray="14 12" opacity="0.9"/>' % (y, NAVY))
    return g


SLOT_Y = (130, 360, 590)


# ---------------------------------------------------------------- one board


def board(theme, plan):
    line = centreline(plan["path"])
    count = plan["tiles"]
    tiles = tiles_of(line, count, plan["cuts"], plan["phase"], plan["amp"])
    check_gaps(theme, tiles)
    out = ['<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 1280 720">',
           '<!-- written by make_boards.py; edit the script, not this file -->']
    out.append('<g id="image.bleed">' + "".join(BLEED[theme]) + "</g>")
    out.append('<g id="bg.scenery">' + "".join(SCENERY[theme]()) + "</g>")
    # the road's shadow and its gaps: every tile's outline as an empty hole with its emblem's ghost
    band = [offset(s, 0) for s in line]
    out.append('<g id="bg.road"><path d="%s" fill="none" stroke="%s" stroke-width="%d" stroke-linecap="butt" '
               'stroke-linejoin="round" opacity="0.25" transform="translate(0 9)"/>'
               % (path_d(band, False), NAVY, ROAD_W + 10))
    for i, t in enumerate(tiles):
        shape, _ = EMBLEMS[i]
        out.append('<path d="%s" fill="%s" stroke="%s" stroke-width="5" stroke-linejoin="round"/>'
                   % (path_d(t["poly"]), plan["hole"], NAVY))
        inner = [offset(s, -ROAD_W / 2 + 10) for s in t["centre"]]
        out.append('<path d="%s" fill="none" stroke="#000000" stroke-width="10" opacity="0.18" stroke-linecap="round"/>'
                   % path_d(inner, False))
        mx, my, _ = t["mid"]
        out.append(emblem(shape, plan["ghost"], mx, my, 1.25, stroke=plan["ghost"], sw=3))
    out.append("</g>")
    out.append('<g id="bg.slots">' + "".join(slot_panel(theme)) + "</g>")

    for i, t in enumerate(tiles):
        shape, colour = EMBLEMS[i]
        num = "%02d" % (i + 1)
        mx, my, ma = t["mid"]
        dash = [offset(s, 0) for s in t["midIn"]] if len(t["midIn"]) > 3 else []
        parts = ['<path d="%s" fill="%s" stroke="%s" stroke-width="5" stroke-linejoin="round"/>'
                 % (path_d(t["poly"]), plan["road"], NAVY)]
        edge = [offset(s, ROAD_W / 2 - 9) for s in t["rightIn"]]
        parts.append('<path d="%s" fill="none" stroke="%s" stroke-width="9" stroke-linecap="round" opacity="0.8"/>'
                     % (path_d(edge, False), plan["edge"]))
        gloss = [offset(s, -ROAD_W / 2 + 9) for s in t["leftIn"]]
        parts.append('<path d="%s" fill="none" stroke="#ffffff" stroke-width="7" stroke-linecap="round" opacity="0.5"/>'
                     % path_d(gloss, False))
        if dash:
            parts.append('<path d="%s" fill="none" stroke="%s" stroke-width="7" stroke-dasharray="16 14" '
                         'stroke-linecap="round" opacity="0.9"/>' % (path_d(dash, False), plan["dash"]))
        parts.append('<circle cx="%s" cy="%s" r="30" fill="#ffffff" stroke="%s" stroke-width="4"/>'
                     % (f(mx), f(my), NAVY))
        parts.append(emblem(shape, colour, mx, my, 1.0))
        if i == 0:
            parts.append('<path d="M%s %s V%s" stroke="%s" stroke-width="5" stroke-linecap="round"/>'
                         '<path d="M%s %s L%s %s L%s %s Z" fill="#ff6b6b" stroke="%s" stroke-width="4" stroke-linejoin="round"/>'
                         % (f(mx + 36), f(my + 24), f(my - 40), NAVY, f(mx + 36), f(my - 40), f(mx + 66), f(my - 28),
                            f(mx + 36), f(my - 16), NAVY))
        out.append('<g id="piece.road_%s">%s</g>' % (num, "".join(parts)))
    for i, t in enumerate(tiles[1:-1], start=1):
        b = box_of(t)
        cx, cy = (b[0] + b[2]) / 2, (b[1] + b[3]) / 2
        out.append('<g id="area.box_%02d"><rect id="area.box_%02d.shape" x="%s" y="%s" width="%d" height="%d" '
                   'fill="none"/></g>' % (i + 1, i + 1, f(cx - AREA / 2), f(cy - AREA / 2), AREA, AREA))
    for k, y in enumerate(SLOT_Y):
        out.append('<g id="slot.slot_%02d"><rect x="1085" y="%d" width="160" height="160" fill="none"/></g>'
                   % (k + 1, y - 80))
    for k, y in enumerate(SLOT_Y):
        out.append('<g id="image.shadow_%02d"><ellipse cx="1165" cy="%d" rx="70" ry="62" fill="%s" opacity="0.3"/></g>'
                   % (k + 1, y + 8, NAVY))
    kx, ky = plan["kit"]
    tx, ty = plan["tod"]
    out.append('<g id="image.kit" data-pp-tag="PPO"><use href="../parts/fox.svg#kit-idle" '
               'transform="translate(%s %s) scale(0.55)"/></g>' % (f(kx - 55), f(ky - 143)))
    out.append('<g id="image.kit_cheer" data-pp-active="false"><use href="../parts/fox.svg#kit-cheer" '
               'transform="translate(%s %s) scale(0.55)"/></g>' % (f(kx - 55), f(ky - 143)))
    out.append('<g id="image.tod" data-pp-tag="GrandFather"><use href="../parts/fox.svg#tod-idle" '
               'transform="translate(%s %s) scale(0.5)"/></g>' % (f(tx - 55), f(ty - 150)))
    out.append('<g id="image.tod_cheer" data-pp-active="false"><use href="../parts/fox.svg#tod-cheer" '
               'transform="translate(%s %s) scale(0.5)"/></g>' % (f(tx - 55), f(ty - 150)))
    out.append("</svg>")
    return "\n".join(out) + "\n"


def recipe(theme, plan):
    n = plan["n"]
    return {
        "output": "Prefabs/findroad/Canvas_finding_road_%s" % n,
        "pictures": "Images/findroad/%s" % theme,
        "root": {"name": "Canvas_finding_road_%s" % n, "rect": {},
                 "components": [
                     {"type": "Canvas", "renderMode": "camera", "sortingOrder": 0},
                     {"type": "CanvasScaler", "uiScaleMode": "scaleWithScreenSize", "referenceResolution": [1280, 720],
                      "screenMatchMode": "expand"},
                     {"type": "FindingRoad", "groupQuizBox": "@group_quiz_box", "titles": "@titles",
                      "target": "@group_road_tile_fallen"}],
                 },
        "containers": [{"name": "edges", "rect": {"anchors": "stretch", "size": [0, 0]}}, {"name": "backdrop"},
                       {"name": "titles"}, {"name": "group_quiz_box"}, {"name": "group_road_tile_fallen"},
                       {"name": "characters"}],
        "rules": [
            {"match": "bg", "parent": "backdrop"},
            {"match": "image.bleed", "parent": "edges", "rect": {"anchors": "stretch", "anchoredPosition": [0, 0],
                                                                 "size": [0, 0]}},
            {"match": "piece", "parent": "titles", "scale": 50, "image": "child", "halo": 7, "haloColor": "#fff3bf",
             "colliderScale": CONTACT,
             "haloFields": {"color": [1, 1, 1, 0], "sortingOrder": 100},
             "imageFields": {"sortingOrder": 200},
             "components": [{"type": "TilePuzzle", "touchBenTime": 0}]},
            {"match": "area", "parent": "group_quiz_box",
             "components": [{"type": "BoxCollider2D", "enabled": False}, {"type": "QuizBox"}]},
            {"match": ["slot", "image.shadow_*"], "parent": "group_road_tile_fallen"},
            {"match": "image.shadow_*", "imageFields": {"color": [0.8, 0.8, 0.8, 0.75]}},
            {"match": ["image.kit", "image.tod"], "parent": "characters", "rect": {"pivot": [0.5, 0]}},
            {"match": "image.kit", "components": [{"type": "Animator", "controller": "Animations/findroad/Kit"}]},
            {"match": "image.tod", "components": [{"type": "Animator", "controller": "Animations/findroad/Tod"}]},
            {"match": "image.kit_cheer", "parent": "image.kit", "name": "cheer"},
            {"match": "image.tod_cheer", "parent": "image.tod", "name": "cheer"},
        ],
    }


def main():
    for theme, plan in THEMES.items():
        with open(os.path.join(HERE, theme + ".svg"), "w", encoding="utf-8") as fh:
            fh.write(board(theme, plan))
        with open(os.path.join(HERE, theme + ".recipe.json"), "w", encoding="utf-8") as fh:
            fh.write(json.dumps(recipe(theme, plan), indent=1) + "\n")


if __name__ == "__main__":
    main()
