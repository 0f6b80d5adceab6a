#!/usr/bin/env python3
"""Writes the sticker boards for the puzzle kit's generator (tools/kit) from their descriptions
here, the drawings in stickers.py, the shared creatures of art/creatures and the backdrops in
backdrops.py:

  art/sticker/stickers.svg              every sticker of our own, drawn once (defs, by id)
  art/sticker/boards/NN.svg             each board as an annotated drawing: its backdrop (bg.scene),
                                        its places (area.place_KK: the finished sticker, faint until
                                        placed) and its stickers (piece.sticker_KK, in column order)
  art/sticker/boards/NN.recipe.json     how the kit turns it into "Prefabs/StickerPuzzle/<n>": the
                                        board, the scrolling column with its stickers, the home button
  art/manifests/sticker.json            the column's trays and the bubble of the placing effect

Run it after changing a drawing or a board (python3 art/sticker/make_boards.py) and commit what it
writes; the kit builds the pictures and templates from it. It checks each board: 5 to 8 places,
every place on the board, none under the column or the home button, no two places overlapping.
"""

import json
import os
import random
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.dirname(os.path.dirname(HERE))
sys.path.insert(0, HERE)
import backdrops  # noqa: E402
import stickers  # noqa: E402

THEMES = ["sea_animal", "dino", "animal", "vehicle", "bug", "mart"]
TRAY_TINT = ["#d0ebff", "#d3f9d8", "#fff3bf", "#e7f5ff", "#ebfbee", "#ffdeeb"]
# The places' tint: a near-black shadow of the sticker at under half strength (the game tells a
# place still waiting by its faintness), with a hint of the face left. It lies on a pale sticker
# spot drawn into the backdrop, as in a sticker album, so it stands out 3:1 from what lies under it
# on every backdrop, light or dark (tools/assets/check_boards.py checks that).
SILHOUETTE = [0.04, 0.05, 0.1, 0.49]
SPOT_PAD = 6      # units the spot reaches beyond the place's box
SPOT = '<rect x="%g" y="%g" width="%g" height="%g" rx="26" fill="#fff" fill-opacity=".9" stroke="#24305e" ' \
       'stroke-opacity=".35" stroke-width="4" stroke-dasharray="12 10"/>'

# Where places may lie on the 1280x720 board: left of the column (which starts at 1068 on a 16:9
# screen, further right on wider ones) and clear of the home button in the top-left corner.
PLACE_RIGHT = 1040
HOME_BOX = (0, 0, 170, 170)
# Widths in BOARDS are multiplied by this factor: one knob for how big the stickers are overall.
SIZE = 1.15
# Where the board's corner lies in the drawing (the bleed around it is backdrop only).
OX, OY = 140, 120

# Each board: (sticker, centre x, centre y, width) in board units (1280x720, y down).
BOARDS = [
    # sea animals: sunny reef, kelp forest, deep water
    [("clownfish", 330, 240, 160), ("turtle", 640, 220, 160), ("octopus", 890, 300, 150), ("crab", 400, 560, 160), ("starfish", 720, 590, 150)],
    [("whale", 420, 200, 170), ("jellyfish", 800, 210, 120), ("seahorse", 200, 450, 110), ("puffer", 560, 440, 160),
     ("shell", 870, 600, 140), ("starfish", 360, 620, 140)],
    [("turtle", 320, 220, 160), ("jellyfish", 620, 200, 110), ("clownfish", 870, 210, 150), ("octopus", 250, 540, 150),
     ("crab", 870, 580, 150), ("seal", 580, 500, 160)],
    # dinosaurs: jungle, volcano valley, lakeside
    [("longneck", 350, 440, 230), ("trex", 700, 430, 200), ("pterodactyl", 520, 140, 200), ("dino_egg", 930, 600, 110), ("palm", 930, 330, 140)],
    [("volcano", 610, 300, 210), ("triceratops", 300, 560, 220), ("stegosaurus", 740, 590, 220), ("pterodactyl", 280, 150, 180),
     ("dino_egg", 960, 600, 100), ("fern", 930, 380, 120)],
    [("longneck", 300, 430, 220), ("ankylosaurus", 820, 430, 200), ("trex", 560, 380, 170), ("pterodactyl", 720, 130, 180),
     ("fern", 140, 620, 110), ("dino_egg", 960, 620, 96)],
    # animals: farm, savanna, forest
    [("cow", 420, 560, 150), ("piglet", 680, 580, 140), ("sheep", 920, 560, 140), ("duck", 200, 610, 120),
     ("bunny", 620, 330, 120), ("hen", 880, 320, 120)],
    [("lion", 320, 470, 160), ("elephant", 560, 480, 170), ("giraffe", 880, 400, 160), ("monkey", 620, 190, 130),
     ("zebra", 820, 620, 120), ("cheetah", 130, 640, 90)],
    [("teddy", 330, 440, 150), ("monkey", 960, 200, 120), ("bunny", 520, 580, 120), ("sheep", 800, 580, 150),
     ("squirrel", 650, 300, 130), ("piglet", 200, 630, 120)],
    # vehicles: city, countryside, harbour
    [("car", 300, 600, 200), ("bus", 700, 590, 220), ("airplane", 430, 160, 230), ("helicopter", 800, 250, 190), ("police", 940, 430, 170)],
    [("tractor", 260, 430, 180), ("train", 640, 420, 230), ("firetruck", 800, 610, 220), ("car", 360, 620, 180),
     ("helicopter", 500, 150, 170), ("rocket", 950, 180, 100)],
    [("boat", 300, 430, 190), ("airplane", 700, 150, 220), ("bus", 620, 600, 200), ("police", 280, 640, 170),
     ("rocket", 960, 220, 100), ("firetruck", 910, 470, 200)],
    # bugs: garden, pond, woods
    [("ladybug", 320, 560, 150), ("bee", 560, 200, 160), ("butterfly", 880, 200, 190), ("snail", 700, 600, 180), ("flower", 360, 300, 110)],
    [("dragonfly", 560, 200, 210), ("caterpillar", 300, 480, 190), ("snail", 880, 560, 170), ("ant", 520, 640, 140),
     ("flower", 860, 300, 100), ("butterfly", 290, 230, 170)],
    [("spider", 880, 190, 140), ("caterpillar", 560, 520, 200), ("mushroom", 230, 560, 140), ("ant", 900, 620, 130),
     ("bee", 520, 220, 150), ("ladybug", 320, 360, 120)],
    # mart: shop shelves, market stall, kitchen
    [("apple", 280, 175, 120), ("milk", 560, 150, 90), ("cheese", 860, 185, 150), ("bread", 340, 405, 160), ("banana", 780, 405, 170)],
    [("watermelon", 300, 360, 200), ("grapes", 600, 335, 110), ("strawberry", 860, 355, 110), ("carrot", 240, 620, 80),
     ("cart", 620, 612, 190), ("apple", 900, 620, 110)],
    [("icecream", 560, 340, 90), ("donut", 800, 360, 130), ("cheese", 300, 370, 150), ("bread", 420, 610, 170),
     ("milk", 900, 600, 80), ("banana", 680, 620, 160)],
]


def place_boxes(board):
    out = []
    for name, cx, cy, w in board:
        nw, nh = stickers.size_of(name)
        w = round(w * SIZE)
        h = round(w * nh / nw)
        out.append((name, cx, cy, w, h))
    return out


def check(n, boxes):
    errors = []
    if not 5 <= len(boxes) <= 8:
        errors.append("board %d has %d places" % (n, len(boxes)))
    names = [b[0] for b in boxes]
    if len(set(names)) != len(names):
        errors.append("board %d uses a sticker twice" % n)
    for name, cx, cy, w, h in boxes:
        l, t, r, b = cx - w / 2, cy - h / 2, cx + w / 2, cy + h / 2
        if l < 20 or t < 16 or b > 712 or r > PLACE_RIGHT:
            errors.append("board %d: %s leaves the board or lies under the column (%g %g %g %g)" % (n, name, l, t, r, b))
        if l < HOME_BOX[2] and t < HOME_BOX[3]:
            errors.append("board %d: %s lies under the home button" % (n, name))
    for i, a in enumerate(boxes):
        for bb in boxes[i + 1:]:
            if abs(a[1] - bb[1]) * 2 < a[3] + bb[3] - 8 and abs(a[2] - bb[2]) * 2 < a[4] + bb[4] - 8:
                errors.append("board %d: %s and %s overlap" % (n, a[0], bb[0]))
    return errors


def board_svg(n, boxes, order):
    theme = n // 3
    bg = backdrops.THEMES[theme](n % 3)
    # The 1280x720 board sits at (OX, OY) inside the drawing's bleed, which fills wider and taller
    # screens; the template centres the drawing on the screen.
    out = ['<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 1560 960" width="1560" height="960">',
           "  <!-- Sticker board %d (%s %d): generated by art/sticker/make_boards.py. -->" % (n, THEMES[theme], n % 3 + 1),
           '  <g id="bg.scene"><g transform="translate(%d %d)">%s</g>%s</g>'
           % (OX, OY, bg, "".join(SPOT % (OX + cx - w / 2 - SPOT_PAD, OY + cy - h / 2 - SPOT_PAD, w + 2 * SPOT_PAD,
                                          h + 2 * SPOT_PAD) for _, cx, cy, w, h in boxes))]

    def drawing(name, cx, cy, w, h):
        nw, nh = stickers.size_of(name)
        return '<use href="%s" transform="translate(%g %g) scale(%g)"/>' % (
            stickers.href(name, "boards"), OX + cx - w / 2, OY + cy - h / 2, w / nw)

    # The places: the finished sticker where it belongs (the shape is its box).
    for k, (name, cx, cy, w, h) in enumerate(boxes):
        out.append('  <g id="area.place_%02d"><rect id="area.place_%02d.shape" x="%g" y="%g" width="%g" height="%g" fill="none"/>%s</g>'
                   % (k, k, OX + cx - w / 2, OY + cy - h / 2, w, h, drawing(name, cx, cy, w, h)))
    # The stickers, in the column's order, drawn over their places (the column lays them out).
    for k in order:
        name, cx, cy, w, h = boxes[k]
        out.append('  <g id="piece.sticker_%02d" data-pp-sticker="%s">%s</g>' % (k, name, drawing(name, cx, cy, w, h)))
    out.append("</svg>\n")
    return "\n".join(out)


def column_order(n, boxes):
    """The stickers' order in the column (a fixed shuffle per board) and each one's pose there."""
    rng = random.Random(1000 + n)
    order = list(range(len(boxes)))
    rng.shuffle(order)
    tilts = [-6, 0, 6]
    poses = {}
    for i, k in enumerate(order):
        _, _, _, w, h = boxes[k]
        poses[k] = (round(min(0.74, 168.0 / w, 160.0 / h), 3), tilts[i % 3])
    return order, poses


def recipe(n, boxes, order, poses):
    theme = n // 3
    top, spacing = 36, -14
    list_height = top + (sum(b[4] for b in boxes) + spacing * len(boxes) + top)
    rules = [
        {"match": "area", "parent": "Board", "imageFields": {"color": SILHOUETTE},
         "components": [{"type": "StickerTargetPuzzle", "puzzleIdx": "{num}"}]},
        {"match": "piece", "parent": "PuzzleParent",
         "components": [{"type": "StickerPuzzle", "puzzleIdx": "{num}", "scaleSpeed": 8, "touchBenTime": 0}]},
    ]
    for k in order:
        scale, tilt = poses[k]
        # The tilt is the transform's (the sticker takes it when created); the kit sets no
        # transform scale, so the column scale is given to the sticker itself.
        rules.append({"match": "piece.sticker_%02d" % k, "rotation": tilt,
                      "components": [{"type": "StickerPuzzle", "oldScale": scale}]})
    return {
        "output": "Prefabs/StickerPuzzle/%d" % n,
        "pictures": "Images/sticker/%02d" % n,
        "svg": "%02d.svg" % n,
        "root": {"name": "StickerBoard_%d" % n, "components": [
            {"type": "Canvas", "renderMode": "camera", "sortingOrder": 0},
            {"type": "CanvasScaler", "uiScaleMode": "scaleWithScreenSize", "referenceResolution": [1280, 720], "screenMatchMode": "expand"}]},
        "containers": [
            {"name": "Board"},
            {"name": "Tray", "rect": {"anchorMin": [1, 0], "anchorMax": [1, 1], "pivot": [1, 0.5], "anchoredPosition": [30, 0], "size": [250, 80]},
             "components": [{"type": "Image", "sprite": "Images/sticker/ui/tray_%d" % theme, "raycastTarget": False,
                             "imageType": "sliced", "slice": [48, 48, 48, 56]}]},
            {"name": "Scroll View", "rect": {"anchorMin": [1, 0], "anchorMax": [1, 1], "pivot": [1, 0.5], "anchoredPosition": [-8, 0], "size": [204, 0]},
             "components": [
                 {"type": "Image", "color": [1, 1, 1, 0], "raycastTarget": True},
                 {"type": "RectMask2D"},
                 {"type": "ScrollRect", "content": "@PuzzleParent", "horizontal": False, "vertical": True, "movementType": "elastic"}]},
            {"name": "PuzzleParent", "parent": "Scroll View",
             "rect": {"anchorMin": [0.5, 1], "anchorMax": [0.5, 1], "pivot": [0.5, 1], "anchoredPosition": [0, 0], "size": [204, list_height]},
             "components": [{"type": "VerticalLayoutGroup", "childAlignment": "UpperCenter", "padding": [0, 0, top, 0], "spacing": spacing}]},
            {"name": "Home", "rect": {"anchorMin": [0, 1], "anchorMax": [0, 1], "pivot": [0, 1], "anchoredPosition": [16, -16], "size": [120, 120]},
             "components": [{"type": "Image", "sprite": "Images/ui/buttons/home"}, {"type": "Button"}]},
        ],
        "rules": rules,
    }


def main():
    all_boxes = [place_boxes(b) for b in BOARDS]
    errors = [e for n, boxes in enumerate(all_boxes) for e in check(n, boxes)]
    if len(all_boxes) != 18:
        errors.append("%d boards, not 18" % len(all_boxes))
    if errors:
        sys.exit("\n".join(errors))

    stickers.write(os.path.join(HERE, "stickers.svg"))
    os.makedirs(os.path.join(HERE, "boards"), exist_ok=True)
    for n, boxes in enumerate(all_boxes):
        order, poses = column_order(n, boxes)
        with open(os.path.join(HERE, "boards", "%02d.svg" % n), "w", encoding="utf-8") as f:
            f.write(board_svg(n, boxes, order))
        with open(os.path.join(HERE, "boards", "%02d.recipe.json" % n), "w", encoding="utf-8") as f:
            json.dump(recipe(n, boxes, order, poses), f, indent=1)
            f.write("\n")
    pictures = []
    for t, tint in enumerate(TRAY_TINT):
        pictures.append({"path": "Images/sticker/ui/tray_%d" % t, "src": "ui/jigsaw/tray.svg", "size": [300, 400],
                         "slice": [48, 48, 48, 56], "vars": {"color": tint}})
    pictures.append({"path": "Images/sticker/fx/bubble", "src": "sticker/bubble.svg", "size": [64, 64]})
    with open(os.path.join(ROOT, "art", "manifests", "sticker.json"), "w", encoding="utf-8") as f:
        json.dump({"pictures": pictures}, f, indent=1)
        f.write("\n")
    total = sum(len(b) for b in all_boxes)
    used = {b[0] for boxes in all_boxes for b in boxes}
    shared = [u for u in used if u in stickers.CREATURES]
    print("sticker boards: %d boards, %d stickers; %d drawings, %d of them from the creature library"
          % (len(all_boxes), total, len(used), len(shared)))


if __name__ == "__main__":
    main()
