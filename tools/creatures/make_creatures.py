#!/usr/bin/env python3
"""Writes the shared creature library, art/creatures/<name>.svg, from the table at the end.

Every creature is one SVG with viewBox 0 0 200 200, feet (or base) at the bottom centre, and one
top-level group whose id is the creature's name, so a board or an object puzzle can place it with
<use href="../creatures/NAME.svg#NAME"/>. The creatures share one build: a round head about as big
as the body, the face recipe of the game's characters (navy dot eyes with a white shine, pink
cheeks, a small smile), 6-unit round-joined navy outlines and flat palette colours. What tells
them apart is what sticks out: ears, horns, antlers, a mane, a trunk, a tail, fins, claws.

Run it after changing the table; the SVGs are committed like any other art source.
    python3 tools/creatures/make_creatures.py [OUTDIR]
"""

import os
import sys

NAVY = "#24305e"
CREAM = "#fff8e7"
PINK = "#ff8fab"
WHITE = "#ffffff"

OUT = "stroke=\"%s\" stroke-width=\"6\" stroke-linejoin=\"round\" stroke-linecap=\"round\"" % NAVY


def fill(c, extra=""):
    """Filled with c, outlined in navy; a stroke-width in extra replaces the 6-unit outline."""
    out = OUT
    if "stroke-width" in extra:
        out = out.replace('stroke-width="6" ', "")
    return 'fill="%s" %s %s' % (c, out, extra)


def plain(c, extra=""):
    return 'fill="%s" stroke="none" %s' % (c, extra)


def face(cx, cy, s=1.0, mouth="smile", eyes="dot"):
    """Eyes, cheeks and mouth around (cx, cy); s scales the spacing."""
    dx, ey = 20 * s, cy - 4 * s
    parts = []
    for sx in (-1, 1):
        x = cx + sx * dx
        if eyes == "dot":
            parts.append('<ellipse cx="%g" cy="%g" rx="%g" ry="%g" %s/>' % (x, ey, 6.5 * s, 8 * s, plain(NAVY)))
            parts.append('<circle cx="%g" cy="%g" r="%g" %s/>' % (x + 2 * s, ey - 3 * s, 2.4 * s, plain(WHITE)))
        else:  # big round eyes with a white ring (owl, robot)
            parts.append('<circle cx="%g" cy="%g" r="%g" %s/>' % (x, ey, 13 * s, fill(WHITE, 'stroke-width="4"')))
            parts.append('<circle cx="%g" cy="%g" r="%g" %s/>' % (x, ey, 6.5 * s, plain(NAVY)))
            parts.append('<circle cx="%g" cy="%g" r="%g" %s/>' % (x + 2 * s, ey - 3 * s, 2.2 * s, plain(WHITE)))
        parts.append('<ellipse cx="%g" cy="%g" rx="%g" ry="%g" %s/>' % (
            cx + sx * 36 * s, cy + 12 * s, 8 * s, 5 * s, plain(PINK, 'fill-opacity=".8"')))
    if mouth == "smile":
        parts.append('<path d="M%g %g Q%g %g %g %g" fill="none" stroke="%s" stroke-width="4" stroke-linecap="round"/>' % (
            cx - 8 * s, cy + 12 * s, cx, cy + 20 * s, cx + 8 * s, cy + 12 * s, NAVY))
    elif mouth == "open":
        parts.append('<path d="M%g %g Q%g %g %g %g Z" fill="#e8590c" stroke="%s" stroke-width="4" stroke-linejoin="round"/>' % (
            cx - 9 * s, cy + 11 * s, cx, cy + 26 * s, cx + 9 * s, cy + 11 * s, NAVY))
    elif mouth == "nose":  # a nose over the smile (mammals with a muzzle)
        parts.append('<ellipse cx="%g" cy="%g" rx="%g" ry="%g" %s/>' % (cx, cy + 8 * s, 7 * s, 5 * s, plain(NAVY)))
        parts.append('<path d="M%g %g Q%g %g %g %g Q%g %g %g %g" fill="none" stroke="%s" stroke-width="4" stroke-linecap="round"/>' % (
            cx - 10 * s, cy + 16 * s, cx - 5 * s, cy + 21 * s, cx, cy + 15 * s, cx + 5 * s, cy + 21 * s, cx + 10 * s, cy + 16 * s, NAVY))
    return "\n".join(parts)


def gloss(cx, cy, rx, ry):
    return '<ellipse cx="%g" cy="%g" rx="%g" ry="%g" %s/>' % (cx, cy, rx, ry, plain(WHITE, 'fill-opacity=".35"'))


# ---- ears, horns and head decorations, drawn behind (back=True) or over the head ----

def ears(kind, c, inner, hx=100, hy=80, hr=50):
    out = []
    if kind == "round":
        for sx in (-1, 1):
            x, y = hx + sx * hr * 0.72, hy - hr * 0.72
            out.append('<circle cx="%g" cy="%g" r="18" %s/>' % (x, y, fill(c)))
            out.append('<circle cx="%g" cy="%g" r="9" %s/>' % (x, y, plain(inner)))
    elif kind == "pointy":
        for sx in (-1, 1):
            b1, b2 = hx + sx * 18, hx + sx * 48
            tip = hx + sx * 46
            out.append('<path d="M%g %g L%g %g L%g %g Z" %s/>' % (b1, hy - 40, tip, hy - 78, b2, hy - 18, fill(c)))
            out.append('<path d="M%g %g L%g %g L%g %g Z" %s/>' % (
                hx + sx * 26, hy - 38, hx + sx * 43, hy - 64, hx + sx * 42, hy - 28, plain(inner)))
    elif kind == "long":  # bunny
        for sx in (-1, 1):
            x = hx + sx * 22
            out.append('<ellipse cx="%g" cy="%g" rx="15" ry="40" %s transform="rotate(%g %g %g)"/>' % (
                x, hy - 70, fill(c), sx * 10, x, hy - 40))
            out.append('<ellipse cx="%g" cy="%g" rx="7" ry="28" %s transform="rotate(%g %g %g)"/>' % (
                x, hy - 68, plain(inner), sx * 10, x, hy - 40))
    elif kind == "floppy":  # puppy
        for sx in (-1, 1):
            x = hx + sx * 50
            out.append('<ellipse cx="%g" cy="%g" rx="17" ry="34" %s transform="rotate(%g %g %g)"/>' % (
                x, hy + 2, fill(inner), -sx * 20, x, hy + 2))
    elif kind == "small":  # piglet, cow, sheep, mouse-like small ears
        for sx in (-1, 1):
            x = hx + sx * 48
            out.append('<ellipse cx="%g" cy="%g" rx="20" ry="11" %s transform="rotate(%g %g %g)"/>' % (
                x, hy - 28, fill(c), sx * 30, x, hy - 28))
            out.append('<ellipse cx="%g" cy="%g" rx="10" ry="5" %s transform="rotate(%g %g %g)"/>' % (
                x, hy - 28, plain(inner), sx * 30, x, hy - 28))
    elif kind == "big":  # mouse
        for sx in (-1, 1):
            x, y = hx + sx * 44, hy - 42
            out.append('<circle cx="%g" cy="%g" r="28" %s/>' % (x, y, fill(c)))
            out.append('<circle cx="%g" cy="%g" r="17" %s/>' % (x, y, plain(inner)))
    elif kind == "elephant":
        for sx in (-1, 1):
            x = hx + sx * 52
            out.append('<ellipse cx="%g" cy="%g" rx="34" ry="42" %s/>' % (x, hy + 2, fill(c)))
            out.append('<ellipse cx="%g" cy="%g" rx="20" ry="28" %s/>' % (x + sx * 4, hy + 4, plain(inner)))
    return "\n".join(out)


def horns(kind, hx=100, hy=80):
    out = []
    if kind == "antlers":
        for sx in (-1, 1):
            x = hx + sx * 24
            out.append('<path d="M%g %g C%g %g %g %g %g %g M%g %g L%g %g M%g %g L%g %g" fill="none" stroke="%s" stroke-width="16" stroke-linecap="round"/>' % (
                x, hy - 38, x + sx * 4, hy - 64, x + sx * 24, hy - 76, x + sx * 34, hy - 92,
                x + sx * 12, hy - 66, x - sx * 6, hy - 84, x + sx * 24, hy - 76, x + sx * 48, hy - 76, NAVY))
            out.append('<path d="M%g %g C%g %g %g %g %g %g M%g %g L%g %g M%g %g L%g %g" fill="none" stroke="#a9743b" stroke-width="8" stroke-linecap="round"/>' % (
                x, hy - 38, x + sx * 4, hy - 64, x + sx * 24, hy - 76, x + sx * 34, hy - 92,
                x + sx * 12, hy - 66, x - sx * 6, hy - 84, x + sx * 24, hy - 76, x + sx * 48, hy - 76))
    elif kind == "cow":
        for sx in (-1, 1):
            out.append('<path d="M%g %g Q%g %g %g %g" fill="none" stroke="%s" stroke-width="16" stroke-linecap="round"/>' % (
                hx + sx * 26, hy - 40, hx + sx * 40, hy - 60, hx + sx * 34, hy - 74, NAVY))
            out.append('<path d="M%g %g Q%g %g %g %g" fill="none" stroke="#fff3bf" stroke-width="8" stroke-linecap="round"/>' % (
                hx + sx * 26, hy - 40, hx + sx * 40, hy - 60, hx + sx * 34, hy - 74))
    elif kind == "ossicones":  # giraffe
        for sx in (-1, 1):
            x = hx + sx * 18
            out.append('<path d="M%g %g L%g %g" stroke="%s" stroke-width="16" stroke-linecap="round"/>' % (x, hy - 40, x + sx * 4, hy - 74, NAVY))
            out.append('<path d="M%g %g L%g %g" stroke="#ffc078" stroke-width="8" stroke-linecap="round"/>' % (x, hy - 40, x + sx * 4, hy - 74))
            out.append('<circle cx="%g" cy="%g" r="10" %s/>' % (x + sx * 4, hy - 78, fill("#a9743b")))
    return "\n".join(out)


def tail(kind, c, tip=None):
    if kind == "long":  # a curl up on the right
        return ('<path d="M128 168 C170 170 184 140 172 112 C166 100 152 102 156 116" fill="none" stroke="%s" stroke-width="16" stroke-linecap="round"/>'
                '<path d="M128 168 C170 170 184 140 172 112 C166 100 152 102 156 116" fill="none" stroke="%s" stroke-width="7" stroke-linecap="round"/>') % (NAVY, c)
    if kind == "spotted":  # cheetah: long with dark rings and a tip
        return ('<path d="M128 170 C176 170 192 130 178 96" fill="none" stroke="%s" stroke-width="18" stroke-linecap="round"/>'
                '<path d="M128 170 C176 170 192 130 178 96" fill="none" stroke="%s" stroke-width="9" stroke-linecap="round"/>'
                '<path d="M170 160 l8 6 M184 132 l9 1 M182 112 l8 -2" stroke="%s" stroke-width="6" stroke-linecap="round"/>'
                '<circle cx="178" cy="96" r="9" %s/>') % (NAVY, c, NAVY, fill(NAVY))
    if kind == "tuft":  # lion, cow, zebra: thin with a bushy tip
        t = tip or NAVY
        return ('<path d="M128 170 C166 176 178 148 174 120" fill="none" stroke="%s" stroke-width="13" stroke-linecap="round"/>'
                '<path d="M128 170 C166 176 178 148 174 120" fill="none" stroke="%s" stroke-width="5" stroke-linecap="round"/>'
                '<path d="M174 98 C186 104 188 120 176 128 C164 122 162 106 174 98 Z" %s/>') % (NAVY, c, fill(t))
    if kind == "fluffy":  # squirrel: a big plume
        return ('<path d="M120 176 C176 186 196 130 176 84 C166 60 132 62 138 88 C160 92 170 130 132 150 Z" %s/>'
                '<path d="M150 96 C168 110 168 140 146 156" fill="none" stroke="%s" stroke-width="5" stroke-opacity=".5" stroke-linecap="round"/>') % (
                    fill(c), tip or CREAM)
    if kind == "curly":  # piglet
        return '<path d="M134 160 c14 -4 22 4 16 12 c-6 8 -18 0 -10 -8 c6 -6 20 -6 24 -14" fill="none" stroke="%s" stroke-width="5" stroke-linecap="round"/>' % NAVY
    if kind == "stub":  # bunny, bear
        return '<circle cx="140" cy="168" r="15" %s/>' % fill(tip or CREAM)
    if kind == "striped":  # zebra-like long striped
        return ('<path d="M128 170 C170 172 182 140 170 108" fill="none" stroke="%s" stroke-width="14" stroke-linecap="round"/>'
                '<path d="M128 170 C170 172 182 140 170 108" fill="none" stroke="%s" stroke-width="6" stroke-linecap="round"/>'
                '<path d="M170 96 C182 100 184 116 172 122 C162 116 160 102 170 96 Z" %s/>') % (NAVY, c, fill(NAVY))
    return ""


def quadruped(name, c, belly, inner, ear, tailkind=None, tailc=None, tailtip=None, mouth="nose",
              muzzle=None, pattern=None, extra_back="", extra_front="", horn=None, head_r=50):
    """The chibi standing animal: big round head over a small round body, stubby arms and feet."""
    hx, hy = 100, 82
    back = []
    back.append(tail(tailkind, tailc or c, tailtip) if tailkind else "")
    back.append(extra_back)
    back.append(horns(horn, hx, hy) if horn else "")
    if ear not in ("floppy",):
        back.append(ears(ear, c, inner, hx, hy, head_r))
    body = []
    # feet and body
    body.append('<ellipse cx="80" cy="188" rx="17" ry="9" %s/>' % fill(inner if ear != "pointy" else c))
    body.append('<ellipse cx="120" cy="188" rx="17" ry="9" %s/>' % fill(inner if ear != "pointy" else c))
    body.append('<ellipse cx="100" cy="154" rx="40" ry="34" %s/>' % fill(c))
    body.append('<ellipse cx="100" cy="160" rx="24" ry="22" %s/>' % plain(belly))
    body.append('<ellipse cx="62" cy="150" rx="11" ry="16" %s transform="rotate(25 62 150)"/>' % fill(c))
    body.append('<ellipse cx="138" cy="150" rx="11" ry="16" %s transform="rotate(-25 138 150)"/>' % fill(c))
    # head
    head = ['<circle cx="%g" cy="%g" r="%g" %s/>' % (hx, hy, head_r, fill(c))]
    if pattern:
        head.append(pattern)
    if muzzle:
        head.append('<ellipse cx="%g" cy="%g" rx="26" ry="19" %s/>' % (hx, hy + 16, plain(muzzle)))
    head.append('<circle cx="%g" cy="%g" r="%g" fill="none" %s/>' % (hx, hy, head_r, OUT))
    if ear == "floppy":
        head.append(ears(ear, c, inner, hx, hy, head_r))
    head.append(gloss(hx - 20, hy - 32, 18, 7))
    head.append(face(hx, hy, 1.0, mouth))
    head.append(extra_front)
    return "\n".join(back + body + head)


def spots(color, pts, r=6):
    return "\n".join('<circle cx="%g" cy="%g" r="%g" %s/>' % (x, y, r, plain(color)) for x, y in pts)


# ---- the special shapes ----

def bird(c, belly, beak, wing, crest="", feet="#ff922b", eyes="dot", extra=""):
    return "\n".join([
        crest,
        '<path d="M80 180 l-12 14 h26 z M120 180 l-12 14 h26 z" %s/>' % fill(feet, 'stroke-width="5"'),
        '<path d="M40 124 C22 140 26 164 46 170 C44 152 48 138 40 124 Z" %s/>' % fill(wing),
        '<path d="M160 124 C178 140 174 164 154 170 C156 152 152 138 160 124 Z" %s/>' % fill(wing),
        '<ellipse cx="100" cy="118" rx="64" ry="70" %s/>' % fill(c),
        '<ellipse cx="100" cy="146" rx="40" ry="36" %s/>' % plain(belly),
        '<ellipse cx="100" cy="118" rx="64" ry="70" fill="none" %s/>' % OUT,
        gloss(78, 66, 20, 8),
        face(100, 100, 1.0, "none", eyes),
        '<path d="M88 112 L112 112 L100 128 Z" %s/>' % fill(beak, 'stroke-width="5"'),
        extra,
    ])


def octopus():
    legs = []
    for i, x in enumerate((36, 62, 88, 112, 138, 164)):
        bend = -1 if i % 2 else 1
        legs.append('<path d="M%g 130 C%g 160 %g 176 %g 190" fill="none" stroke="%s" stroke-width="22" stroke-linecap="round"/>' % (
            x, x - bend * 14, x + bend * 10, x - bend * 6, NAVY))
        legs.append('<path d="M%g 130 C%g 160 %g 176 %g 190" fill="none" stroke="#f783ac" stroke-width="11" stroke-linecap="round"/>' % (
            x, x - bend * 14, x + bend * 10, x - bend * 6))
    return "\n".join(legs + [
        '<ellipse cx="100" cy="92" rx="66" ry="68" %s/>' % fill("#f783ac"),
        spots("#fcc2d7", [(70, 52), (132, 60), (148, 92)], 8),
        gloss(78, 46, 20, 8),
        face(100, 100, 1.0, "open"),
    ])


def crab():
    return "\n".join([
        # claws up high: the clue when it hides
        '<path d="M52 110 L40 64" stroke="%s" stroke-width="16" stroke-linecap="round"/>' % NAVY,
        '<path d="M148 110 L160 64" stroke="%s" stroke-width="16" stroke-linecap="round"/>' % NAVY,
        '<path d="M52 110 L40 64 M148 110 L160 64" stroke="#ff6b6b" stroke-width="7" stroke-linecap="round"/>',
        '<path d="M40 66 C14 54 16 18 36 12 L42 38 L56 22 C70 36 62 62 40 66 Z" %s/>' % fill("#ff6b6b"),
        '<path d="M160 66 C186 54 184 18 164 12 L158 38 L144 22 C130 36 138 62 160 66 Z" %s/>' % fill("#ff6b6b"),
        '<path d="M50 160 L22 178 M56 172 L34 194 M150 160 L178 178 M144 172 L166 194" stroke="%s" stroke-width="14" stroke-linecap="round"/>' % NAVY,
        '<path d="M50 160 L22 178 M56 172 L34 194 M150 160 L178 178 M144 172 L166 194" stroke="#ff6b6b" stroke-width="6" stroke-linecap="round"/>',
        '<ellipse cx="100" cy="138" rx="70" ry="50" %s/>' % fill("#ff6b6b"),
        '<path d="M78 92 L74 70 M122 92 L126 70" stroke="%s" stroke-width="6" stroke-linecap="round"/>' % NAVY,
        '<circle cx="74" cy="66" r="13" %s/>' % fill(WHITE, 'stroke-width="5"'),
        '<circle cx="126" cy="66" r="13" %s/>' % fill(WHITE, 'stroke-width="5"'),
        '<circle cx="76" cy="66" r="6.5" %s/><circle cx="124" cy="66" r="6.5" %s/>' % (plain(NAVY), plain(NAVY)),
        '<ellipse cx="62" cy="146" rx="9" ry="6" %s/><ellipse cx="138" cy="146" rx="9" ry="6" %s/>' % (
            plain(PINK, 'fill-opacity=".8"'), plain(PINK, 'fill-opacity=".8"')),
        '<path d="M90 142 Q100 152 110 142" fill="none" stroke="%s" stroke-width="4" stroke-linecap="round"/>' % NAVY,
        gloss(80, 106, 22, 7),
    ])


def fish(c, stripe, fin):
    return "\n".join([
        # tail fin on the right, dorsal fin on top: the clues
        '<path d="M150 110 L194 70 C198 100 198 130 194 160 Z" %s/>' % fill(fin),
        '<path d="M70 62 C90 20 130 24 140 64 Z" %s/>' % fill(fin),
        '<ellipse cx="96" cy="116" rx="70" ry="58" %s/>' % fill(c),
        '<path d="M112 62 C100 90 100 140 112 170 L132 164 C120 140 120 92 132 70 Z" %s/>' % fill(stripe, 'stroke-width="4"'),
        '<ellipse cx="96" cy="116" rx="70" ry="58" fill="none" %s/>' % OUT,
        '<path d="M100 150 C110 170 128 176 132 172 C124 160 116 150 100 150 Z" %s/>' % fill(fin, 'stroke-width="4"'),
        '<path d="M96 184 l0 10" stroke="none"/>',
        gloss(70, 78, 20, 7),
        face(70, 112, 0.8, "open"),
        '<circle cx="100" cy="196" r="1" fill="none"/>',
    ])


def whale():
    return "\n".join([
        # the water spout on top is the clue
        '<path d="M100 52 C96 30 84 20 70 18 M100 52 C104 30 116 20 130 18 M100 52 L100 12" fill="none" stroke="%s" stroke-width="14" stroke-linecap="round"/>' % NAVY,
        '<path d="M100 52 C96 30 84 20 70 18 M100 52 C104 30 116 20 130 18 M100 52 L100 12" fill="none" stroke="#a5d8ff" stroke-width="7" stroke-linecap="round"/>',
        '<path d="M156 132 C176 126 190 104 196 86 C184 90 172 96 166 104 C168 92 164 80 156 74 C154 94 150 112 150 128 Z" %s/>' % fill("#4dabf7"),
        '<path d="M20 130 C20 84 58 56 100 56 C148 56 170 96 166 138 C162 172 132 192 96 192 C52 192 20 170 20 130 Z" %s/>' % fill("#4dabf7"),
        '<path d="M30 150 C44 176 70 188 96 188 C128 188 150 174 160 152 C120 164 70 164 30 150 Z" %s/>' % plain("#d0ebff"),
        '<path d="M20 130 C20 84 58 56 100 56 C148 56 170 96 166 138 C162 172 132 192 96 192 C52 192 20 170 20 130 Z" fill="none" %s/>' % OUT,
        gloss(70, 78, 22, 8),
        face(84, 118, 1.0, "smile"),
    ])


def turtle():
    return "\n".join([
        '<ellipse cx="58" cy="180" rx="18" ry="11" %s/>' % fill("#8ce99a"),
        '<ellipse cx="142" cy="180" rx="18" ry="11" %s/>' % fill("#8ce99a"),
        '<path d="M170 150 L190 156 L172 166 Z" %s/>' % fill("#8ce99a", 'stroke-width="5"'),
        # a hexagon-patterned dome shell: the clue
        '<path d="M24 168 C24 100 60 70 112 70 C160 70 184 110 184 168 Z" %s/>' % fill("#51cf66"),
        '<path d="M70 168 L80 120 L128 120 L140 168 M80 120 L62 90 M128 120 L150 92 M104 72 L104 120" fill="none" stroke="#2b8a3e" stroke-width="6" stroke-linecap="round" stroke-linejoin="round"/>',
        '<path d="M24 168 C24 100 60 70 112 70 C160 70 184 110 184 168 Z" fill="none" %s/>' % OUT,
        '<rect x="20" y="160" width="168" height="18" rx="9" %s/>' % fill("#ffd43b"),
        '<circle cx="40" cy="118" r="34" %s/>' % fill("#8ce99a"),
        face(40, 118, 0.7, "smile"),
        gloss(86, 86, 22, 7),
    ])


def seal():
    return "\n".join([
        '<path d="M150 176 L190 160 L184 192 Z" %s/>' % fill("#868e96"),
        '<path d="M48 190 C30 150 40 80 100 70 C150 62 168 120 156 190 Z" %s/>' % fill("#adb5bd"),
        '<ellipse cx="100" cy="160" rx="34" ry="26" %s/>' % plain("#e9ecef"),
        '<path d="M48 190 C30 150 40 80 100 70 C150 62 168 120 156 190 Z" fill="none" %s/>' % OUT,
        '<ellipse cx="54" cy="170" rx="12" ry="22" %s transform="rotate(30 54 170)"/>' % fill("#868e96"),
        '<ellipse cx="146" cy="170" rx="12" ry="22" %s transform="rotate(-30 146 170)"/>' % fill("#868e96"),
        # a red ball on its nose: the clue
        '<circle cx="100" cy="30" r="22" %s/>' % fill("#ff6b6b"),
        '<path d="M82 22 Q100 10 118 22" fill="none" stroke="#fff" stroke-width="6" stroke-linecap="round"/>',
        face(100, 108, 1.0, "nose"),
        '<path d="M76 118 L50 112 M76 124 L52 128 M124 118 L150 112 M124 124 L148 128" stroke="%s" stroke-width="3" stroke-linecap="round"/>' % NAVY,
        gloss(80, 84, 18, 6),
    ])


def ghost():
    return "\n".join([
        '<path d="M34 190 L34 96 C34 50 64 20 100 20 C136 20 166 50 166 96 L166 190 L144 174 L122 192 L100 174 L78 192 L56 174 Z" %s/>' % fill(WHITE),
        '<ellipse cx="44" cy="120" rx="12" ry="20" %s transform="rotate(-30 44 120)"/>' % fill(WHITE),
        '<ellipse cx="156" cy="120" rx="12" ry="20" %s transform="rotate(30 156 120)"/>' % fill(WHITE),
        # a little orange bow on its head: the clue
        '<path d="M100 28 L72 12 L72 44 Z M100 28 L128 12 L128 44 Z" %s/>' % fill("#ffa94d", 'stroke-width="5"'),
        '<circle cx="100" cy="28" r="8" %s/>' % fill("#ff922b", 'stroke-width="5"'),
        face(100, 96, 1.0, "open"),
    ])


def bat():
    return "\n".join([
        '<path d="M70 120 C40 84 16 90 6 104 C20 110 22 124 16 136 C30 130 40 138 42 150 C50 140 62 142 70 150 Z" %s/>' % fill("#7048e8"),
        '<path d="M130 120 C160 84 184 90 194 104 C180 110 178 124 184 136 C170 130 160 138 158 150 C150 140 138 142 130 150 Z" %s/>' % fill("#7048e8"),
        '<path d="M64 66 L58 20 L90 48 Z M136 66 L142 20 L110 48 Z" %s/>' % fill("#9775fa"),
        '<path d="M84 184 l-6 10 M116 184 l6 10" stroke="%s" stroke-width="6" stroke-linecap="round"/>' % NAVY,
        '<ellipse cx="100" cy="150" rx="34" ry="36" %s/>' % fill("#9775fa"),
        '<circle cx="100" cy="86" r="46" %s/>' % fill("#9775fa"),
        gloss(80, 58, 16, 6),
        face(100, 88, 0.95, "smile"),
        '<path d="M92 106 l3 7 l3 -7 M102 106 l3 7 l3 -7" fill="#fff" stroke="%s" stroke-width="2"/>' % NAVY,
    ])


def spider():
    legs = []
    for sx in (-1, 1):
        for i, (y, dy) in enumerate(((110, -30), (126, -8), (142, 14), (156, 34))):
            x0 = 100 + sx * 44
            legs.append('<path d="M%g %g q%g %g %g %g" fill="none" stroke="%s" stroke-width="8" stroke-linecap="round"/>' % (
                x0, y, sx * 30, dy - 20, sx * 50, dy + 20 if i > 1 else dy, NAVY))
    return "\n".join(legs + [
        '<path d="M100 6 L100 50" stroke="#ced4da" stroke-width="4"/>',
        '<circle cx="100" cy="130" r="56" %s/>' % fill("#9775fa"),
        # a pink hat with a pom-pom: the clue
        '<path d="M66 84 Q100 30 134 84 Z" %s/>' % fill("#f783ac"),
        '<circle cx="100" cy="48" r="10" %s/>' % fill("#ffd43b", 'stroke-width="5"'),
        face(100, 132, 1.0, "open"),
        gloss(76, 100, 16, 6),
    ])


def pumpkin_kid():
    """A little monster: one big eye, a spring antenna, green and round."""
    return "\n".join([
        '<path d="M100 52 C90 40 112 32 100 18" fill="none" stroke="%s" stroke-width="6" stroke-linecap="round"/>' % NAVY,
        '<circle cx="100" cy="16" r="12" %s/>' % fill("#ffd43b", 'stroke-width="5"'),
        '<path d="M56 74 L40 42 L74 58 Z M144 74 L160 42 L126 58 Z" %s/>' % fill("#94d82d", 'stroke-width="5"'),
        '<ellipse cx="74" cy="188" rx="20" ry="10" %s/>' % fill("#66a80f"),
        '<ellipse cx="126" cy="188" rx="20" ry="10" %s/>' % fill("#66a80f"),
        '<ellipse cx="100" cy="122" rx="66" ry="68" %s/>' % fill("#94d82d"),
        '<circle cx="100" cy="104" r="26" %s/>' % fill(WHITE),
        '<circle cx="100" cy="106" r="13" %s/>' % plain(NAVY),
        '<circle cx="104" cy="101" r="4" %s/>' % plain(WHITE),
        '<ellipse cx="58" cy="130" rx="9" ry="6" %s/><ellipse cx="142" cy="130" rx="9" ry="6" %s/>' % (
            plain(PINK, 'fill-opacity=".8"'), plain(PINK, 'fill-opacity=".8"')),
        '<path d="M82 146 Q100 164 118 146 Z" fill="#e8590c" stroke="%s" stroke-width="4" stroke-linejoin="round"/>' % NAVY,
        gloss(72, 72, 18, 7),
    ])


def snowman():
    return "\n".join([
        '<circle cx="100" cy="150" r="46" %s/>' % fill(WHITE),
        '<circle cx="100" cy="140" r="6" %s/><circle cx="100" cy="164" r="6" %s/>' % (plain(NAVY), plain(NAVY)),
        '<path d="M56 130 L20 110 M144 130 L180 110 M28 114 L22 100 M172 114 L178 100" stroke="#a9743b" stroke-width="6" stroke-linecap="round"/>',
        '<circle cx="100" cy="78" r="40" %s/>' % fill(WHITE),
        '<path d="M64 106 Q100 124 136 106 L136 118 Q100 136 64 118 Z" %s/>' % fill("#ff6b6b", 'stroke-width="5"'),
        # a tall blue top hat: the clue
        '<rect x="56" y="40" width="88" height="12" rx="6" %s/>' % fill("#4dabf7"),
        '<rect x="70" y="4" width="60" height="42" rx="8" %s/>' % fill("#4dabf7"),
        '<rect x="70" y="30" width="60" height="8" %s/>' % plain("#ffd43b"),
        face(100, 76, 0.8, "smile"),
        '<path d="M100 82 L126 88 L100 92 Z" %s/>' % fill("#ff922b", 'stroke-width="4"'),
    ])


def gingerbread():
    body = "M100 20 C128 20 140 40 138 62 C136 74 130 80 124 84 L168 96 C182 100 182 122 168 124 L132 120 L134 144 L154 180 C160 194 140 200 132 188 L100 158 L68 188 C60 200 40 194 46 180 L66 144 L68 120 L32 124 C18 122 18 100 32 96 L76 84 C70 80 64 74 62 62 C60 40 72 20 100 20 Z"
    return "\n".join([
        '<path d="%s" %s/>' % (body, fill("#d9844a")),
        '<path d="M38 104 q6 8 0 14 M162 104 q-6 8 0 14 M58 182 q8 -2 8 -10 M142 182 q-8 -2 -8 -10 M80 30 Q100 20 120 30" fill="none" stroke="#fff" stroke-width="5" stroke-linecap="round"/>',
        '<circle cx="100" cy="108" r="7" %s/><circle cx="100" cy="130" r="7" %s/>' % (fill("#51cf66", 'stroke-width="3"'), fill("#ff6b6b", 'stroke-width="3"')),
        face(100, 56, 0.75, "smile"),
    ])


def robot():
    return "\n".join([
        '<path d="M100 40 L100 16" stroke="%s" stroke-width="6"/>' % NAVY,
        '<circle cx="100" cy="14" r="10" %s/>' % fill("#ff6b6b", 'stroke-width="5"'),
        '<rect x="70" y="176" width="22" height="18" rx="6" %s/><rect x="108" y="176" width="22" height="18" rx="6" %s/>' % (fill("#868e96"), fill("#868e96")),
        '<rect x="28" y="124" width="22" height="40" rx="11" %s/><rect x="150" y="124" width="22" height="40" rx="11" %s/>' % (fill("#74c0fc"), fill("#74c0fc")),
        '<rect x="52" y="116" width="96" height="66" rx="22" %s/>' % fill("#74c0fc"),
        '<rect x="78" y="132" width="44" height="30" rx="10" %s/>' % fill("#fff3bf", 'stroke-width="4"'),
        '<circle cx="90" cy="147" r="5" %s/><circle cx="110" cy="147" r="5" %s/>' % (plain("#ff6b6b"), plain("#51cf66")),
        '<rect x="40" y="40" width="120" height="84" rx="30" %s/>' % fill("#4dabf7"),
        '<rect x="30" y="66" width="14" height="30" rx="7" %s/><rect x="156" y="66" width="14" height="30" rx="7" %s/>' % (fill("#ffd43b"), fill("#ffd43b")),
        gloss(76, 54, 20, 6),
        face(100, 84, 0.9, "smile", "ring"),
    ])


def duck():
    return "\n".join([
        '<path d="M146 124 C170 112 186 118 186 100 C176 118 160 108 148 110 Z" %s/>' % fill("#ffd43b"),
        '<path d="M20 150 C20 116 60 106 100 110 C146 114 176 122 176 152 C176 182 140 194 98 194 C54 194 20 182 20 150 Z" %s/>' % fill("#ffd43b"),
        '<path d="M80 136 C104 126 134 134 140 156 C118 164 96 160 80 136 Z" %s/>' % fill("#fcc419", 'stroke-width="5"'),
        '<circle cx="70" cy="78" r="46" %s/>' % fill("#ffd43b"),
        # a little sailor cap: the clue
        '<path d="M36 52 C46 20 96 20 106 52 Z" %s/>' % fill("#4dabf7"),
        '<rect x="30" y="46" width="82" height="12" rx="6" %s/>' % fill(WHITE, 'stroke-width="5"'),
        face(66, 82, 0.8, "none"),
        '<path d="M20 96 C6 96 4 84 14 80 C24 86 36 88 40 90 Z" %s/>' % fill("#ff922b", 'stroke-width="5"'),
        gloss(56, 62, 14, 5),
    ])


def dino():
    spikes = "".join('<path d="M%g %g l14 -24 l14 24 Z" %s/>' % (x, y, fill("#ffa94d", 'stroke-width="5"')) for x, y in ((56, 44), (84, 28), (114, 32), (140, 52)))
    return "\n".join([
        spikes,
        '<path d="M136 160 C170 160 190 150 196 128 C180 140 160 142 140 140 Z" %s/>' % fill("#51cf66"),
        '<ellipse cx="78" cy="188" rx="18" ry="10" %s/><ellipse cx="122" cy="188" rx="18" ry="10" %s/>' % (fill("#40c057"), fill("#40c057")),
        '<ellipse cx="100" cy="154" rx="42" ry="36" %s/>' % fill("#51cf66"),
        '<ellipse cx="100" cy="160" rx="26" ry="24" %s/>' % plain("#d3f9d8"),
        '<ellipse cx="100" cy="86" rx="58" ry="48" %s/>' % fill("#51cf66"),
        spots("#8ce99a", [(64, 66), (138, 70)], 8),
        gloss(80, 56, 18, 6),
        face(100, 90, 1.0, "open"),
    ])


def teddy():
    return quadruped("teddy", "#c08457", "#f3d9b1", "#f3d9b1", "round", mouth="nose", muzzle="#f3d9b1",
                     extra_front='<path d="M76 134 L100 142 L124 134 L124 152 L100 144 L76 152 Z" %s/>' % fill("#ff6b6b", 'stroke-width="4"'))


def penguin():
    return "\n".join([
        '<path d="M78 184 l-14 10 h28 z M122 184 l-14 10 h28 z" %s/>' % fill("#ff922b", 'stroke-width="5"'),
        '<ellipse cx="34" cy="130" rx="12" ry="30" %s transform="rotate(20 34 130)"/>' % fill("#364fc7"),
        '<ellipse cx="166" cy="130" rx="12" ry="30" %s transform="rotate(-20 166 130)"/>' % fill("#364fc7"),
        '<ellipse cx="100" cy="116" rx="62" ry="74" %s/>' % fill("#364fc7"),
        '<path d="M60 110 C60 84 80 74 100 86 C120 74 140 84 140 110 C148 150 130 180 100 180 C70 180 52 150 60 110 Z" %s/>' % plain(WHITE),
        # a red bobble hat: the clue
        '<path d="M48 70 C52 30 148 30 152 70 Z" %s/>' % fill("#ff6b6b"),
        '<rect x="42" y="62" width="116" height="16" rx="8" %s/>' % fill(WHITE, 'stroke-width="5"'),
        '<circle cx="100" cy="30" r="14" %s/>' % fill(WHITE, 'stroke-width="5"'),
        face(100, 110, 0.9, "none"),
        '<path d="M90 118 L110 118 L100 132 Z" %s/>' % fill("#ffa94d", 'stroke-width="4"'),
    ])


def owl():
    return bird("#a9743b", "#f3d9b1", "#ffa94d", "#8c5a2b", eyes="ring", feet="#ffa94d",
                crest='<path d="M44 64 L34 22 L74 50 Z M156 64 L166 22 L126 50 Z" %s/>' % fill("#a9743b"),
                extra='<path d="M80 150 q6 6 12 0 M100 162 q6 6 12 0 M90 138 q6 6 12 0 M108 146 q6 6 12 0" fill="none" stroke="#8c5a2b" stroke-width="4" stroke-linecap="round"/>')


def hen():
    comb = '<path d="M82 54 C74 30 92 24 98 40 C100 18 120 20 114 44 C126 32 140 44 124 60 Z" %s/>' % fill("#ff6b6b")
    return bird(WHITE, "#fff8e7", "#ffa94d", "#f1f3f5", crest=comb,
                extra='<path d="M96 128 C92 146 108 146 104 128 Z" %s/>' % fill("#ff6b6b", 'stroke-width="4"'))


def cat(c="#495057", inner="#f783ac", belly="#868e96"):
    return quadruped("cat", c, belly, inner, "pointy", tailkind="long", mouth="smile",
                     extra_front='<path d="M58 96 L36 92 M58 104 L38 108 M142 96 L164 92 M142 104 L162 108" stroke="#fff8e7" stroke-width="3" stroke-linecap="round"/>'
                                 '<path d="M64 136 Q100 150 136 136" fill="none" stroke="#ff922b" stroke-width="8" stroke-linecap="round"/>'
                                 '<circle cx="100" cy="146" r="7" %s/>' % fill("#ffd43b", 'stroke-width="3"'))


def lion():
    mane = "".join('<circle cx="%g" cy="%g" r="20" %s/>' % (
        100 + 58 * __import__("math").cos(a), 82 + 58 * __import__("math").sin(a), fill("#e8590c")) for a in [i * 0.5236 for i in range(12)])
    return quadruped("lion", "#ffc94d", "#fff3bf", "#fff3bf", "round", tailkind="tuft", tailtip="#e8590c",
                     muzzle="#fff3bf", extra_back=mane, head_r=46)


def cheetah():
    pat = spots("#a9743b", [(64, 58), (84, 40), (118, 42), (136, 62), (60, 92), (142, 96)], 5.5)
    return quadruped("cheetah", "#ffd43b", "#fff8e7", "#fff8e7", "small", tailkind="spotted", muzzle="#fff8e7",
                     pattern=pat,
                     extra_front='<path d="M80 78 C78 92 72 100 70 108 M120 78 C122 92 128 100 130 108" fill="none" stroke="%s" stroke-width="4" stroke-linecap="round"/>' % NAVY)


def zebra():
    stripes = '<path d="M60 48 L80 64 M52 72 L74 80 M140 48 L120 64 M148 72 L126 80 M100 32 L100 52" stroke="%s" stroke-width="8" stroke-linecap="round"/>' % NAVY
    mane = '<path d="M80 36 C84 16 116 16 120 36 L112 30 L106 40 L100 28 L94 40 L88 30 Z" %s/>' % fill(NAVY)
    return quadruped("zebra", WHITE, "#e9ecef", "#ced4da", "pointy", tailkind="striped", tailc=WHITE,
                     muzzle="#ced4da", pattern=stripes, extra_back=mane)


def elephant():
    trunk = ('<path d="M100 100 C100 130 96 150 78 150" fill="none" stroke="%s" stroke-width="26" stroke-linecap="round"/>'
             '<path d="M100 100 C100 130 96 150 78 150" fill="none" stroke="#adb5bd" stroke-width="14" stroke-linecap="round"/>') % NAVY
    return quadruped("elephant", "#adb5bd", "#dee2e6", "#f3a3bf", "elephant", tailkind="tuft", mouth="none",
                     extra_front=trunk)


def giraffe():
    pat = spots("#e8590c", [(70, 56), (130, 56), (100, 40), (62, 96), (138, 96)], 8)
    neck = '<rect x="84" y="100" width="32" height="40" %s/>' % fill("#ffd43b")
    return quadruped("giraffe", "#ffd43b", "#fff3bf", "#ffa94d", "small", tailkind="tuft", tailtip="#a9743b",
                     muzzle="#ffe8cc", pattern=pat, horn="ossicones", extra_back=neck)


def monkey():
    return quadruped("monkey", "#a9743b", "#f3d9b1", "#f3d9b1", "round", tailkind="long", mouth="smile",
                     muzzle="#f3d9b1",
                     extra_back='<path d="M100 30 C94 14 110 8 106 24" fill="none" stroke="%s" stroke-width="5"/>' % NAVY,
                     extra_front='<path d="M60 62 C70 42 90 40 100 56 C110 40 130 42 140 62 C146 80 130 80 100 74 C70 80 54 80 60 62 Z" %s/>' % plain("#f3d9b1", 'fill-opacity=".9"'))


def bunny():
    return quadruped("bunny", WHITE, "#fff0f6", "#fcc2d7", "long", tailkind="stub", mouth="nose",
                     extra_front='<path d="M96 112 l0 8 h8 l0 -8" fill="#fff" stroke="%s" stroke-width="3"/>' % NAVY)


def kitty():
    return cat("#ffa94d", "#fff8e7", "#fff3bf")


def puppy():
    return quadruped("puppy", "#f3d9b1", "#fff8e7", "#a9743b", "floppy", tailkind="long", tailc="#f3d9b1",
                     muzzle="#fff8e7",
                     pattern='<ellipse cx="126" cy="64" rx="18" ry="15" %s/>' % plain("#a9743b"),
                     extra_front='<path d="M66 134 Q100 148 134 134" fill="none" stroke="#4dabf7" stroke-width="8" stroke-linecap="round"/>')


def piglet():
    snout = ('<ellipse cx="100" cy="98" rx="20" ry="14" %s/>'
             '<ellipse cx="93" cy="98" rx="3.5" ry="5" %s/><ellipse cx="107" cy="98" rx="3.5" ry="5" %s/>') % (
                 fill("#faa2c1", 'stroke-width="4"'), plain(NAVY), plain(NAVY))
    return quadruped("piglet", "#fcc2d7", "#ffdeeb", "#f783ac", "pointy", tailkind="curly", mouth="none",
                     extra_front=snout + '<path d="M90 114 Q100 120 110 114" fill="none" stroke="%s" stroke-width="4" stroke-linecap="round"/>' % NAVY)


def cow():
    pat = '<path d="M56 56 C66 40 84 46 80 62 C76 74 58 72 56 56 Z" %s/>' % plain(NAVY)
    return quadruped("cow", WHITE, "#ffdeeb", "#fcc2d7", "small", tailkind="tuft", mouth="none", horn="cow",
                     muzzle="#fcc2d7", pattern=pat,
                     extra_front=('<ellipse cx="92" cy="102" rx="3.5" ry="5" %s/><ellipse cx="108" cy="102" rx="3.5" ry="5" %s/>'
                                  '<path d="M92 112 Q100 118 108 112" fill="none" stroke="%s" stroke-width="4" stroke-linecap="round"/>'
                                  '<path d="M100 134 L100 142" stroke="%s" stroke-width="4"/><circle cx="100" cy="150" r="9" %s/>') % (
                         plain(NAVY), plain(NAVY), NAVY, NAVY, fill("#ffd43b", 'stroke-width="4"')))


def sheep():
    wool = "".join('<circle cx="%g" cy="%g" r="17" %s/>' % (
        100 + 50 * __import__("math").cos(a), 78 + 50 * __import__("math").sin(a), fill(CREAM)) for a in [i * 0.6283 for i in range(10)])
    return quadruped("sheep", "#495057", "#f8f9fa", "#868e96", "small", tailkind="stub", mouth="smile",
                     extra_back=wool, head_r=40,
                     extra_front='<path d="M74 52 C80 36 120 36 126 52 C116 46 84 46 74 52 Z" %s/>' % fill(CREAM, 'stroke-width="4"'))


def mouse():
    return quadruped("mouse", "#ced4da", "#f8f9fa", "#fcc2d7", "big", tailkind="long", tailc="#f783ac",
                     mouth="nose",
                     extra_front='<path d="M62 98 L40 92 M62 106 L42 110 M138 98 L160 92 M138 106 L158 110" stroke="%s" stroke-width="3" stroke-linecap="round"/>' % NAVY)


def reindeer():
    return quadruped("reindeer", "#c08457", "#f3d9b1", "#f3d9b1", "small", tailkind="stub", mouth="smile",
                     horn="antlers", muzzle="#f3d9b1",
                     extra_front='<circle cx="100" cy="96" r="11" %s/>' % fill("#ff6b6b", 'stroke-width="4"'))


def polarbear():
    return quadruped("polarbear", "#f8f9fa", "#ffffff", "#d0ebff", "round", tailkind="stub", mouth="nose",
                     muzzle=WHITE,
                     extra_front=('<path d="M60 132 Q100 150 140 132 L140 146 Q100 164 60 146 Z" %s/>'
                                  '<path d="M124 142 L132 176 L146 172 L138 140 Z" %s/>') % (
                         fill("#51cf66", 'stroke-width="4"'), fill("#51cf66", 'stroke-width="4"')))


def squirrel():
    return quadruped("squirrel", "#e8590c", "#ffe8cc", "#ffe8cc", "pointy", tailkind="fluffy", tailc="#ff922b",
                     mouth="smile", muzzle="#ffe8cc",
                     extra_front='<ellipse cx="100" cy="150" rx="14" ry="12" %s/><path d="M88 142 Q100 134 112 142" fill="#a9743b" stroke="%s" stroke-width="4"/>' % (
                         fill("#c08457", 'stroke-width="4"'), NAVY))


def clownfish():
    return fish("#ff922b", WHITE, "#ff6b6b")


def parrot():
    crest = '<path d="M86 50 C80 20 96 10 100 30 C104 8 124 14 112 48 Z" %s/>' % fill("#51cf66")
    return bird("#ff6b6b", "#ffd43b", "#fff3bf", "#4dabf7", crest=crest, feet="#868e96")


# The library: name -> (theme, drawing, what shows when it hides).
CREATURES = [
    # sea
    ("octopus", "sea", octopus, "pink round head and curly tentacles"),
    ("crab", "sea", crab, "two red claws held up"),
    ("clownfish", "sea", clownfish, "orange tail fin with a white stripe"),
    ("whale", "sea", whale, "a water spout"),
    ("turtle", "sea", turtle, "a green patterned shell"),
    ("seal", "sea", seal, "a red ball balanced on the nose"),
    # animals
    ("cheetah", "cheetah", cheetah, "a spotted tail with a dark tip"),
    ("lion", "cheetah", lion, "a shaggy orange mane"),
    ("elephant", "cheetah", elephant, "big grey ears"),
    ("giraffe", "cheetah", giraffe, "two knobbly horns on a spotted head"),
    ("zebra", "cheetah", zebra, "black and white striped ears and mane"),
    ("monkey", "cheetah", monkey, "a long curly tail"),
    # kids playroom
    ("teddy", "kidscafe", teddy, "round brown ears"),
    ("robot", "kidscafe", robot, "an antenna with a red light"),
    ("bunny", "kidscafe", bunny, "long pink-lined ears"),
    ("dino", "kidscafe", dino, "orange spikes on a green back"),
    ("duck", "kidscafe", duck, "a blue sailor cap"),
    ("kitty", "kidscafe", kitty, "orange pointy ears"),
    # market
    ("puppy", "market", puppy, "floppy brown ears and a wagging tail"),
    ("piglet", "market", piglet, "a curly tail"),
    ("hen", "market", hen, "a red comb"),
    ("cow", "market", cow, "two little horns"),
    ("sheep", "market", sheep, "fluffy cream wool"),
    ("mouse", "market", mouse, "big round ears"),
    # halloween
    ("ghost", "halloween", ghost, "a white head with an orange bow"),
    ("bat", "halloween", bat, "purple pointy wings"),
    ("blackcat", "halloween", cat, "dark pointy ears"),
    ("owl", "halloween", owl, "tufted ears and round eyes"),
    ("spider", "halloween", spider, "a pink hat on a thread"),
    ("monster", "halloween", pumpkin_kid, "a green head with a spring antenna"),
    # christmas
    ("reindeer", "xmas", reindeer, "branching antlers"),
    ("snowman", "xmas", snowman, "a blue top hat"),
    ("penguin", "xmas", penguin, "a red bobble hat"),
    ("polarbear", "xmas", polarbear, "round white ears"),
    ("gingerbread", "xmas", gingerbread, "a gingerbread arm with icing"),
    ("squirrel", "xmas", squirrel, "a big bushy orange tail"),
]

EXTRAS = [("parrot", None, parrot, "")]


def main():
    root = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
    out = sys.argv[1] if len(sys.argv) > 1 else os.path.join(root, "art", "creatures")
    os.makedirs(out, exist_ok=True)
    for name, theme, draw, clue in CREATURES:
        body = draw()
        svg = ('<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 200 200" width="200" height="200">\n'
               '  <!-- %s (%s board). When it hides, it shows %s. Written by tools/creatures/make_creatures.py. -->\n'
               '  <g id="%s">\n%s\n  </g>\n</svg>\n') % (name, theme, clue, name, body)
        with open(os.path.join(out, name + ".svg"), "w", encoding="utf-8") as f:
            f.write(svg)
    print("%d creatures in %s" % (len(CREATURES), out))


if __name__ == "__main__":
    main()
