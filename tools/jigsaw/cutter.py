"""Jigsaw cutter: interlocking piece outlines for a board of C x R cells.

Coordinates are board layout units (the board is 960 x 600, origin top-left, y down); pictures
are rendered at DENSITY pixels per unit.

Every inner edge is one shared curve made of cubic Beziers, so the two pieces that meet there
trace exactly the same line (one forwards, one backwards) and their masks tile the board with
no gap and no overlap. An inner edge carries one knob: a neck that narrows and a round head,
KNOB times the shorter cell side high, bulging into one neighbour (its blank is the other
neighbour's tab). Direction, position along the edge, size and lean are drawn per edge from a
random generator seeded with SEED and the layout, so a cut is the same on every run and every
machine. Border edges are straight.
"""

import math
import random

BOARD_W, BOARD_H = 960, 600
DENSITY = 2
SEED = "puzzle-parade-jigsaw-1"
KNOB = 0.22  # knob height / shorter cell side

# The five layouts by piece count: (columns, rows).
LAYOUTS = {4: (2, 2), 6: (3, 2), 9: (3, 3), 16: (4, 4), 24: (6, 4)}


def _knob_segments(length, height, centre, lean, waves):
    """One edge from (0, 0) to (length, 0) with a knob of `height` towards +v.

    Returns cubic segments [(p0, c1, c2, p1)] of (u, v) points. The head is a near-circle of
    radius R * height sitting on a neck whose feet are FOOT * height either side of `centre`;
    the feet meet the shoulders tangentially, so the outline has no corner anywhere. `lean`
    shifts the head sideways (in units of height); `waves` are two small perpendicular offsets
    (in units of height) that keep the shoulders from looking ruled.
    """
    h = height
    c = centre
    d = lean * h
    w1, w2 = waves
    R, FOOT, PINCH, RISE = 0.50, 0.40, 0.12, 0.28
    q = 0.58 * R                              # circle-like control distance, a little full
    cy = 1.0 - R                              # head centre height
    a = (c - FOOT * h, 0.0)
    b = (c + FOOT * h, 0.0)
    left = (c + d - R * h, cy * h)
    right = (c + d + R * h, cy * h)
    top = (c + d, h)
    return [
        ((0.0, 0.0), (a[0] * 0.4, w1 * h), (a[0] * 0.8, 0.0), a),
        (a, (c - PINCH * h, 0.02 * h), (left[0], (cy - RISE) * h), left),
        (left, (left[0], (cy + q) * h), (top[0] - q * h, h), top),
        (top, (top[0] + q * h, h), (right[0], (cy + q) * h), right),
        (right, (right[0], (cy - RISE) * h), (c + PINCH * h, 0.02 * h), b),
        (b, (b[0] + (length - b[0]) * 0.2, 0.0), (b[0] + (length - b[0]) * 0.6, w2 * h), (length, 0.0)),
    ]


class Cut:
    """The cut of one layout: cells, shared edges and piece outlines."""

    def __init__(self, count):
        self.count = count
        self.cols, self.rows = LAYOUTS[count]
        self.cw = BOARD_W / self.cols
        self.ch = BOARD_H / self.rows
        rng = random.Random("%s:%d" % (SEED, count))
        base = KNOB * min(self.cw, self.ch)
        # vertical inner edges: x = c * cw between columns c-1 and c, row r; run top to bottom
        self.vedges = {}
        for r in range(self.rows):
            for c in range(1, self.cols):
                self.vedges[(c, r)] = self._edge(rng, base, (c * self.cw, r * self.ch), (0.0, 1.0), (1.0, 0.0), self.ch)
        # horizontal inner edges: y = r * ch between rows r-1 and r, column c; run left to right
        self.hedges = {}
        for r in range(1, self.rows):
            for c in range(self.cols):
                self.hedges[(c, r)] = self._edge(rng, base, (c * self.cw, r * self.ch), (1.0, 0.0), (0.0, 1.0), self.cw)

    @staticmethod
    def _edge(rng, base, start, along, normal, length):
        sign = 1 if rng.random() < 0.5 else -1
        height = base * rng.uniform(0.94, 1.06)
        centre = length * (0.5 + rng.uniform(-0.05, 0.05))
        lean = rng.uniform(-0.06, 0.06)
        waves = (rng.uniform(-0.05, 0.05), rng.uniform(-0.05, 0.05))
        segs = _knob_segments(length, height, centre, lean, waves)
        sx, sy = start
        ax, ay = along
        nx, ny = normal[0] * sign, normal[1] * sign

        def pt(p):
            u, v = p
            return (sx + u * ax + v * nx, sy + u * ay + v * ny)

        return {"sign": sign, "segs": [tuple(pt(p) for p in s) for s in segs]}

    def cell(self, col, row):
        return (col * self.cw, row * self.ch, self.cw, self.ch)

    def outline(self, col, row):
        """The piece's closed outline, clockwise from its top-left corner, as cubic segments."""
        x0, y0 = col * self.cw, row * self.ch
        x1, y1 = x0 + self.cw, y0 + self.ch
        out = []

        def straight(p, q):
            out.append((p, p, q, q))

        def forwards(edge):
            out.extend(edge["segs"])

        def backwards(edge):
            out.extend((s[3], s[2], s[1], s[0]) for s in reversed(edge["segs"]))

        # top: left to right, the horizontal edge at this row
        if row == 0:
            straight((x0, y0), (x1, y0))
        else:
            forwards(self.hedges[(col, row)])
        # right: top to bottom
        if col == self.cols - 1:
            straight((x1, y0), (x1, y1))
        else:
            forwards(self.vedges[(col + 1, row)])
        # bottom: right to left
        if row == self.rows - 1:
            straight((x1, y1), (x0, y1))
        else:
            backwards(self.hedges[(col, row + 1)])
        # left: bottom to top
        if col == 0:
            straight((x0, y1), (x0, y0))
        else:
            backwards(self.vedges[(col, row)])
        return out

    def rect(self, col, row):
        """The piece picture's box: the outline's bounds rounded out to whole units, plus one unit
        of room for antialiasing, kept inside the board."""
        pts = [p for seg in self.outline(col, row) for p in flatten(seg, 24)]
        xs = [p[0] for p in pts]
        ys = [p[1] for p in pts]
        x0 = max(0, math.floor(min(xs)) - 1)
        y0 = max(0, math.floor(min(ys)) - 1)
        x1 = min(BOARD_W, math.ceil(max(xs)) + 1)
        y1 = min(BOARD_H, math.ceil(max(ys)) + 1)
        return (x0, y0, x1 - x0, y1 - y0)

    def pieces(self):
        """(index, col, row) in row-major order from the top-left."""
        for r in range(self.rows):
            for c in range(self.cols):
                yield r * self.cols + c, c, r

    def edges(self):
        return list(self.vedges.values()) + list(self.hedges.values())


def flatten(seg, steps):
    """Points along one cubic segment, including both ends."""
    p0, p1, p2, p3 = seg
    pts = []
    for i in range(steps + 1):
        t = i / steps
        mt = 1 - t
        a, b, c, d = mt * mt * mt, 3 * mt * mt * t, 3 * mt * t * t, t * t * t
        pts.append((a * p0[0] + b * p1[0] + c * p2[0] + d * p3[0], a * p0[1] + b * p1[1] + c * p2[1] + d * p3[1]))
    return pts


def _n(v):
    s = ("%.2f" % v).rstrip("0").rstrip(".")
    return "0" if s == "-0" else s


def path_d(segs, close=True):
    """SVG path data for consecutive cubic segments."""
    parts = ["M%s %s" % (_n(segs[0][0][0]), _n(segs[0][0][1]))]
    for _, c1, c2, p in segs:
        parts.append("C%s %s %s %s %s %s" % (_n(c1[0]), _n(c1[1]), _n(c2[0]), _n(c2[1]), _n(p[0]), _n(p[1])))
    if close:
        parts.append("Z")
    return " ".join(parts)


def _svg(view, body):
    x, y, w, h = view
    return ('<svg xmlns="http://www.w3.org/2000/svg" viewBox="%s %s %s %s" width="%d" height="%d">\n%s\n</svg>\n'
            % (_n(x), _n(y), _n(w), _n(h), round(w * DENSITY), round(h * DENSITY), body))


def mask_svg(cut, col, row):
    """White inside the piece, transparent outside, in the piece's own box."""
    d = path_d(cut.outline(col, row))
    return _svg(cut.rect(col, row), '<path d="%s" fill="#fff"/>' % d)


def edge_svg(cut, col, row):
    """A soft rim just inside the piece outline (navy outside edge, white highlight inside), so a
    piece reads as a piece on the board and in the list. Drawn inside the mask only."""
    d = path_d(cut.outline(col, row))
    body = ('<clipPath id="in"><path d="%s"/></clipPath>\n'
            '<g clip-path="url(#in)" fill="none" stroke-linejoin="round">\n'
            '<path d="%s" stroke="#fff" stroke-opacity=".55" stroke-width="9"/>\n'
            '<path d="%s" stroke="#24305e" stroke-opacity=".6" stroke-width="5"/>\n'
            '</g>') % (d, d, d)
    return _svg(cut.rect(col, row), body)


def outline_svg(cut):
    """Every cut line of the board, board frame included, so a child can see where each piece
    goes: a navy line over a soft white edge. The board under it is drawn faint, so the navy
    stands out; the white edge keeps it apart where a board's own colours are dark. Drawn as it
    is (the scene does not tint it); tools/assets/check_boards.py holds it to 3:1 on every board."""
    lines = [path_d(e["segs"], close=False) for e in cut.edges()]
    frame = "M3 3 H%s V%s H3 Z" % (_n(BOARD_W - 3), _n(BOARD_H - 3))
    allp = " ".join(lines + [frame])
    body = ('<g fill="none" stroke-linejoin="round" stroke-linecap="round">\n'
            '<path d="%s" stroke="#fff" stroke-opacity=".6" stroke-width="11"/>\n'
            '<path d="%s" stroke="#24305e" stroke-width="6"/>\n'
            '</g>') % (allp, allp)
    return _svg((0, 0, BOARD_W, BOARD_H), body)


def layout_data(cut):
    """The layout's data file contents (see docs/jigsaw-content.md)."""
    pieces = []
    for i, c, r in cut.pieces():
        x, y, w, h = cut.cell(c, r)
        pieces.append({
            "index": i, "col": c, "row": r,
            "rect": list(cut.rect(c, r)),
            "cell": [_num(x), _num(y), _num(w), _num(h)],
            "mask": "Images/jigsaw/%d/mask_%d" % (cut.count, i),
            "edge": "Images/jigsaw/%d/edge_%d" % (cut.count, i),
            "tabs": _tabs(cut, c, r),
        })
    return {
        "columns": cut.cols, "rows": cut.rows, "board": [BOARD_W, BOARD_H], "density": DENSITY,
        "outline": "Images/jigsaw/%d/outline" % cut.count,
        "pieces": pieces,
    }


def _num(v):
    return int(v) if float(v).is_integer() else round(v, 2)


def _tabs(cut, c, r):
    """Per side (top, right, bottom, left): 1 tab out, -1 blank in, 0 straight border."""
    top = 0 if r == 0 else -cut.hedges[(c, r)]["sign"]
    bottom = 0 if r == cut.rows - 1 else cut.hedges[(c, r + 1)]["sign"]
    left = 0 if c == 0 else -cut.vedges[(c, r)]["sign"]
    right = 0 if c == cut.cols - 1 else cut.vedges[(c + 1, r)]["sign"]
    return [top, right, bottom, left]
