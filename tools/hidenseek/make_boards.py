#!/usr/bin/env python3
"""Writes the six hide-and-seek boards from the table below.

For each board NAME (sea, cheetah, kidscafe, market, halloween, xmas) it writes the puzzle kit's
input, art/hidenseek/NAME.svg and NAME.recipe.json, from which the kit's generator renders the
pictures and writes the template "Prefabs/hidenseek/Canvas_hide_seek_NAME":
  bg.backdrop       the backdrop (1560 x 960 around the 1280 x 720 layout, for wide and tall screens)
  area.board        the board's trigger area (the object "board", with its HideNSeekBoard)
  image.place_0K    hiding place K under the board, hidden at start: a cover with its creature
                    peeking out (ears and eyes over the top, or a tail out of the side)
  slot.CREATURE     the rest place of a character; the recipe makes it the character piece
                    (the recipe gives its hiding place), its picture from art/creatures/
It also writes art/hidenseek/glow.svg and shadow.svg, listed in art/manifests/hidenseek.json.

Layout (layout units of the 1280 x 720 canvas, origin at its centre, y up): the board in the
middle, the six characters standing three on each side, clear of the board, of the home button
(top left) and of the cheering chick (above the board).

    python3 tools/hidenseek/make_boards.py
"""

import json
import os

ROOT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
NAVY = "#24305e"
OUT = 'stroke="%s" stroke-width="6" stroke-linejoin="round" stroke-linecap="round"' % NAVY

PLACE_W, PLACE_H = 440, 400
BOARD_POS = (0, -20)  # centre of the board in layout units
PIECE_SIZE = 180
# Rest places of the six characters (centre, layout units), in the order of their hiding places.
REST = [(-400, 150), (-540, -40), (-400, -235), (400, 150), (540, -40), (400, -235)]
BG_W, BG_H = 1560, 960


def f(c, extra=""):
    out = OUT.replace('stroke-width="6" ', "") if "stroke-width" in extra else OUT
    return 'fill="%s" %s %s' % (c, out, extra)


def p(c, extra=""):
    return 'fill="%s" stroke="none" %s' % (c, extra)


# ---- covers: each returns SVG drawn over the creature; `top` is the y of its upper edge ----

def mound(c, top=200, deco="", dark=None):
    d = "M20 396 C16 %d 110 %d 220 %d C330 %d 424 %d 420 396 Z" % (top + 70, top - 10, top, top - 10, top + 70)
    return "\n".join([
        '<path d="%s" %s/>' % (d, f(c)),
        '<path d="M60 380 C90 %d 160 %d 220 %d" fill="none" stroke="%s" stroke-width="10" stroke-linecap="round" stroke-opacity=".35"/>' % (
            top + 60, top + 30, top + 26, "#fff"),
        deco,
    ])


def bush(c="#51cf66", top=190):
    bumps = "".join('<circle cx="%d" cy="%d" r="%d" %s/>' % (x, y, r, f(c)) for x, y, r in (
        (80, top + 80, 70), (160, top + 30, 68), (270, top + 26, 72), (356, top + 84, 66), (220, top + 120, 90)))
    dots = "".join('<circle cx="%d" cy="%d" r="7" %s/>' % (x, y, p("#2f9e44")) for x, y in (
        (120, top + 90), (200, top + 60), (300, top + 80), (250, top + 140), (160, top + 150), (340, top + 140)))
    berries = "".join('<circle cx="%d" cy="%d" r="10" %s/>' % (x, y, f("#ff6b6b", 'stroke-width="4"')) for x, y in (
        (110, top + 40), (330, top + 50), (230, top + 170)))
    return bumps + '<rect x="20" y="%d" width="400" height="%d" rx="20" %s/>' % (top + 120, 396 - top - 120, f(c)) + dots + berries


def box(c, top=200, lid=None, deco="", x0=40, x1=400):
    lid = lid or c
    return "\n".join([
        '<rect x="%d" y="%d" width="%d" height="%d" rx="18" %s/>' % (x0, top + 24, x1 - x0, 396 - top - 24, f(c)),
        '<rect x="%d" y="%d" width="%d" height="48" rx="16" %s/>' % (x0 - 16, top, x1 - x0 + 32, f(lid)),
        '<rect x="%d" y="%d" width="%d" height="12" rx="6" %s/>' % (x0 + 10, top + 10, x1 - x0 - 20, p("#fff", 'fill-opacity=".35"')),
        deco,
    ])


def ribbon(c, top=200):
    return ('<rect x="196" y="%d" width="48" height="%d" %s/>' % (top, 396 - top, f(c, 'stroke-width="5"')) +
            '<path d="M220 %d C180 %d 160 %d 188 %d Z M220 %d C260 %d 280 %d 252 %d Z" %s/>' % (
                top + 4, top - 40, top - 4, top + 4, top + 4, top - 40, top - 4, top + 4, f(c, 'stroke-width="5"')))


def planks(top=200, c="#a9743b"):
    return "".join('<path d="M50 %d L390 %d" stroke="%s" stroke-width="6" stroke-linecap="round"/>' % (y, y, c)
                   for y in range(top + 110, 390, 70))


def curtain(c, c2, top=150):
    """Two drapes on a rod, tied back a little at the bottom."""
    left = "M20 %d L236 %d C226 %d 180 330 150 396 L20 396 Z" % (top, top, top + 110)
    right = "M204 %d L420 %d L420 396 L290 396 C260 330 214 %d 204 %d Z" % (top, top, top + 110, top)
    folds = "".join('<path d="M%d %d C%d %d %d %d %d 390" fill="none" stroke="%s" stroke-width="6" stroke-linecap="round"/>' % (
        x, top + 10, x, top + 120, x + d, 300, x + d, c2) for x, d in ((60, -6), (110, -4), (160, -20), (280, 20), (330, 4), (380, 6)))
    return "\n".join([
        '<path d="%s" %s/>' % (left, f(c)),
        '<path d="%s" %s/>' % (right, f(c)),
        folds,
        '<path d="M%d %d H%d" stroke="%s" stroke-width="22" stroke-linecap="round"/>' % (10, top - 6, 430, NAVY),
        '<path d="M%d %d H%d" stroke="#ffd43b" stroke-width="12" stroke-linecap="round"/>' % (10, top - 6, 430),
    ])


def blades(c, c2, top=170, n=9):
    out = []
    for i in range(n):
        x = 40 + i * 360 / (n - 1)
        h = top + (30 if i % 2 else 0)
        lean = (i % 3 - 1) * 24
        out.append('<path d="M%d 396 C%d %d %d %d %d %d C%d %d %d %d %d 396 Z" %s/>' % (
            x - 26, x - 30, h + 120, x + lean - 10, h + 40, x + lean, h, x + lean + 14, h + 40, x + 30, h + 120, x + 26,
            f(c if i % 2 else c2)))
    return "\n".join(out)


def pot(c, top=200, rim=None, deco=""):
    rim = rim or c
    return "\n".join([
        '<path d="M40 %d C30 300 80 396 220 396 C360 396 410 300 400 %d Z" %s/>' % (top + 20, top + 20, f(c)),
        '<rect x="24" y="%d" width="392" height="44" rx="22" %s/>' % (top, f(rim)),
        '<ellipse cx="140" cy="%d" rx="50" ry="14" %s/>' % (top + 80, p("#fff", 'fill-opacity=".3"')),
        deco,
    ])


def pumpkin(top=200):
    return "\n".join([
        '<path d="M220 %d C236 %d 250 %d 262 %d" fill="none" stroke="%s" stroke-width="18" stroke-linecap="round"/>' % (top + 10, top - 10, top - 20, top - 30, NAVY),
        '<path d="M220 %d C236 %d 250 %d 262 %d" fill="none" stroke="#51cf66" stroke-width="9" stroke-linecap="round"/>' % (top + 10, top - 10, top - 20, top - 30),
        '<ellipse cx="110" cy="%d" rx="100" ry="%d" %s/>' % ((top + 396) / 2 + 6, (396 - top) / 2, f("#ff922b")),
        '<ellipse cx="330" cy="%d" rx="100" ry="%d" %s/>' % ((top + 396) / 2 + 6, (396 - top) / 2, f("#ff922b")),
        '<ellipse cx="220" cy="%d" rx="110" ry="%d" %s/>' % ((top + 396) / 2 + 4, (396 - top) / 2 + 4, f("#ffa94d")),
        '<path d="M170 %d l20 30 h-40 z M270 %d l20 30 h-40 z" %s/>' % (top + 80, top + 80, p("#e8590c")),
        '<path d="M160 %d Q220 %d 280 %d" fill="none" stroke="#e8590c" stroke-width="10" stroke-linecap="round"/>' % (top + 150, top + 190, top + 150),
    ])


def gravestone(top=170):
    return ('<path d="M70 396 L70 %d C70 %d 370 %d 370 %d L370 396 Z" %s/>' % (top + 100, top - 40, top - 40, top + 100, f("#ced4da")) +
            '<path d="M190 %d h60 M220 %d v70" stroke="#868e96" stroke-width="14" stroke-linecap="round"/>' % (top + 90, top + 60) +
            '<rect x="20" y="360" width="400" height="36" rx="18" %s/>' % f("#51cf66") +
            '<circle cx="110" cy="%d" r="10" %s/><circle cx="330" cy="%d" r="12" %s/>' % (top + 120, p("#adb5bd"), top + 200, p("#adb5bd")))


def tree(top=150):
    tiers = "".join('<path d="M220 %d L%d %d L%d %d Z" %s/>' % (y, 220 - w, y + 120, 220 + w, y + 120, f("#2f9e44"))
                    for y, w in ((top, 110), (top + 70, 150), (top + 140, 190)))
    balls = "".join('<circle cx="%d" cy="%d" r="12" %s/>' % (x, y, f(c, 'stroke-width="4"')) for x, y, c in (
        (190, top + 100, "#ff6b6b"), (260, top + 160, "#ffd43b"), (150, top + 230, "#4dabf7"), (300, top + 240, "#f783ac"), (220, top + 200, "#ffa94d")))
    return '<rect x="190" y="%d" width="60" height="60" %s/>' % (top + 250, f("#a9743b")) + tiers + balls


def chimney(top=200):
    bricks = "".join('<path d="M60 %d H380" stroke="#c92a2a" stroke-width="5"/>' % y for y in range(top + 90, 396, 50))
    bricks += "".join('<path d="M%d %d v50" stroke="#c92a2a" stroke-width="5"/>' % (x + (40 if (y // 50) % 2 else 0), y)
                      for y in range(top + 90, 380, 50) for x in (120, 220, 320))
    snow = '<path d="M24 %d C60 %d 120 %d 160 %d C220 %d 300 %d 416 %d L416 %d L24 %d Z" %s/>' % (
        top + 30, top - 20, top - 10, top + 10, top - 16, top - 20, top + 26, top + 50, top + 50, f("#fff"))
    return box("#fa5252", top, "#fff", bricks) + snow


def sleigh(top=220):
    return ('<path d="M30 %d L410 %d L410 %d C410 356 380 370 330 370 L80 370 C50 370 30 350 30 %d Z" %s/>' % (
        top, top, top + 90, top + 90, f("#fa5252")) +
        '<path d="M40 396 L390 396 C430 396 430 350 400 350" fill="none" stroke="%s" stroke-width="16" stroke-linecap="round"/>' % NAVY +
        '<path d="M40 396 L390 396 C430 396 430 350 400 350" fill="none" stroke="#ffd43b" stroke-width="8" stroke-linecap="round"/>' +
        '<path d="M60 %d H380" stroke="#ffd43b" stroke-width="10" stroke-linecap="round"/>' % (top + 40) +
        '<circle cx="220" cy="%d" r="18" %s/>' % (top + 90, f("#ffd43b", 'stroke-width="4"')))


def igloo(top=190):
    lines = ''.join('<path d="M%d %d H%d" stroke="#a5d8ff" stroke-width="5"/>' % (40, y, 400) for y in (top + 70, top + 130, top + 190))
    return ('<path d="M24 396 C24 %d 110 %d 220 %d C330 %d 416 %d 416 396 Z" %s/>' % (top + 40, top, top, top, top + 40, f("#f8f9fa")) +
            lines + '<path d="M150 396 C150 330 290 330 290 396 Z" %s/>' % f("#74c0fc"))


def shell(top=180):
    ribs = "".join('<path d="M220 392 L%d %d" stroke="#e64980" stroke-width="6" stroke-linecap="round"/>' % (x, top + 40 + abs(220 - x) // 3)
                   for x in (70, 130, 190, 250, 310, 370))
    return ('<path d="M30 380 C20 %d 120 %d 220 %d C320 %d 420 %d 410 380 L250 396 L190 396 Z" %s/>' % (
        top + 80, top - 10, top, top - 10, top + 80, f("#fcc2d7")) + ribs +
        '<path d="M180 396 C180 360 260 360 260 396 Z" %s/>' % f("#f783ac"))


def chest(c="#a9743b", band="#ffd43b", top=200):
    return box(c, top, c, '<rect x="190" y="%d" width="60" height="70" rx="10" %s/>' % (top + 20, f(band)) +
               '<path d="M60 %d H380" stroke="%s" stroke-width="12"/>' % (top + 130, band) +
               '<circle cx="220" cy="%d" r="9" %s/>' % (top + 56, p(NAVY)))


def coral(top=160):
    arms = []
    for x, h, c in ((90, top + 40, "#ff8787"), (220, top, "#ff6b6b"), (340, top + 30, "#ffa8a8")):
        for dx in (-50, 0, 50):
            arms.append('<path d="M%d 396 L%d %d" stroke="%s" stroke-width="44" stroke-linecap="round"/>' % (x, x + dx, h + abs(dx), NAVY))
        for dx in (-50, 0, 50):
            arms.append('<path d="M%d 396 L%d %d" stroke="%s" stroke-width="32" stroke-linecap="round"/>' % (x, x + dx, h + abs(dx), c))
    return "\n".join(arms) + '<rect x="20" y="330" width="400" height="66" rx="30" %s/>' % f("#ffe8cc")


def balls(top=230):
    cols = ("#ff6b6b", "#ffd43b", "#4dabf7", "#51cf66", "#f783ac", "#9775fa")
    b = "".join('<circle cx="%d" cy="%d" r="24" %s/>' % (60 + i * 46, top - 4 + (i % 2) * 10, f(cols[i % 6], 'stroke-width="4"')) for i in range(8))
    return b + '<rect x="24" y="%d" width="392" height="%d" rx="30" %s/>' % (top + 10, 386 - top, f("#74c0fc")) + \
        '<rect x="24" y="%d" width="392" height="22" rx="11" %s/>' % (top + 10, f("#4dabf7", 'stroke-width="5"'))


def sofa(top=210):
    return ('<rect x="20" y="%d" width="400" height="%d" rx="40" %s/>' % (top, 376 - top, f("#ff922b")) +
            '<rect x="6" y="%d" width="80" height="%d" rx="30" %s/><rect x="354" y="%d" width="80" height="%d" rx="30" %s/>' % (
                top + 70, 326 - top, f("#fd7e14"), top + 70, 326 - top, f("#fd7e14")) +
            '<rect x="70" y="%d" width="300" height="60" rx="24" %s/>' % (top + 120, f("#ffa94d")) +
            '<circle cx="160" cy="%d" r="8" %s/><circle cx="280" cy="%d" r="8" %s/>' % (top + 50, p("#e8590c"), top + 50, p("#e8590c")))


def tent(top=150):
    return ('<path d="M220 %d L410 396 L30 396 Z" %s/>' % (top - 30, f("#ffd43b")) +
            '<path d="M220 %d L160 396 M220 %d L280 396" stroke="#ff6b6b" stroke-width="26"/>' % (top, top) +
            '<path d="M220 %d L410 396 L30 396 Z" fill="none" %s/>' % (top - 30, OUT) +
            '<path d="M220 %d L220 %d" stroke="%s" stroke-width="6"/><path d="M220 %d l40 14 l-40 14 z" %s/>' % (
                top - 30, top - 80, NAVY, top - 80, f("#ff6b6b", 'stroke-width="4"')))


def sacks(top=200):
    out = []
    for x, y, c in ((120, top + 20, "#e9d8a6"), (320, top + 30, "#d4c08a"), (220, top + 60, "#efe2bd")):
        out.append('<path d="M%d 396 C%d 330 %d %d %d %d C%d %d %d %d %d %d C%d 330 %d 396 %d 396 Z" %s/>' % (
            x - 100, x - 110, x - 70, y + 40, x - 40, y, x - 10, y - 20, x + 10, y - 20, x + 40, y,
            x + 110, x + 100, x - 100, f(c)))
        out.append('<path d="M%d %d Q%d %d %d %d" fill="none" stroke="#a9743b" stroke-width="8" stroke-linecap="round"/>' % (
            x - 40, y + 10, x, y + 22, x + 40, y + 10))
    return "\n".join(out)


def barrel(top=190, c="#c08457"):
    return ('<path d="M70 %d C40 280 40 330 70 396 L370 396 C400 330 400 280 370 %d Z" %s/>' % (top, top, f(c)) +
            '<path d="M60 %d H380 M52 330 H388" stroke="#868e96" stroke-width="14"/>' % (top + 50) +
            '<path d="M160 %d C150 300 150 340 160 390 M280 %d C290 300 290 340 280 390" fill="none" stroke="#8c5a2b" stroke-width="6"/>' % (top + 10, top + 10) +
            '<ellipse cx="220" cy="%d" rx="150" ry="22" %s/>' % (top, f("#a9743b")))


def basket(top=220):
    weave = "".join('<path d="M%d %d L%d 386" stroke="#a9743b" stroke-width="6"/>' % (x, top + 30, x - 10) for x in range(80, 380, 40))
    return ('<path d="M100 %d C100 %d 340 %d 340 %d" fill="none" stroke="%s" stroke-width="22" stroke-linecap="round"/>' % (top + 10, top - 120, top - 120, top + 10, NAVY) +
            '<path d="M100 %d C100 %d 340 %d 340 %d" fill="none" stroke="#e8a25f" stroke-width="12" stroke-linecap="round"/>' % (top + 10, top - 120, top - 120, top + 10) +
            '<path d="M30 %d L410 %d L370 396 L70 396 Z" %s/>' % (top, top, f("#e8a25f")) + weave +
            '<rect x="20" y="%d" width="400" height="36" rx="18" %s/>' % (top - 6, f("#d9844a")))


def melons(top=230):
    out = []
    for x, y in ((110, top + 70), (330, top + 70), (220, top + 30), (160, top + 150), (290, top + 150)):
        out.append('<circle cx="%d" cy="%d" r="80" %s/>' % (x, y + 40, f("#51cf66")))
        out.append('<path d="M%d %d Q%d %d %d %d M%d %d Q%d %d %d %d" fill="none" stroke="#2b8a3e" stroke-width="8" stroke-linecap="round"/>' % (
            x - 40, y - 20, x - 60, y + 40, x - 40, y + 100, x + 10, y - 36, x + 10, y + 40, x + 10, y + 114))
    return "\n".join(out)


def cauldron(top=210):
    return pot("#495057", top, "#343a40",
               '<path d="M60 %d C100 %d 140 %d 180 %d C220 %d 300 %d 380 %d" fill="none" stroke="#94d82d" stroke-width="16" stroke-linecap="round"/>' % (
                   top + 2, top - 20, top - 6, top - 18, top - 30, top - 10, top) +
               '<circle cx="130" cy="%d" r="14" %s/><circle cx="300" cy="%d" r="10" %s/>' % (top - 40, f("#c0eb75", 'stroke-width="4"'), top - 60, f("#c0eb75", 'stroke-width="4"')) +
               '<path d="M110 396 l-20 -20 M330 396 l20 -20" stroke="%s" stroke-width="10" stroke-linecap="round"/>' % NAVY)


def stump(top=210):
    return ('<path d="M60 396 L80 %d L360 %d L380 396 Z" %s/>' % (top + 20, top + 20, f("#a9743b")) +
            '<ellipse cx="220" cy="%d" rx="150" ry="30" %s/>' % (top + 20, f("#e8a25f")) +
            '<ellipse cx="220" cy="%d" rx="80" ry="14" fill="none" stroke="#a9743b" stroke-width="5"/>' % (top + 20) +
            '<path d="M140 %d C136 320 140 360 130 390 M300 %d C306 320 300 360 310 390" fill="none" stroke="#8c5a2b" stroke-width="6"/>' % (top + 60, top + 60) +
            '<path d="M300 %d q30 -40 60 -20" fill="#51cf66" stroke="%s" stroke-width="4"/>' % (top + 30, NAVY))


def hut(top=180):
    return ('<rect x="60" y="%d" width="320" height="%d" rx="10" %s/>' % (top + 60, 336 - top, f("#e8a25f")) +
            '<path d="M20 %d L220 %d L420 %d Z" %s/>' % (top + 90, top - 40, top + 90, f("#fcc419")) +
            '<path d="M80 %d L120 %d M160 %d L190 %d M250 %d L280 %d M320 %d L360 %d" stroke="#e67700" stroke-width="6" stroke-linecap="round"/>' % (
                top + 70, top + 20, top + 40, top, top, top + 40, top + 20, top + 70) +
            '<path d="M170 396 C170 310 270 310 270 396 Z" %s/>' % f("#8c5a2b"))


def hay(top=230):
    straws = "".join('<path d="M%d %d l%d 40" stroke="#e67700" stroke-width="5" stroke-linecap="round"/>' % (x, y, (x % 3 - 1) * 8)
                     for x in range(70, 380, 36) for y in (top + 50, top + 130))
    return box("#fcc419", top, "#ffd43b", straws + '<path d="M40 %d H400" stroke="#e67700" stroke-width="10"/>' % (top + 110))


def rock(c="#adb5bd", top=200):
    return mound(c, top, '<circle cx="300" cy="%d" r="16" %s/><circle cx="130" cy="%d" r="10" %s/>' % (
        top + 100, p("#868e96"), top + 150, p("#868e96")))


def snowpile(top=210):
    return mound("#f8f9fa", top, "".join('<path d="M%d %d l0 24 M%d %d l24 0 M%d %d l16 16 M%d %d l-16 16" stroke="#a5d8ff" stroke-width="4" stroke-linecap="round"/>' % (
        x, y - 12, x - 12, y, x - 8, y - 8, x + 8, y - 8) for x, y in ((130, top + 120), (300, top + 90), (240, top + 170))))


# A place: (creature, the cover's upper edge y, the cover drawn at that edge, how the creature
# peeks, creature scale).
#   top  - the creature stands behind the cover, its eyes just over the cover's edge
#   tail - the creature hides whole behind the cover with its tail out of the right side
BOARDS = {
    "sea": {
        "bg": ("#74c0fc", "#4dabf7", "#ffe8cc", "bubbles"),
        "places": [
            ("octopus", 200, shell, "top", 1.45),
            ("crab", 230, lambda t: rock("#868e96", t), "top", 1.4),
            ("clownfish", 150, lambda t: blades("#40c057", "#69db7c", t), "tail", 1.5),
            ("whale", 230, lambda t: chest("#a9743b", "#ffd43b", t), "top", 1.4),
            ("turtle", 230, coral, "top", 1.5),
            ("seal", 230, lambda t: barrel(t, "#4dabf7"), "top", 1.4),
        ],
    },
    "cheetah": {
        "bg": ("#a5d8ff", "#d3f9d8", "#b2f2bb", "sun"),
        "places": [
            ("cheetah", 150, lambda t: bush("#51cf66", t), "tail", 1.45),
            ("lion", 230, lambda t: rock("#e8a25f", t), "top", 1.4),
            ("elephant", 210, hut, "top", 1.35),
            ("giraffe", 230, lambda t: blades("#94d82d", "#c0eb75", t, 11), "top", 1.45),
            ("zebra", 240, stump, "top", 1.4),
            ("monkey", 150, lambda t: box("#c08457", t, "#a9743b", planks(t)), "tail", 1.45),
        ],
    },
    "kidscafe": {
        "bg": ("#fff3bf", "#ffdeeb", "#e5dbff", "stars"),
        "places": [
            ("teddy", 240, lambda t: box("#9775fa", t, "#b197fc", ribbon("#ffd43b", t)), "top", 1.4),
            ("robot", 200, lambda t: curtain("#ff6b6b", "#e03131", t), "top", 1.35),
            ("bunny", 200, tent, "top", 1.35),
            ("dino", 240, balls, "top", 1.4),
            ("duck", 230, sofa, "top", 1.4),
            ("kitty", 230, lambda t: box("#e8a25f", t, "#d9844a"), "top", 1.4),
        ],
    },
    "market": {
        "bg": ("#d0ebff", "#fff3bf", "#ffe8cc", "bunting"),
        "places": [
            ("puppy", 240, lambda t: box("#e8a25f", t, "#d9844a", planks(t)), "top", 1.4),
            ("piglet", 220, sacks, "top", 1.4),
            ("hen", 250, basket, "top", 1.4),
            ("cow", 240, hay, "top", 1.35),
            ("sheep", 230, barrel, "top", 1.4),
            ("mouse", 230, melons, "top", 1.4),
        ],
    },
    "halloween": {
        "bg": ("#9775fa", "#b197fc", "#d0bfff", "moon"),
        "places": [
            ("ghost", 230, pumpkin, "top", 1.4),
            ("bat", 240, cauldron, "top", 1.4),
            ("blackcat", 210, gravestone, "top", 1.4),
            ("owl", 240, stump, "top", 1.4),
            ("spider", 230, lambda t: chest("#7048e8", "#ffd43b", t), "top", 1.4),
            ("monster", 210, lambda t: bush("#5c940d", t), "top", 1.4),
        ],
    },
    "xmas": {
        "bg": ("#a5d8ff", "#d0ebff", "#f8f9fa", "snow"),
        "places": [
            ("reindeer", 250, lambda t: box("#ff6b6b", t, "#fa5252", ribbon("#51cf66", t)), "top", 1.35),
            ("snowman", 240, snowpile, "top", 1.35),
            ("penguin", 220, igloo, "top", 1.35),
            ("polarbear", 230, chimney, "top", 1.4),
            ("gingerbread", 240, sleigh, "top", 1.4),
            ("squirrel", 130, tree, "tail", 1.4),
        ],
    },
}

# The height of each creature's eyes in its own 200 x 200 picture (the default suits the animals).
EYES = {"crab": 70, "whale": 118, "turtle": 110, "seal": 128, "octopus": 100, "ghost": 96, "bat": 88,
        "spider": 132, "monster": 104, "snowman": 76, "gingerbread": 84, "robot": 84, "dino": 90,
        "penguin": 110, "owl": 100, "hen": 100}


def creature_use(name, mode, scale, top):
    href = "../creatures/%s.svg#%s" % (name, name)
    size = 200 * scale
    if mode == "top":
        # The eyes sit just over the cover's upper edge.
        x = (PLACE_W - size) / 2
        y = top - (EYES.get(name, 82) + 12) * scale
    else:
        # Whole creature behind the (narrowed) cover, its body's right edge (x 140) at the cover's,
        # so the tail (x 140-195) sticks out of the side.
        x = TAIL_COVER_RIGHT - 150 * scale - 10
        y = top - 20 * scale
    return '<use href="%s" transform="translate(%g %g) scale(%g)"/>' % (href, x, y, scale)


def write(path, text):
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, "w", encoding="utf-8") as fh:
        fh.write(text)


def background(name, sky, mid, ground, deco):
    w, h = BG_W, BG_H
    parts = ['<rect width="%d" height="%d" fill="%s"/>' % (w, h, sky),
             '<path d="M0 %d C300 %d 600 %d 780 %d C980 %d 1260 %d %d %d L%d %d L0 %d Z" fill="%s"/>' % (
                 h * 0.55, h * 0.48, h * 0.6, h * 0.54, h * 0.48, h * 0.6, w, h * 0.52, w, h, h, mid),
             '<path d="M0 %d C400 %d 1100 %d %d %d L%d %d L0 %d Z" fill="%s"/>' % (
                 h * 0.78, h * 0.72, h * 0.84, w, h * 0.76, w, h, h, ground)]
    import random
    rnd = random.Random(name)
    if deco == "bubbles":
        for _ in range(26):
            x, y, r = rnd.uniform(0, w), rnd.uniform(0, h * 0.7), rnd.uniform(8, 24)
            parts.append('<circle cx="%.0f" cy="%.0f" r="%.0f" fill="#fff" fill-opacity=".25" stroke="#fff" stroke-opacity=".6" stroke-width="3"/>' % (x, y, r))
        parts.append('<path d="M0 %d Q80 %d 160 %d T320 %d T480 %d T640 %d T800 %d T960 %d T1120 %d T1280 %d T1440 %d T1600 %d" fill="none" stroke="#fff" stroke-opacity=".35" stroke-width="8"/>' % tuple(
            [int(h * 0.12)] * 12))
    elif deco == "sun":
        parts.append('<circle cx="%d" cy="130" r="70" fill="#ffd43b" stroke="%s" stroke-width="6"/>' % (w - 260, NAVY))
        for cx, cy in ((300, 150), (900, 110)):
            parts.append('<g fill="#fff" stroke="%s" stroke-width="5"><ellipse cx="%d" cy="%d" rx="80" ry="34"/><ellipse cx="%d" cy="%d" rx="46" ry="36"/></g>' % (NAVY, cx, cy, cx + 30, cy - 24))
        for _ in range(14):
            x, y = rnd.uniform(0, w), rnd.uniform(h * 0.8, h * 0.95)
            parts.append('<path d="M%.0f %.0f q6 -24 12 0 q6 -30 12 0" fill="#51cf66" stroke="%s" stroke-width="3"/>' % (x, y, NAVY))
    elif deco == "stars":
        parts.append('<rect x="0" y="%d" width="%d" height="%d" fill="#ffc9c9"/>' % (h * 0.78, w, h * 0.22))
        for _ in range(20):
            x, y = rnd.uniform(0, w), rnd.uniform(0, h * 0.5)
            col = rnd.choice(["#ffd43b", "#f783ac", "#74c0fc", "#8ce99a"])
            parts.append('<path d="M%.0f %.0f l6 14 l15 1 l-12 9 l4 15 l-13 -8 l-13 8 l4 -15 l-12 -9 l15 -1 z" fill="%s" fill-opacity=".8"/>' % (x, y, col))
    elif deco == "bunting":
        for row in (80, 150):
            parts.append('<path d="M0 %d Q%d %d %d %d" fill="none" stroke="%s" stroke-width="4"/>' % (row, w / 2, row + 40, w, row, NAVY))
            for i in range(0, 26):
                x = i * 62
                y = row + 40 * (1 - ((x - w / 2) / (w / 2)) ** 2) * 0.9
                col = ["#ff6b6b", "#ffd43b", "#51cf66", "#4dabf7"][i % 4]
                parts.append('<path d="M%d %.0f l30 0 l-15 34 z" fill="%s" stroke="%s" stroke-width="3" stroke-linejoin="round"/>' % (x, y, col, NAVY))
    elif deco == "moon":
        parts.append('<circle cx="%d" cy="140" r="80" fill="#fff3bf" stroke="%s" stroke-width="6"/>' % (w - 280, NAVY))
        parts.append('<circle cx="%d" cy="120" r="14" fill="#ffe066"/><circle cx="%d" cy="170" r="10" fill="#ffe066"/>' % (w - 300, w - 250))
        for _ in range(30):
            x, y = rnd.uniform(0, w), rnd.uniform(0, h * 0.45)
            parts.append('<circle cx="%.0f" cy="%.0f" r="%.0f" fill="#fff3bf" fill-opacity=".8"/>' % (x, y, rnd.uniform(2, 5)))
    elif deco == "snow":
        for _ in range(60):
            x, y = rnd.uniform(0, w), rnd.uniform(0, h)
            parts.append('<circle cx="%.0f" cy="%.0f" r="%.0f" fill="#fff" fill-opacity=".9"/>' % (x, y, rnd.uniform(4, 9)))
    return "\n".join(parts)


TAIL_COVER_RIGHT = 312  # a cover narrowed for a tail clue spans x 24-312


def place_group(board, k, name, cover, mode, scale, top):
    """Hiding place K drawn where the board sits (layout coordinates)."""
    if mode == "tail":
        cover = '<g transform="translate(10 0) scale(0.72 1)">%s</g>' % cover
    x0 = 640 + BOARD_POS[0] - PLACE_W / 2
    y0 = 360 - BOARD_POS[1] - PLACE_H / 2
    # A soft ground shadow, then the creature, then the cover over it.
    # Nothing of the creature shows below the cover's foot (a tail clue hides it whole).
    clip = "clip_place_%02d" % k
    return ('<g transform="translate(%g %g)">\n'
            '<clipPath id="%s"><rect x="-100" y="-100" width="640" height="490"/></clipPath>\n'
            '<ellipse cx="220" cy="384" rx="210" ry="16" fill="%s" fill-opacity=".22"/>\n<g clip-path="url(#%s)">%s</g>\n%s\n</g>') % (
                x0, y0, clip, NAVY, clip, creature_use(name, mode, scale, top), cover)


def board_svg(board, plan):
    """The annotated board. The viewBox is the backdrop's; the 1280 x 720 layout sits in its middle."""
    mx, my = (BG_W - 1280) / 2, (BG_H - 720) / 2
    bx, by = 640 + BOARD_POS[0] - PLACE_W / 2, 360 - BOARD_POS[1] - PLACE_H / 2
    out = ['<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 %d %d" width="%d" height="%d">' % (BG_W, BG_H, BG_W, BG_H),
           '<!-- The %s board: written by tools/hidenseek/make_boards.py. -->' % board,
           '<g id="bg.backdrop">%s</g>' % background(board, *plan["bg"]),
           '<g id="area.board" transform="translate(%g %g)"><rect id="board.shape" x="%g" y="%g" width="%d" height="%d" fill="none"/></g>' % (
               mx, my, bx, by, PLACE_W, PLACE_H)]
    for k, (name, top, cover, mode, scale) in enumerate(plan["places"]):
        out.append('<g id="image.place_%02d" data-pp-active="false" transform="translate(%g %g)">%s</g>' % (
            k, mx, my, place_group(board, k, name, cover(top), mode, scale, top)))
    for k, (name, *_rest) in enumerate(plan["places"]):
        x, y = REST[k]
        cx, cy = mx + 640 + x, my + 360 - y
        out.append('<g id="slot.%s"><rect x="%g" y="%g" width="%d" height="%d" fill="none"/></g>' % (
            name, cx - PIECE_SIZE / 2, cy - PIECE_SIZE / 2, PIECE_SIZE, PIECE_SIZE))
    out.append("</svg>\n")
    return "\n".join(out)


def img(sprite):
    return {"type": "Image", "sprite": sprite, "raycastTarget": False}


def recipe(board, places):
    """The template's wiring: the board's component, the places under it, a character on each rest place."""
    h = PIECE_SIZE
    character = {
        "match": "slot",
        "components": [{"type": "HideNSeekPuzzle", "touchBenTime": 0},
                       {"type": "BoxCollider2D", "isTrigger": True},
                       {"type": "Rigidbody2D", "bodyType": 1}],
        "children": [{
            # The picture holder: its pivot at the feet, so the state machine squashes and hops from the ground.
            "name": "Body", "rect": {"anchoredPosition": [0, -h / 2], "pivot": [0.5, 0], "size": [h, h]},
            "components": [{"type": "Animator", "controller": "Animations/hidenseek/Creature"}],
            "children": [
                {"name": "Shadow", "rect": {"anchorMin": [0.5, 0], "anchorMax": [0.5, 0], "anchoredPosition": [0, 6], "size": [130, 28]},
                 "components": [img("Images/hidenseek/shadow")]},
                {"name": "Glow", "active": False, "rect": {"size": [250, 250]}, "components": [img("Images/hidenseek/glow")]},
                {"name": "Picture", "rect": {"anchors": "stretch"}, "components": [img("Images/creatures/{name}")]},
            ],
        }],
    }
    return {
        "output": "Prefabs/hidenseek/Canvas_hide_seek_" + board,
        "pictures": "Images/hidenseek/" + board,
        "root": {"name": "Canvas_hide_seek_" + board,
                 "components": [{"type": "Canvas", "renderMode": "camera", "sortingOrder": 0},
                                {"type": "CanvasScaler", "uiScaleMode": "scaleWithScreenSize",
                                 "referenceResolution": [1280, 720], "screenMatchMode": "expand"}]},
        "rules": [
            {"match": "area.board", "components": [{"type": "HideNSeekBoard"}]},
            {"match": "image.place_*", "parent": "area.board"},
            character,
        ] + [{"match": "slot." + name, "components": [{"type": "HideNSeekPuzzle", "boardIdx": k}]}
             for k, (name, *_rest) in enumerate(places)],
    }


GLOW = ('<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 250 250" width="250" height="250">\n'
        '<defs><radialGradient id="g"><stop offset="0.35" stop-color="#ffd43b" stop-opacity=".95"/>'
        '<stop offset="0.7" stop-color="#ffe066" stop-opacity=".55"/><stop offset="1" stop-color="#fff3bf" stop-opacity="0"/></radialGradient></defs>\n'
        '<circle cx="125" cy="125" r="125" fill="url(#g)"/>\n'
        + "".join('<path d="M125 6 l10 30 h-20 z" fill="#fff" fill-opacity=".8" transform="rotate(%d 125 125)"/>' % a for a in range(0, 360, 45))
        + '\n</svg>\n')
SHADOW = ('<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 130 28" width="130" height="28">'
          '<ellipse cx="65" cy="14" rx="62" ry="12" fill="%s" fill-opacity=".22"/></svg>\n' % NAVY)


def main():
    pictures = [{"path": "Images/hidenseek/glow", "src": "hidenseek/glow.svg", "size": [250, 250]},
                {"path": "Images/hidenseek/shadow", "src": "hidenseek/shadow.svg", "size": [130, 28]}]
    write(os.path.join(ROOT, "art/hidenseek/glow.svg"), GLOW)
    write(os.path.join(ROOT, "art/hidenseek/shadow.svg"), SHADOW)
    for board, plan in BOARDS.items():
        write(os.path.join(ROOT, "art/hidenseek", board + ".svg"), board_svg(board, plan))
        write(os.path.join(ROOT, "art/hidenseek", board + ".recipe.json"), json.dumps(recipe(board, plan["places"]), indent=1) + "\n")
    write(os.path.join(ROOT, "art/manifests/hidenseek.json"), json.dumps({"pictures": pictures}, indent=1) + "\n")


if __name__ == "__main__":
    main()
