"""The board backdrops: one function per theme, each with three variants (the theme's boards).

A backdrop covers the bleed box -140 -120 1560 960 around the board's own 0 0 1280 720, so it fills the screen at 4:3, 16:9 and 19.5:9
around the 1280x720 board. Background lines are the game's navy at low opacity, so the stickers
(full outlines) stand out in front of them.
"""

NAVY = "#24305e"
BL = 'stroke="%s" stroke-opacity=".3" stroke-width="4" stroke-linejoin="round" stroke-linecap="round"' % NAVY
X0, Y0, W, H = -140, -120, 1560, 960


def grad(gid, top, bottom):
    return ('<linearGradient id="%s" x1="0" y1="0" x2="0" y2="1"><stop offset="0" stop-color="%s"/>'
            '<stop offset="1" stop-color="%s"/></linearGradient>' % (gid, top, bottom))


def sky(top, bottom):
    return grad("sky", top, bottom) + '<rect x="%d" y="%d" width="%d" height="%d" fill="url(#sky)"/>' % (X0, Y0, W, H)


def cloud(x, y, s=1.0):
    return ('<g transform="translate(%g %g) scale(%g)" fill="#fff" %s><path d="M0 40 C-10 10 30 0 40 16 C50 -10 100 -6 104 20 C130 14 140 40 124 50 L4 50 C-6 50 -6 42 0 40 Z"/></g>' % (x, y, s, BL))


def hills(y, color, amp=40, seed=0):
    pts = []
    for i in range(0, 9):
        x = X0 + i * W / 8
        pts.append((x, y - amp * (1 if (i + seed) % 2 else 0.3)))
    d = "M%g %g " % (X0, Y0 + H)
    d += "L%g %g " % pts[0]
    for (x1, y1), (x2, y2) in zip(pts, pts[1:]):
        d += "Q%g %g %g %g " % ((x1 + x2) / 2, min(y1, y2) - amp * 0.6, x2, y2)
    d += "L%g %g Z" % (X0 + W, Y0 + H)
    return '<path d="%s" fill="%s" %s/>' % (d, color, BL)


def ground(y, color):
    return '<rect x="%d" y="%g" width="%d" height="%g" fill="%s" %s/>' % (X0, y, W, Y0 + H - y, color, BL)


def bubbles(pts):
    return "".join('<circle cx="%g" cy="%g" r="%g" fill="#fff" fill-opacity=".35" %s/>' % (x, y, r, BL) for x, y, r in pts)


def sun(x, y, r=56, color="#ffd43b"):
    rays = "".join('<path d="M%g %g L%g %g" stroke="%s" stroke-width="8" stroke-linecap="round"/>' % (
        x + (r + 14) * c, y + (r + 14) * s, x + (r + 34) * c, y + (r + 34) * s, color)
        for c, s in [(1, 0), (.7, .7), (0, 1), (-.7, .7), (-1, 0), (-.7, -.7), (0, -1), (.7, -.7)])
    return rays + '<circle cx="%g" cy="%g" r="%g" fill="%s" %s/>' % (x, y, r, color, BL)


def tree(x, y, s=1.0, leaf="#8ce99a"):
    return ('<g transform="translate(%g %g) scale(%g)" %s><path d="M-14 0 L-10 -90 L10 -90 L14 0 Z" fill="#c08552"/>'
            '<circle cx="0" cy="-130" r="62" fill="%s"/><circle cx="-46" cy="-96" r="40" fill="%s"/><circle cx="46" cy="-96" r="40" fill="%s"/></g>' % (x, y, s, BL, leaf, leaf, leaf))


def grass_tufts(pts, color="#40c057"):
    return "".join('<path d="M%g %g l-10 -24 l14 14 l6 -26 l8 26 l14 -14 l-8 24 z" fill="%s" %s/>' % (x, y, color, BL) for x, y in pts)


# ---- themes -------------------------------------------------------------------------------
def sea(v):
    tops = ["#74c0fc", "#63e6be", "#4dabf7"]
    bottoms = ["#1c7ed6", "#0ca678", "#1864ab"]
    out = sky(tops[v], bottoms[v])
    # light rays from the surface
    out += "".join('<path d="M%g -120 L%g -120 L%g 700 L%g 700 Z" fill="#fff" fill-opacity=".08"/>' % (x, x + 60, x + 220, x + 120) for x in (0, 380, 760))
    out += '<path d="M-140 -60 Q0 -80 140 -60 T420 -60 T700 -60 T980 -60 T1260 -60 T1540 -60 L1540 -120 L-140 -120 Z" fill="#fff" fill-opacity=".35"/>'
    out += bubbles([(100, 120, 14), (130, 80, 8), (1000, 140, 12), (980, 100, 7), (560, 60, 10), (700, 120, 6), (1180, 300, 12)])
    sand = ["#ffe8a1", "#ffec99", "#e9d8a6"][v]
    out += hills(660, sand, amp=30, seed=v)
    if v == 0:  # sunny reef: coral
        for x, c in ((40, "#ff8787"), (1120, "#f783ac"), (565, "#ffa94d")):
            out += ('<g transform="translate(%g 690)" fill="%s" %s><path d="M-10 0 L-8 -60 C-30 -80 -40 -110 -30 -130 C-16 -110 -6 -96 -2 -80 L0 -150 C10 -160 18 -150 16 -140 L10 -84 C20 -100 34 -110 44 -104 C40 -80 24 -66 12 -56 L12 0 Z"/></g>' % (x, c, BL))
    if v == 1:  # kelp forest
        for x in (20, 240, 700, 1150):
            out += '<path d="M%g 700 C%g 560 %g 420 %g 260 C%g 400 %g 560 %g 700 Z" fill="#2f9e44" %s/>' % (x, x - 40, x + 40, x, x + 70, x + 20, x + 40, BL)
    if v == 2:  # deep: rocks and a treasure chest
        out += '<path d="M-140 700 C-60 560 80 560 160 700 Z M1020 700 C1080 600 1220 580 1300 700 Z" fill="#868e96" %s/>' % BL
        out += ('<g transform="translate(640 662)" %s><rect x="-70" y="-50" width="140" height="70" rx="10" fill="#c08552"/>'
                '<path d="M-70 -50 C-70 -100 70 -100 70 -50 Z" fill="#a47148"/><rect x="-12" y="-56" width="24" height="26" rx="4" fill="#ffd43b"/></g>' % BL)
    out += '<path d="M-140 720 L1420 720 L1420 840 L-140 840 Z" fill="%s" fill-opacity=".4"/>' % sand
    return out


def dino(v):
    skies = [("#a5d8ff", "#e7f5ff"), ("#ffa94d", "#ffe8cc"), ("#99e9f2", "#e3fafc")]
    out = sky(*skies[v])
    out += sun(1060, 60, 50, "#ffd43b" if v != 1 else "#fff3bf")
    out += cloud(200, 40, 1.1) + cloud(700, 20, 0.9)
    if v == 1:
        out += '<path d="M420 420 L560 180 L660 180 L800 420 Z" fill="#b08968" %s/><path d="M560 180 L660 180 L640 210 Q610 230 590 210 Z" fill="#ff8787" %s/>' % (BL, BL)
    out += hills(430, ["#8ce99a", "#d8f5a2", "#b2f2bb"][v], amp=50, seed=v)
    out += ground(520, ["#69db7c", "#c0eb75", "#8ce99a"][v])
    if v == 2:
        out += '<ellipse cx="700" cy="640" rx="380" ry="90" fill="#74c0fc" %s/><path d="M420 640 Q520 620 600 644 M760 660 Q860 640 940 662" fill="none" stroke="#fff" stroke-width="6" stroke-linecap="round"/>' % BL
    for x, y, s in ((40, 560, 1.0), (1180, 600, 1.2)):
        out += ('<g transform="translate(%g %g) scale(%g)" fill="#37b24d" %s>'
                '<path d="M0 0 C-60 -20 -80 -80 -70 -110 C-40 -80 -20 -60 0 0 Z M0 0 C60 -20 80 -80 70 -110 C40 -80 20 -60 0 0 Z M0 0 C-10 -60 0 -120 10 -150 C20 -110 14 -60 0 0 Z"/></g>' % (x, y, s, BL))
    out += grass_tufts([(200, 700), (520, 560), (900, 700), (1000, 560), (-60, 680)], "#2f9e44")
    return out


def animal(v):
    skies = [("#a5d8ff", "#e7f5ff"), ("#ffd8a8", "#fff4e6"), ("#b2f2bb", "#ebfbee")]
    out = sky(*skies[v]) + sun(1100, 40, 48) + cloud(300, 30) + cloud(760, 70, 0.8)
    if v == 0:  # farm
        out += hills(420, "#b2f2bb", 40) + ground(470, "#8ce99a")
        out += ('<g transform="translate(40 460)" %s><rect x="-60" y="-170" width="200" height="170" fill="#ff8787"/>'
                '<path d="M-80 -170 L40 -260 L160 -170 Z" fill="#fa5252"/><rect x="10" y="-90" width="60" height="90" fill="#fff8e7"/>'
                '<path d="M10 -90 L70 0 M70 -90 L10 0" stroke="#ff8787" stroke-width="6"/></g>' % BL)
        out += "".join('<rect x="%g" y="420" width="14" height="70" rx="4" fill="#fff8e7" %s/>' % (x, BL) for x in range(220, 1400, 90))
        out += '<path d="M200 440 L1420 440 M200 470 L1420 470" stroke="#fff8e7" stroke-width="10"/>'
    if v == 1:  # savanna
        out += hills(430, "#ffe066", 30, 1) + ground(480, "#ffd43b")
        # The acacia stands at the left, its trunk in view: at the right the column hid the trunk
        # and left its crown floating at the column's edge.
        out += ('<g %s><path d="M110 480 L120 330 L140 330 L150 480 Z" fill="#a47148"/>'
                '<ellipse cx="130" cy="322" rx="110" ry="34" fill="#94d82d"/></g>' % BL)
        out += grass_tufts([(100, 520), (500, 700), (980, 560), (300, 640)], "#f59f00")
    if v == 2:  # forest
        out += hills(440, "#8ce99a", 50, 0)
        out += tree(-40, 470, 1.3, "#51cf66") + tree(1180, 480, 1.4, "#40c057") + tree(1060, 440, 0.8, "#69db7c")
        out += ground(500, "#a9e34b")
        out += '<path d="M380 840 C480 700 560 600 600 500 L700 500 C700 600 760 700 880 840 Z" fill="#e9d8a6" %s/>' % BL
    return out


def vehicle(v):
    skies = [("#a5d8ff", "#e7f5ff"), ("#d0ebff", "#f1f3f5"), ("#74c0fc", "#d0ebff")]
    out = sky(*skies[v]) + cloud(260, 40) + cloud(820, 90, 0.9)
    if v == 0:  # city
        for x, h, c in ((-120, 300, "#ffc9c9"), (60, 360, "#d0bfff"), (260, 260, "#ffec99"), (460, 380, "#a5d8ff"), (660, 280, "#b2f2bb"), (860, 340, "#ffd8a8"), (1060, 300, "#fcc2d7"), (1260, 360, "#c5f6fa")):
            out += '<rect x="%g" y="%g" width="180" height="%g" rx="10" fill="%s" %s/>' % (x, 520 - h, h + 20, c, BL)
            out += "".join('<rect x="%g" y="%g" width="36" height="40" rx="6" fill="#fff" fill-opacity=".8"/>' % (x + 30 + 80 * i, y) for i in range(2) for y in range(560 - h, 480, 80))
    if v == 1:  # countryside
        out += sun(1100, 60, 44)
        out += hills(420, "#b2f2bb", 60, 1) + ground(500, "#8ce99a")
        out += tree(80, 500, 0.8) + tree(980, 500, 0.7, "#69db7c")
    if v == 2:  # harbour
        out += sun(120, 40, 44)
        out += '<rect x="-140" y="380" width="1560" height="160" fill="#4dabf7" %s/>' % BL
        out += '<path d="M-100 430 q40 -14 80 0 t80 0 M300 470 q40 -14 80 0 t80 0 M800 420 q40 -14 80 0 t80 0" fill="none" stroke="#fff" stroke-width="6" stroke-linecap="round"/>'
        out += ground(520, "#ced4da")
    out += '<rect x="-140" y="540" width="1560" height="140" fill="#868e96" %s/>' % BL
    out += "".join('<rect x="%g" y="602" width="70" height="14" rx="7" fill="#fff"/>' % x for x in range(-120, 1420, 150))
    out += ground(680, ["#ced4da", "#8ce99a", "#ced4da"][v])
    return out


def bug(v):
    skies = [("#c5f6fa", "#f3fbff"), ("#d3f9d8", "#f4fce3"), ("#ffe8cc", "#fff9db")]
    out = sky(*skies[v]) + sun(1120, 30, 44) + cloud(380, 40, 0.9)
    out += hills(380, ["#b2f2bb", "#c0eb75", "#d8f5a2"][v], 40, v) + ground(460, ["#8ce99a", "#a9e34b", "#c0eb75"][v])
    if v == 0:  # garden: big background flowers
        for x, c in ((-60, "#ffc9c9"), (1160, "#d0bfff"), (180, "#ffec99")):
            out += ('<g transform="translate(%g 470)" %s><path d="M0 0 L0 -160" stroke="#37b24d" stroke-width="10" stroke-opacity="1"/>'
                    '<circle cx="0" cy="-200" r="44" fill="%s"/><circle cx="0" cy="-200" r="18" fill="#ffd43b"/></g>' % (x, BL, c))
    if v == 1:  # pond
        out += '<ellipse cx="640" cy="640" rx="420" ry="120" fill="#74c0fc" %s/>' % BL
        out += "".join('<path d="M%g %g a40 18 0 1 0 0.1 0 Z" fill="#69db7c" %s/>' % (x, y, BL) for x, y in ((360, 610), (900, 650), (640, 720)))
    if v == 2:  # log in the woods
        out += tree(-20, 470, 1.2, "#94d82d") + tree(1200, 470, 1.3, "#82c91e")
        out += ('<g %s><rect x="300" y="560" width="520" height="110" rx="55" fill="#c08552"/>'
                '<ellipse cx="820" cy="615" rx="40" ry="55" fill="#e8a35c"/><ellipse cx="820" cy="615" rx="18" ry="26" fill="none"/></g>' % BL)
    out += grass_tufts([(60, 720), (300, 480), (1000, 740), (1220, 520), (760, 480)], "#2f9e44")
    return out


def mart(v):
    walls = [("#fff3bf", "#fff9db"), ("#d0ebff", "#e7f5ff"), ("#ffdeeb", "#fff0f6")]
    out = sky(*walls[v])
    if v == 0:  # shop shelves
        out += "".join('<rect x="-140" y="%g" width="1560" height="22" rx="6" fill="#e8a35c" %s/>' % (y, BL) for y in (250, 470, 690))
        out += '<rect x="-140" y="712" width="1560" height="200" fill="#ffd8a8" %s/>' % BL
        out += "".join('<rect x="%g" y="-120" width="24" height="840" fill="#c08552" %s/>' % (x, BL) for x in (-20, 1060))
    if v == 1:  # market stall
        out += "".join('<path d="M%g -20 L%g -20 L%g 80 Q%g 120 %g 80 Z" fill="%s" %s/>' % (x, x + 160, x + 160, x + 80, x, c, BL)
                       for x, c in zip(range(-140, 1420, 160), ["#ff8787", "#fff", "#ff8787", "#fff", "#ff8787", "#fff", "#ff8787", "#fff", "#ff8787", "#fff"]))
        out += '<rect x="-140" y="-120" width="1560" height="100" fill="#fa5252" %s/>' % BL
        out += '<rect x="-80" y="420" width="1440" height="40" rx="10" fill="#c08552" %s/><rect x="-60" y="460" width="1400" height="460" fill="#e8a35c" %s/>' % (BL, BL)
        out += '<path d="M-60 560 L1340 560 M-60 680 L1340 680" stroke="#c08552" stroke-width="6"/>'
    if v == 2:  # kitchen
        out += "".join('<rect x="%g" y="%g" width="110" height="110" fill="none" %s/>' % (x, y, BL) for x in range(-140, 1420, 110) for y in (-120, -10, 100, 210, 320))
        out += '<rect x="-140" y="420" width="1560" height="36" rx="8" fill="#fff" %s/><rect x="-140" y="456" width="1560" height="500" fill="#ffc078" %s/>' % (BL, BL)
        out += '<rect x="100" y="60" width="260" height="200" rx="20" fill="#d0ebff" %s/><path d="M230 60 L230 260 M100 160 L360 160" stroke="#fff" stroke-width="10"/>' % BL
    return out


THEMES = [sea, dino, animal, vehicle, bug, mart]
