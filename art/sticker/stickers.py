"""The sticker drawings: one function per sticker, each drawn once in its own box (0 0 w h).

Every sticker is a group with the game's outline (navy, round joins) and, for creatures, the
shared face: two navy dot eyes with a white shine, pink cheeks and a small smile.
"""

NAVY = "#24305e"
CREAM = "#fff8e7"
PINK = "#f783ac"
CHEEK = "#ff8fab"
OL = 'stroke="%s" stroke-width="5" stroke-linejoin="round" stroke-linecap="round"' % NAVY


def eye(x, y, r=7):
    return ('<circle cx="%g" cy="%g" r="%g" fill="%s" stroke="none"/>'
            '<circle cx="%g" cy="%g" r="%g" fill="#fff" stroke="none"/>' % (x, y, r, NAVY, x + r * .35, y - r * .35, r * .35))


def face(cx, cy, s=1.0, eyes=True, smile=True, gap=15):
    out = ""
    if eyes:
        out += eye(cx - gap * s, cy, 6.5 * s) + eye(cx + gap * s, cy, 6.5 * s)
    out += ('<ellipse cx="%g" cy="%g" rx="%g" ry="%g" fill="%s" fill-opacity=".8" stroke="none"/>' % (cx - (gap + 11) * s, cy + 11 * s, 7 * s, 4.5 * s, CHEEK))
    out += ('<ellipse cx="%g" cy="%g" rx="%g" ry="%g" fill="%s" fill-opacity=".8" stroke="none"/>' % (cx + (gap + 11) * s, cy + 11 * s, 7 * s, 4.5 * s, CHEEK))
    if smile:
        out += '<path d="M%g %g Q%g %g %g %g" fill="none" stroke-width="4"/>' % (cx - 7 * s, cy + 11 * s, cx, cy + 18 * s, cx + 7 * s, cy + 11 * s)
    return out


def side_face(x, y, s=1.0):
    """One eye, a cheek and a smile for creatures drawn from the side, facing right."""
    return (eye(x, y, 7 * s) + '<ellipse cx="%g" cy="%g" rx="%g" ry="%g" fill="%s" fill-opacity=".8" stroke="none"/>' % (x - 4 * s, y + 14 * s, 7 * s, 4.5 * s, CHEEK)
            + '<path d="M%g %g Q%g %g %g %g" fill="none" stroke-width="4"/>' % (x + 8 * s, y + 14 * s, x + 14 * s, y + 19 * s, x + 20 * s, y + 13 * s))


def gloss(cx, cy, rx, ry, rot=-20):
    return '<ellipse cx="%g" cy="%g" rx="%g" ry="%g" fill="#fff" fill-opacity=".4" stroke="none" transform="rotate(%g %g %g)"/>' % (cx, cy, rx, ry, rot, cx, cy)


def wheel(x, y, r=18):
    return '<circle cx="%g" cy="%g" r="%g" fill="#495057"/><circle cx="%g" cy="%g" r="%g" fill="#ced4da" stroke-width="4"/>' % (x, y, r, x, y, r * .42)


STICKERS = {}

# Creatures of the shared library (art/creatures/NAME.svg, one group NAME in a 200x200 box) that
# serve as stickers as they are.
CREATURES = ["clownfish", "crab", "octopus", "whale", "turtle", "seal", "lion", "elephant", "giraffe", "monkey",
             "zebra", "cheetah", "cow", "sheep", "piglet", "bunny", "duck", "hen", "teddy", "squirrel", "spider"]


def sticker(w, h):
    def deco(fn):
        STICKERS[fn.__name__] = (w, h, fn)
        return fn
    return deco


# ---- sea animals --------------------------------------------------------------------------






@sticker(180, 176)
def starfish():
    return ('<path d="M90 8 Q104 52 116 60 Q160 58 172 66 Q130 86 126 100 Q144 146 140 166 Q104 132 90 132 Q76 132 40 166 Q36 146 54 100 Q50 86 8 66 Q20 58 64 60 Q76 52 90 8 Z" fill="#ffd43b"/>'
            + face(90, 88, 1.0) + '<circle cx="90" cy="40" r="4" fill="#fab005" stroke="none"/><circle cx="40" cy="72" r="4" fill="#fab005" stroke="none"/>'
            '<circle cx="140" cy="72" r="4" fill="#fab005" stroke="none"/><circle cx="62" cy="134" r="4" fill="#fab005" stroke="none"/><circle cx="118" cy="134" r="4" fill="#fab005" stroke="none"/>')


@sticker(160, 200)
def jellyfish():
    return ('<path d="M40 96 Q30 130 44 150 Q56 170 42 194 M70 100 Q62 140 76 190 M96 100 Q106 140 92 190 M122 96 Q132 130 118 150 Q106 170 120 194" fill="none" stroke="#f783ac" stroke-width="9"/>'
            '<path d="M40 96 Q30 130 44 150 Q56 170 42 194 M70 100 Q62 140 76 190 M96 100 Q106 140 92 190 M122 96 Q132 130 118 150 Q106 170 120 194" fill="none" stroke="#ffdeeb" stroke-width="3"/>'
            '<path d="M10 100 C10 30 50 8 80 8 C110 8 150 30 150 100 Q130 90 115 104 Q98 92 80 104 Q62 92 45 104 Q30 90 10 100 Z" fill="#faa2c1"/>'
            + gloss(50, 36, 22, 10) + face(80, 62, 1.0))






@sticker(130, 200)
def seahorse():
    return ('<path d="M66 40 C100 40 110 70 96 96 C84 118 96 140 92 160 C88 184 60 196 46 182 C36 172 46 160 56 166 C66 170 70 160 64 150 C52 130 40 116 46 92 L14 86 Q12 74 26 70 L44 66 C46 50 54 40 66 40 Z" fill="#ffa94d"/>'
            '<path d="M70 42 L80 20 L90 40 L104 26 L104 52" fill="#ff922b"/>'
            '<path d="M94 110 Q118 116 114 134 Q100 130 92 124" fill="#ffd8a8"/>'
            + eye(64, 62, 7) + '<ellipse cx="66" cy="80" rx="7" ry="4.5" fill="#ff8fab" fill-opacity=".8" stroke="none"/>')


@sticker(170, 160)
def shell():
    return ('<path d="M85 150 C40 150 8 120 12 80 C16 36 50 10 85 10 C120 10 154 36 158 80 C162 120 130 150 85 150 Z" fill="#ffdeeb"/>'
            '<path d="M85 150 L85 14 M85 150 L40 26 M85 150 L130 26 M85 150 L16 70 M85 150 L154 70" fill="none" stroke="#f783ac" stroke-width="5"/>'
            '<path d="M60 150 Q85 166 110 150 Z" fill="#faa2c1"/>' + gloss(56, 40, 20, 8))


@sticker(180, 170)
def puffer():
    spikes = "".join('<path d="M%g %g L%g %g L%g %g" fill="#fab005"/>' % p for p in [
        (70, 22, 80, 2, 92, 20), (110, 24, 124, 8, 130, 32), (40, 44, 22, 30, 30, 58), (144, 56, 164, 48, 152, 76),
        (34, 110, 14, 120, 36, 130), (70, 150, 74, 168, 92, 152), (118, 148, 130, 164, 138, 140)])
    return (spikes + '<path d="M150 90 L176 66 L176 114 Z" fill="#ffd43b"/>'
            '<circle cx="88" cy="88" r="66" fill="#ffe066"/>'
            '<ellipse cx="84" cy="118" rx="44" ry="26" fill="#fff9db" stroke="none"/>' + gloss(64, 50, 22, 10) + face(84, 80, 1.15))


# ---- dinosaurs ----------------------------------------------------------------------------
@sticker(230, 200)
def longneck():
    return ('<path d="M40 150 L36 192 L64 192 L64 156 M140 150 L144 192 L170 192 L166 150" fill="#69db7c"/>'
            '<path d="M24 130 Q0 150 6 170 Q30 160 44 150 Z" fill="#69db7c"/>'
            '<path d="M30 140 C30 96 70 86 110 90 C130 92 148 96 160 84 C174 70 166 40 176 24 C184 12 214 12 220 30 C226 48 206 52 196 56 C190 90 192 130 170 150 C140 176 60 176 30 140 Z" fill="#69db7c"/>'
            '<path d="M56 150 C80 164 130 164 160 148" fill="none" stroke="#40c057" stroke-width="5"/>'
            '<circle cx="86" cy="112" r="8" fill="#b2f2bb" stroke="none"/><circle cx="118" cy="106" r="10" fill="#b2f2bb" stroke="none"/><circle cx="104" cy="132" r="6" fill="#b2f2bb" stroke="none"/>'
            + eye(200, 30, 6) + '<path d="M206 44 Q212 48 218 44" fill="none" stroke-width="4"/><ellipse cx="194" cy="44" rx="6" ry="4" fill="#ff8fab" fill-opacity=".8" stroke="none"/>')


@sticker(200, 200)
def trex():
    return ('<path d="M70 150 L60 192 L92 192 L92 156 M120 150 L124 192 L150 192 L144 150" fill="#ffa94d"/>'
            '<path d="M60 130 Q20 150 4 190 Q40 170 74 156 Z" fill="#ffa94d"/>'
            '<path d="M56 140 C40 100 60 70 80 60 C78 30 100 10 140 10 C176 10 196 28 196 54 C196 76 180 84 160 84 L130 84 C150 110 156 140 140 160 C120 176 76 170 56 140 Z" fill="#ffa94d"/>'
            '<path d="M140 84 Q150 100 162 100" fill="none" stroke-width="7"/>'
            '<path d="M136 64 L190 64" fill="none" stroke-width="4"/>'
            '<path d="M86 120 C96 150 130 156 138 132" fill="#ffd8a8" stroke="none"/>'
            '<path d="M74 62 L66 44 L86 50 M92 50 L90 30 L108 40" fill="#ff922b"/>'
            + eye(150, 36, 7) + '<ellipse cx="170" cy="50" rx="7" ry="4.5" fill="#ff8fab" fill-opacity=".8" stroke="none"/>')


@sticker(230, 160)
def triceratops():
    return ('<path d="M70 120 L64 154 L90 154 L90 124 M140 120 L144 154 L170 154 L166 120" fill="#4dabf7"/>'
            '<path d="M30 100 Q6 110 2 130 Q26 126 42 116 Z" fill="#4dabf7"/>'
            '<path d="M36 110 C30 64 80 50 126 54 C150 56 164 70 168 90 C170 120 140 136 100 134 C60 132 40 126 36 110 Z" fill="#4dabf7"/>'
            '<path d="M150 70 C140 30 170 10 196 20 C214 28 226 50 222 70 Z" fill="#ffd43b"/>'
            '<path d="M156 74 C156 54 176 46 196 50 C218 54 226 76 216 96 C206 114 170 116 160 100 Z" fill="#74c0fc"/>'
            '<path d="M196 50 L222 28 L208 56 M176 50 L182 22 L188 50 M214 86 L232 82 L216 96" fill="#fff8e7"/>'
            + eye(186, 74, 6.5) + '<ellipse cx="178" cy="90" rx="7" ry="4.5" fill="#ff8fab" fill-opacity=".8" stroke="none"/><path d="M196 96 Q204 100 210 94" fill="none" stroke-width="4"/>')


@sticker(230, 170)
def stegosaurus():
    plates = "".join('<path d="M%g %g L%g %g L%g %g Z" fill="#ff8787"/>' % p for p in [
        (40, 82, 46, 40, 72, 70), (70, 64, 86, 18, 108, 60), (108, 58, 128, 14, 146, 62), (146, 64, 168, 30, 176, 80)])
    return (plates + '<path d="M70 130 L66 164 L92 164 L92 134 M140 130 L144 164 L168 164 L164 130" fill="#ffd43b"/>'
            '<path d="M40 110 Q10 110 2 90 L8 86 Q30 96 44 94 M4 84 L2 70 M14 86 L16 74" fill="#ffd43b"/>'
            '<path d="M36 116 C36 76 86 60 130 62 C170 64 186 84 196 96 C206 100 224 100 226 116 C226 132 206 136 190 132 C170 146 120 148 86 144 C56 140 36 134 36 116 Z" fill="#ffd43b"/>'
            '<path d="M60 134 C90 146 150 146 180 132" fill="none" stroke="#fab005" stroke-width="5"/>'
            + eye(208, 108, 5.5) + '<ellipse cx="204" cy="122" rx="6" ry="4" fill="#ff8fab" fill-opacity=".8" stroke="none"/>')


@sticker(230, 150)
def pterodactyl():
    return ('<path d="M112 70 C80 20 30 14 4 30 C30 40 40 60 46 80 C70 72 92 80 112 90 Z" fill="#e599f7"/>'
            '<path d="M118 70 C150 20 200 14 226 30 C200 40 190 60 184 80 C160 72 138 80 118 90 Z" fill="#e599f7"/>'
            '<ellipse cx="115" cy="96" rx="26" ry="34" fill="#da77f2"/>'
            '<path d="M96 62 C96 40 134 40 136 62 L176 60 L138 76 C132 88 100 88 96 62 Z" fill="#da77f2"/>'
            '<path d="M104 46 L84 28 L112 40" fill="#be4bdb"/>'
            '<path d="M106 128 L100 144 M124 128 L130 144" fill="none" stroke-width="6"/>'
            + eye(120, 58, 6) + '<ellipse cx="110" cy="72" rx="6" ry="4" fill="#ff8fab" fill-opacity=".8" stroke="none"/>')


@sticker(150, 180)
def dino_egg():
    return ('<path d="M75 170 C30 170 14 136 16 104 C20 60 46 14 75 14 C104 14 130 60 134 104 C136 136 120 170 75 170 Z" fill="#fff8e7"/>'
            '<circle cx="46" cy="120" r="10" fill="#8ce99a" stroke="none"/><circle cx="102" cy="138" r="12" fill="#8ce99a" stroke="none"/><circle cx="90" cy="74" r="9" fill="#8ce99a" stroke="none"/>'
            '<path d="M24 96 L44 80 L60 98 L76 78 L94 98 L110 80 L128 96" fill="none" stroke-width="5"/>'
            '<path d="M40 84 C40 40 110 40 110 84 L94 98 L76 78 L60 98 Z" fill="#8ce99a"/>' + face(75, 62, 0.9, gap=13, smile=False))


@sticker(220, 180)
def volcano():
    return ('<path d="M6 174 L78 52 L142 52 L214 174 Z" fill="#a47148"/>'
            '<path d="M78 52 L142 52 L150 66 Q130 90 120 72 Q104 96 92 70 Q82 88 70 66 Z" fill="#ff6b6b"/>'
            '<path d="M92 50 C70 30 86 6 104 14 C112 0 134 4 132 22 C150 24 150 46 128 50 Z" fill="#dee2e6"/>'
            '<path d="M40 140 L60 110 M170 140 L156 116" fill="none" stroke="#7f5539" stroke-width="5"/>')


@sticker(170, 200)
def palm():
    return ('<path d="M78 196 C70 150 76 110 90 80 L102 84 C92 120 90 160 100 196 Z" fill="#c08552"/>'
            '<path d="M80 130 L96 132 M82 160 L98 160 M86 104 L100 108" fill="none" stroke="#7f5539" stroke-width="4"/>'
            '<path d="M94 80 C60 50 20 60 6 90 C40 70 70 76 94 80 Z M94 80 C120 40 160 46 166 78 C140 62 118 66 94 80 Z M94 80 C70 30 90 6 110 4 C100 30 100 56 94 80 Z M94 80 C130 70 160 100 156 126 C136 100 118 90 94 80 Z M94 80 C60 90 40 120 44 140 C60 110 76 96 94 80 Z" fill="#51cf66"/>'
            '<circle cx="88" cy="88" r="9" fill="#a47148"/><circle cx="104" cy="90" r="9" fill="#a47148"/>')


@sticker(230, 150)
def ankylosaurus():
    return ('<path d="M60 110 L56 144 L82 144 L82 114 M150 110 L154 144 L180 144 L176 110" fill="#ffc078"/>'
            '<path d="M40 96 Q20 96 12 80" fill="none" stroke-width="10"/><path d="M40 96 Q20 96 12 80" fill="none" stroke="#ffc078" stroke-width="4"/>'
            '<circle cx="12" cy="74" r="14" fill="#e8590c"/>'
            '<path d="M40 110 C40 54 90 34 130 34 C170 34 196 64 196 110 Z" fill="#e8590c"/>'
            '<path d="M64 60 L70 48 L78 60 M100 44 L106 30 L114 44 M142 44 L150 32 L156 46 M174 66 L184 56 L186 70" fill="#ffd8a8"/>'
            '<rect x="34" y="104" width="166" height="16" rx="8" fill="#ffc078"/>'
            '<path d="M190 104 C190 80 226 80 226 104 C226 120 196 124 190 104 Z" fill="#ffc078"/>'
            + eye(208, 98, 5.5) + '<path d="M212 110 Q218 114 222 108" fill="none" stroke-width="4"/>')


@sticker(160, 180)
def fern():
    leaves = "".join('<path d="M80 %g Q%g %g %g %g Q%g %g 80 %g Z" fill="#40c057"/>' % (y, 80 + d * 40, y - 20, 80 + d * 62, y - 10, 80 + d * 40, y + 6, y + 6)
                     for y in (40, 70, 100, 130) for d in (-1, 1))
    return ('<path d="M80 176 C76 120 84 60 80 14" fill="none" stroke="#2b8a3e" stroke-width="8"/>' + leaves +
            '<path d="M80 14 Q64 26 80 40 Q96 26 80 14 Z" fill="#40c057"/>')






















# ---- vehicles -----------------------------------------------------------------------------
@sticker(220, 150)
def car():
    return ('<path d="M10 110 L10 80 Q12 64 36 60 L60 24 Q66 16 80 16 L140 16 Q154 16 162 26 L188 60 Q212 64 212 84 L212 110 Z" fill="#ff6b6b"/>'
            '<path d="M72 30 L58 60 L104 60 L104 30 Z M116 30 L116 60 L168 60 L150 30 Z" fill="#d0ebff"/>'
            '<rect x="190" y="78" width="18" height="12" rx="4" fill="#ffd43b"/>' + gloss(90, 22, 30, 4, 0) + wheel(56, 112, 24) + wheel(166, 112, 24))


@sticker(230, 160)
def bus():
    wins = "".join('<rect x="%g" y="30" width="34" height="36" rx="6" fill="#d0ebff"/>' % x for x in (20, 64, 108, 152))
    return ('<rect x="8" y="14" width="214" height="112" rx="22" fill="#ffd43b"/>' + wins +
            '<rect x="194" y="30" width="22" height="64" rx="6" fill="#d0ebff"/><path d="M8 86 L222 86" fill="none" stroke="#fab005" stroke-width="8"/>'
            + wheel(56, 128, 24) + wheel(176, 128, 24))


@sticker(240, 160)
def firetruck():
    return ('<path d="M10 40 L190 40 L190 124 L10 124 Z" fill="#ff6b6b"/>'
            '<path d="M190 124 L190 48 L216 48 Q234 60 234 86 L234 124 Z" fill="#ff6b6b"/>'
            '<path d="M196 56 L214 56 Q226 66 226 84 L196 84 Z" fill="#d0ebff"/>'
            '<path d="M20 30 L170 10 M20 40 L20 30 M170 10 L174 20 M56 26 L58 34 M96 20 L98 30 M134 15 L136 24" fill="none" stroke-width="6"/>'
            '<rect x="110" y="60" width="60" height="34" rx="6" fill="#fff8e7"/><path d="M10 104 L190 104" fill="none" stroke="#fff" stroke-width="6"/>'
            '<rect x="200" y="30" width="18" height="14" rx="4" fill="#4dabf7"/>' + wheel(56, 126, 24) + wheel(196, 126, 24))


@sticker(220, 150)
def police():
    return ('<path d="M10 110 L10 80 Q12 64 36 60 L60 28 Q66 20 80 20 L140 20 Q154 20 162 30 L188 60 Q212 64 212 84 L212 110 Z" fill="#fff"/>'
            '<path d="M10 84 L212 84 L212 104 L10 104 Z" fill="#4dabf7"/>'
            '<path d="M72 34 L58 60 L104 60 L104 34 Z M116 34 L116 60 L168 60 L150 34 Z" fill="#d0ebff"/>'
            '<rect x="92" y="4" width="18" height="16" rx="4" fill="#ff6b6b"/><rect x="110" y="4" width="18" height="16" rx="4" fill="#4dabf7"/>'
            + wheel(56, 112, 24) + wheel(166, 112, 24))


@sticker(240, 160)
def train():
    return ('<path d="M20 40 L20 16 L44 16 L44 40" fill="#495057"/><path d="M14 12 Q32 -4 50 12" fill="#ced4da" stroke-width="4"/>'
            '<rect x="6" y="40" width="120" height="80" rx="14" fill="#51cf66"/>'
            '<rect x="120" y="14" width="90" height="106" rx="14" fill="#4dabf7"/><rect x="136" y="30" width="58" height="38" rx="8" fill="#d0ebff"/>'
            '<path d="M206 120 L236 120 L222 100 Z" fill="#ff6b6b"/><circle cx="14" cy="80" r="8" fill="#ffd43b"/>'
            + wheel(40, 126, 22) + wheel(96, 126, 22) + wheel(170, 126, 22))


@sticker(240, 150)
def airplane():
    return ('<path d="M30 74 L6 30 L34 30 L70 66 Z" fill="#ff6b6b"/>'
            '<path d="M20 76 C20 60 40 56 70 56 L190 56 C220 56 236 70 236 82 C236 96 220 102 190 102 L60 102 C34 102 20 92 20 76 Z" fill="#fff"/>'
            '<path d="M100 84 L150 84 L116 140 L90 140 Z" fill="#4dabf7"/><path d="M110 60 L128 20 L146 20 L140 60" fill="#4dabf7"/>'
            '<path d="M196 62 Q220 64 226 78 L196 78 Z" fill="#d0ebff"/>'
            '<circle cx="86" cy="74" r="8" fill="#d0ebff"/><circle cx="116" cy="74" r="8" fill="#d0ebff"/><circle cx="146" cy="74" r="8" fill="#d0ebff"/><circle cx="176" cy="74" r="8" fill="#d0ebff"/>')


@sticker(230, 170)
def helicopter():
    return ('<path d="M40 16 L200 16 M120 16 L120 40" fill="none" stroke-width="8"/>'
            '<path d="M6 76 L80 84 L80 100 L6 92 Z" fill="#ffa94d"/><path d="M6 70 L6 100" fill="none" stroke-width="8"/>'
            '<path d="M70 90 C70 50 110 40 140 40 C190 40 220 70 220 100 C220 130 190 140 150 140 C110 140 70 130 70 90 Z" fill="#ffa94d"/>'
            '<path d="M150 52 C180 52 204 70 208 96 L150 96 Z" fill="#d0ebff"/>'
            '<path d="M100 140 L96 160 M180 140 L184 160 M70 160 L210 160" fill="none" stroke-width="7"/>')


@sticker(220, 160)
def boat():
    return ('<path d="M110 20 L110 110" fill="none" stroke-width="7"/>'
            '<path d="M114 24 C150 40 178 70 184 100 L114 100 Z" fill="#fff"/><path d="M104 34 C80 54 62 80 58 100 L104 100 Z" fill="#ff8787"/>'
            '<path d="M110 20 L140 14 L110 8 Z" fill="#ffd43b"/>'
            '<path d="M6 108 L214 108 L186 154 L36 154 Z" fill="#4dabf7"/><circle cx="70" cy="130" r="8" fill="#fff"/><circle cx="110" cy="130" r="8" fill="#fff"/><circle cx="150" cy="130" r="8" fill="#fff"/>')


@sticker(220, 180)
def tractor():
    return ('<rect x="98" y="20" width="70" height="70" rx="10" fill="#51cf66"/><rect x="112" y="32" width="44" height="38" rx="6" fill="#d0ebff"/>'
            '<path d="M16 70 L100 70 L100 130 L16 130 Z" fill="#51cf66"/><path d="M40 70 L40 40 L56 40 L56 70" fill="#495057"/>'
            '<path d="M100 90 L200 90 L200 130 L100 130 Z" fill="#51cf66"/>'
            + wheel(150, 132, 44) + wheel(44, 142, 28))


@sticker(150, 230)
def rocket():
    return ('<path d="M36 160 L8 200 L40 196 Z M114 160 L142 200 L110 196 Z" fill="#ff6b6b"/>'
            '<path d="M56 196 Q75 230 94 196 Z" fill="#ffd43b"/>'
            '<path d="M75 6 C120 40 124 120 110 196 L40 196 C26 120 30 40 75 6 Z" fill="#fff"/>'
            '<path d="M75 6 C94 20 104 36 110 52 L40 52 C46 36 56 20 75 6 Z" fill="#ff6b6b"/>'
            '<circle cx="75" cy="100" r="22" fill="#74c0fc"/>' + gloss(66, 92, 8, 5))


# ---- bugs ---------------------------------------------------------------------------------
@sticker(180, 170)
def ladybug():
    return ('<path d="M40 130 L14 150 M40 96 L10 100 M140 130 L166 150 M140 96 L170 100" fill="none" stroke-width="6"/>'
            '<path d="M64 20 L52 4 M116 20 L128 4" fill="none" stroke-width="5"/><circle cx="52" cy="4" r="5" fill="%s"/><circle cx="128" cy="4" r="5" fill="%s"/>' % (NAVY, NAVY)
            + '<circle cx="90" cy="48" r="34" fill="#495057"/>'
            '<path d="M90 60 C30 60 20 110 30 130 C44 160 136 160 150 130 C160 110 150 60 90 60 Z" fill="#ff6b6b"/>'
            '<path d="M90 62 L90 156" fill="none" stroke-width="5"/>'
            '<circle cx="60" cy="96" r="11" fill="%s" stroke="none"/><circle cx="120" cy="96" r="11" fill="%s" stroke="none"/><circle cx="62" cy="132" r="9" fill="%s" stroke="none"/><circle cx="118" cy="132" r="9" fill="%s" stroke="none"/>' % (NAVY, NAVY, NAVY, NAVY)
            + eye(76, 40, 5) + eye(104, 40, 5) + '<path d="M84 52 Q90 57 96 52" fill="none" stroke="#fff" stroke-width="3"/>')


@sticker(190, 170)
def bee():
    return ('<ellipse cx="80" cy="46" rx="34" ry="26" fill="#fff" fill-opacity=".85" transform="rotate(-20 80 46)"/>'
            '<ellipse cx="120" cy="44" rx="30" ry="22" fill="#fff" fill-opacity=".85" transform="rotate(20 120 44)"/>'
            '<path d="M176 100 L160 92 L160 108 Z" fill="%s"/>' % NAVY +
            '<ellipse cx="106" cy="104" rx="66" ry="50" fill="#ffd43b"/>'
            '<path d="M94 56 Q104 104 94 152 M126 60 Q136 104 126 148" fill="none" stroke="%s" stroke-width="14"/>' % NAVY
            + '<path d="M40 60 L30 30 M56 54 L56 24" fill="none" stroke-width="4"/>'
            '<circle cx="54" cy="100" r="40" fill="#ffd43b"/>' + face(54, 96, 0.95, gap=13))


@sticker(220, 170)
def butterfly():
    return ('<path d="M110 80 C80 10 10 0 14 50 C16 80 60 90 110 86 Z M110 80 C140 10 210 0 206 50 C204 80 160 90 110 86 Z" fill="#9775fa"/>'
            '<path d="M110 90 C70 90 30 110 46 146 C60 170 100 140 110 96 Z M110 90 C150 90 190 110 174 146 C160 170 120 140 110 96 Z" fill="#f783ac"/>'
            '<circle cx="56" cy="48" r="14" fill="#fff" fill-opacity=".6" stroke="none"/><circle cx="164" cy="48" r="14" fill="#fff" fill-opacity=".6" stroke="none"/>'
            '<circle cx="70" cy="124" r="9" fill="#ffd43b" stroke="none"/><circle cx="150" cy="124" r="9" fill="#ffd43b" stroke="none"/>'
            '<path d="M104 40 L92 14 M116 40 L128 14" fill="none" stroke-width="4"/>'
            '<ellipse cx="110" cy="96" rx="13" ry="56" fill="#495057"/>' + eye(104, 58, 3.5) + eye(116, 58, 3.5))


@sticker(210, 160)
def snail():
    return ('<path d="M10 140 C10 120 40 114 80 116 L180 116 C196 96 190 60 180 44 L172 20 M188 48 L196 22" fill="#ffd8a8"/>'
            '<path d="M172 20 L166 6 M196 22 L200 8" fill="none" stroke-width="4"/>'
            '<path d="M4 142 L200 142 C210 142 208 120 190 116 L180 116 L80 116 C40 114 8 120 4 142 Z" fill="#ffd8a8"/>'
            '<circle cx="100" cy="76" r="60" fill="#e599f7"/>'
            '<path d="M100 76 m0 -10 a10 10 0 1 1 -10 10 a20 20 0 0 1 20 -20 a30 30 0 0 1 30 30 a40 40 0 0 1 -40 40" fill="none" stroke="#ae3ec9" stroke-width="6"/>'
            + eye(176, 76, 6) + '<path d="M182 96 Q190 100 196 94" fill="none" stroke-width="4"/>')


@sticker(230, 140)
def caterpillar():
    segs = "".join('<circle cx="%g" cy="%g" r="30" fill="%s"/>' % (30 + i * 36, 96 - (16 if i % 2 else 0), "#69db7c" if i % 2 else "#8ce99a") for i in range(5))
    # Each leg starts inside its own segment (raised ones too), so none floats below the body.
    legs = "".join('<path d="M%g %g L%g 136" fill="none" stroke-width="5"/>'
                   % (30 + i * 36, 110 - (16 if i % 2 else 0), 30 + i * 36) for i in range(5))
    return (legs + segs + '<path d="M196 40 L190 14 M214 42 L222 16" fill="none" stroke-width="4"/><circle cx="190" cy="12" r="5" fill="#ff6b6b"/><circle cx="222" cy="14" r="5" fill="#ff6b6b"/>'
            '<circle cx="204" cy="76" r="36" fill="#8ce99a"/>' + face(204, 72, 0.9, gap=12))


@sticker(190, 160)
def ant():
    return ('<path d="M80 104 L60 150 M100 104 L100 152 M120 104 L140 150" fill="none" stroke-width="6"/>'
            '<ellipse cx="46" cy="100" rx="38" ry="32" fill="#c92a2a"/><ellipse cx="98" cy="96" rx="24" ry="20" fill="#c92a2a"/>'
            '<path d="M150 50 L140 16 M164 52 L178 20" fill="none" stroke-width="4"/>'
            '<circle cx="148" cy="80" r="34" fill="#e03131"/>' + face(148, 76, 0.85, gap=12))


@sticker(230, 150)
def dragonfly():
    return ('<ellipse cx="90" cy="44" rx="56" ry="20" fill="#d0ebff" fill-opacity=".9" transform="rotate(-14 90 44)"/>'
            '<ellipse cx="150" cy="44" rx="56" ry="20" fill="#d0ebff" fill-opacity=".9" transform="rotate(14 150 44)"/>'
            '<ellipse cx="96" cy="96" rx="50" ry="18" fill="#d0ebff" fill-opacity=".9" transform="rotate(14 96 96)"/>'
            '<ellipse cx="146" cy="96" rx="50" ry="18" fill="#d0ebff" fill-opacity=".9" transform="rotate(-14 146 96)"/>'
            '<path d="M14 70 L120 70" fill="none" stroke="%s" stroke-width="18"/><path d="M14 70 L120 70" fill="none" stroke="#45cbb2" stroke-width="9"/>' % NAVY
            + '<ellipse cx="144" cy="70" rx="28" ry="20" fill="#45cbb2"/><circle cx="192" cy="70" r="28" fill="#45cbb2"/>' + face(192, 66, 0.8, gap=11))




@sticker(150, 200)
def flower():
    petals = "".join('<circle cx="%g" cy="%g" r="26" fill="#f783ac"/>' % (75 + 34 * c, 66 + 34 * s) for c, s in [(1, 0), (.31, .95), (-.81, .59), (-.81, -.59), (.31, -.95)])
    return ('<path d="M75 100 Q70 150 76 196" fill="none" stroke="#2b8a3e" stroke-width="8"/>'
            '<path d="M74 150 C40 130 20 150 24 166 C50 170 66 160 74 150 Z M78 170 C110 150 130 166 126 180 C100 186 86 178 78 170 Z" fill="#51cf66"/>'
            + petals + '<circle cx="75" cy="66" r="24" fill="#ffd43b"/>' + face(75, 62, 0.7, gap=10))


@sticker(170, 170)
def mushroom():
    return ('<path d="M60 90 L54 160 Q85 170 116 160 L110 90 Z" fill="#fff8e7"/>'
            '<path d="M8 96 C8 36 50 8 85 8 C120 8 162 36 162 96 Q85 110 8 96 Z" fill="#ff6b6b"/>'
            '<circle cx="50" cy="56" r="12" fill="#fff" stroke="none"/><circle cx="96" cy="36" r="14" fill="#fff" stroke="none"/><circle cx="126" cy="70" r="10" fill="#fff" stroke="none"/>'
            + face(85, 126, 0.8, gap=11))


# ---- mart ---------------------------------------------------------------------------------
@sticker(150, 160)
def apple():
    return ('<path d="M75 40 Q70 20 80 8" fill="none" stroke="#a47148" stroke-width="7"/>'
            '<path d="M80 28 C90 8 120 10 124 18 C114 34 94 36 80 28 Z" fill="#51cf66"/>'
            '<path d="M75 44 C50 26 8 36 10 86 C12 130 46 156 75 146 C104 156 138 130 140 86 C142 36 100 26 75 44 Z" fill="#ff6b6b"/>'
            + gloss(44, 66, 14, 22, 20) + face(75, 96, 0.9))


@sticker(200, 150)
def banana():
    return ('<path d="M16 30 C10 100 80 150 170 120 C190 114 194 100 184 96 C120 110 60 80 40 26 Z" fill="#ffe066"/>'
            '<path d="M34 34 C50 90 110 116 176 104" fill="none" stroke="#fab005" stroke-width="5"/>'
            '<path d="M16 30 L14 12 L36 10 L40 26" fill="#a47148"/>' + face(96, 96, 0.8, gap=12))


@sticker(120, 220)
def carrot():
    return ('<path d="M60 60 C40 30 30 10 44 6 C56 16 60 40 60 60 Z M60 60 C66 30 70 4 84 8 C90 24 74 46 60 60 Z M60 60 C40 50 14 44 10 56 C26 66 50 66 60 60 Z" fill="#51cf66"/>'
            '<path d="M24 70 C24 54 96 54 96 70 C96 110 76 180 60 214 C44 180 24 110 24 70 Z" fill="#ff922b"/>'
            '<path d="M40 110 L56 110 M66 140 L80 140 M48 164 L60 164" fill="none" stroke="#e8590c" stroke-width="4"/>' + face(60, 86, 0.75, gap=11))


@sticker(200, 150)
def bread():
    return ('<path d="M16 130 L16 70 C16 20 184 20 184 70 L184 130 Q100 140 16 130 Z" fill="#e8a35c"/>'
            '<path d="M36 126 L36 76 C36 44 164 44 164 76 L164 126 Q100 132 36 126 Z" fill="#ffe8cc"/>'
            '<path d="M60 40 L76 56 M96 34 L112 50 M132 40 L148 56" fill="none" stroke="#c08552" stroke-width="5"/>' + face(100, 92, 1.0))


@sticker(130, 210)
def milk():
    return ('<path d="M16 60 L40 20 L90 20 L114 60 Z" fill="#d0ebff"/><rect x="36" y="6" width="58" height="18" rx="4" fill="#4dabf7"/>'
            '<rect x="16" y="60" width="98" height="144" rx="10" fill="#fff"/>'
            '<path d="M16 150 Q40 136 64 150 Q90 164 114 150 L114 196 Q114 204 106 204 L24 204 Q16 204 16 196 Z" fill="#4dabf7"/>'
            + face(65, 100, 0.9, gap=13))


@sticker(200, 150)
def cheese():
    return ('<path d="M10 136 L10 70 L170 14 L190 60 L190 136 Z" fill="#ffd43b"/><path d="M10 70 L190 60 L170 14 Z" fill="#ffe066"/>'
            '<circle cx="50" cy="100" r="12" fill="#fab005" stroke="none"/><circle cx="150" cy="112" r="9" fill="#fab005" stroke="none"/><circle cx="120" cy="38" r="6" fill="#fab005" stroke="none"/>'
            + face(100, 96, 0.95))


@sticker(220, 140)
def watermelon():
    return ('<path d="M8 20 L212 20 C212 80 170 130 110 130 C50 130 8 80 8 20 Z" fill="#51cf66"/>'
            '<path d="M24 20 L196 20 C196 70 160 112 110 112 C60 112 24 70 24 20 Z" fill="#ff8787"/>'
            + "".join('<ellipse cx="%g" cy="%g" rx="4" ry="7" fill="%s" stroke="none"/>' % (x, y, NAVY) for x, y in [(60, 44), (90, 80), (150, 44), (130, 84), (176, 60), (44, 70)])
            + face(110, 46, 0.9, gap=13))


@sticker(230, 190)
def cart():
    grid = "".join('<path d="M%g 50 L%g 120" fill="none" stroke-width="4"/>' % (x, x - 6) for x in (80, 120, 160))
    return ('<path d="M4 20 L36 20 L60 120 L190 120" fill="none" stroke-width="8"/>'
            '<path d="M40 40 L220 40 L200 124 L60 124 Z" fill="#4dabf7" fill-opacity=".35"/>' + grid +
            '<path d="M48 80 L210 80" fill="none" stroke-width="4"/>'
            '<circle cx="80" cy="30" r="20" fill="#ff6b6b"/><rect x="110" y="6" width="40" height="40" rx="6" fill="#ffd43b"/><circle cx="176" cy="28" r="16" fill="#51cf66"/>'
            '<path d="M60 140 L190 140" fill="none" stroke-width="8"/>' + wheel(76, 166, 16) + wheel(176, 166, 16))


@sticker(130, 210)
def icecream():
    return ('<path d="M20 100 L65 204 L110 100 Z" fill="#ffc078"/><path d="M34 120 L96 160 M96 120 L42 170 M30 140 L58 150" fill="none" stroke="#e8a35c" stroke-width="4"/>'
            '<circle cx="65" cy="44" r="34" fill="#f783ac"/><circle cx="38" cy="84" r="30" fill="#fff8e7"/><circle cx="92" cy="84" r="30" fill="#b2f2bb"/>'
            '<path d="M65 10 L65 2" fill="none" stroke-width="5"/><circle cx="65" cy="6" r="8" fill="#ff6b6b"/>' + face(65, 44, 0.75, gap=11))


@sticker(150, 190)
def grapes():
    balls = "".join('<circle cx="%g" cy="%g" r="22" fill="#9775fa"/>' % p for p in
                    [(40, 56), (80, 52), (120, 56), (56, 92), (98, 92), (76, 128), (60, 160 - 30), (96, 130), (78, 166)])
    return ('<path d="M80 40 Q78 20 90 6" fill="none" stroke="#a47148" stroke-width="6"/><path d="M86 20 C100 4 130 8 136 18 C120 32 100 30 86 20 Z" fill="#51cf66"/>'
            + balls + face(78, 92, 0.75, gap=11))


@sticker(170, 170)
def donut():
    return ('<circle cx="85" cy="85" r="76" fill="#e8a35c"/>'
            '<path d="M85 16 C130 16 158 44 156 84 C150 96 140 90 136 100 C126 120 110 100 96 112 C80 124 70 104 56 110 C40 116 30 100 20 96 C10 50 40 16 85 16 Z" fill="#faa2c1"/>'
            '<circle cx="85" cy="85" r="22" fill="#fff" stroke-width="5"/>'
            + "".join('<path d="M%g %g l8 -5" fill="none" stroke="%s" stroke-width="5"/>' % (x, y, c) for x, y, c in [(50, 40, "#ffd43b"), (120, 40, "#4dabf7"), (40, 74, "#51cf66"), (130, 70, "#fff"), (86, 34, "#9775fa")]))


@sticker(140, 160)
def strawberry():
    return ('<path d="M70 36 C40 20 6 34 10 70 C14 110 50 152 70 154 C90 152 126 110 130 70 C134 34 100 20 70 36 Z" fill="#ff6b6b"/>'
            '<path d="M70 40 L40 20 L56 38 L30 36 L70 50 L110 36 L84 38 L100 20 Z" fill="#51cf66"/>'
            + "".join('<ellipse cx="%g" cy="%g" rx="2.5" ry="4" fill="#ffe066" stroke="none"/>' % p for p in [(36, 70), (104, 70), (50, 110), (90, 112), (70, 134), (40, 92), (100, 94)])
            + face(70, 78, 0.8, gap=11))


def size_of(name):
    """The box a sticker is drawn in (width, height)."""
    return (200, 200) if name in CREATURES else STICKERS[name][:2]


def href(name, from_dir):
    """The <use> reference of a sticker from a file in art/sticker/<from_dir>."""
    up = "../" * (from_dir.count("/") + 1) if from_dir else ""
    if name in CREATURES:
        return "%s../creatures/%s.svg#%s" % (up, name, name)
    return "%sstickers.svg#%s" % (up, name)


def group(name):
    w, h, fn = STICKERS[name]
    return '<g id="%s" data-size="%d %d" %s>%s</g>' % (name, w, h, OL, fn())


def write(path):
    with open(path, "w", encoding="utf-8") as f:
        f.write('<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 10 10" width="10" height="10">\n')
        f.write("  <!-- Every sticker, drawn once in its own box; boards and stickers place them by id. "
                "Generated by art/sticker/make_boards.py from art/sticker/stickers.py. -->\n  <defs>\n")
        for name in STICKERS:
            f.write("    " + group(name) + "\n")
        f.write("  </defs>\n</svg>\n")
