#!/usr/bin/env python3
"""Builds the sticker boards from their descriptions here, the drawings in stickers.py and the
backdrops in backdrops.py:

  art/sticker/stickers.svg          every sticker, drawn once (defs, by id)
  art/sticker/boards/NN.svg         each board as an annotated drawing: its backdrop groups (bg.*)
                                    and its places (area.place_KK, data-pp-idx), which use the
                                    stickers by id; `places` = none hides them (the backdrop)
  art/manifests/sticker.json        the pictures: backdrops, stickers, the column's tray, the bubble
  assets/Prefabs/StickerPuzzle/N.json   the board templates (board, places, column, home)

Run it after changing a drawing or a board: python3 art/sticker/make_boards.py
It checks each board: 5 to 8 places, every place on the board, none under the column or the home
button, no two places overlapping.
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
SILHOUETTE = [0.14, 0.19, 0.37, 0.26]

# Where places may lie on the 1280x720 board: left of the column (which starts at 1068 on a 16:9
# screen, further right on wider ones) and clear of the home button in the top-left corner.
PLACE_RIGHT = 1040
HOME_BOX = (0, 0, 170, 170)
# Widths in BOARDS are multiplied by this factor: one knob for how big the stickers are overall.
SIZE = 1.15

# Each board: (sticker, centre x, centre y, width) in board units (1280x720, y down).
BOARDS = [
    # sea animals: sunny reef, kelp forest, deep water
    [("fish", 330, 250, 190), ("turtle", 640, 210, 200), ("octopus", 890, 330, 160), ("crab", 400, 580, 190), ("starfish", 720, 590, 150)],
    [("whale", 420, 190, 230), ("jellyfish", 800, 210, 120), ("seahorse", 220, 450, 110), ("puffer", 560, 440, 160),
     ("shell", 870, 600, 140), ("starfish", 360, 620, 140)],
    [("turtle", 320, 220, 200), ("jellyfish", 620, 230, 110), ("fish", 870, 200, 180), ("octopus", 250, 540, 150),
     ("crab", 860, 600, 180), ("whale", 560, 480, 200)],
    # dinosaurs: jungle, volcano valley, lakeside
    [("longneck", 350, 440, 230), ("trex", 700, 430, 200), ("pterodactyl", 520, 140, 200), ("dino_egg", 930, 600, 110), ("palm", 930, 330, 140)],
    [("volcano", 610, 300, 210), ("triceratops", 300, 560, 220), ("stegosaurus", 740, 590, 220), ("pterodactyl", 280, 150, 180),
     ("dino_egg", 960, 600, 100), ("fern", 930, 380, 120)],
    [("longneck", 300, 430, 220), ("ankylosaurus", 820, 430, 200), ("trex", 560, 380, 170), ("pterodactyl", 720, 130, 180),
     ("fern", 140, 620, 110), ("dino_egg", 960, 620, 96)],
    # animals: farm, savanna, forest
    [("cow", 430, 560, 200), ("pig", 720, 600, 180), ("sheep", 940, 400, 170), ("duck", 180, 600, 140),
     ("bunny", 620, 370, 110)],
    [("lion", 300, 500, 170), ("elephant", 600, 480, 220), ("giraffe", 920, 380, 150), ("monkey", 620, 170, 130),
     ("duck", 880, 640, 110), ("bunny", 120, 620, 90)],
    [("bear", 330, 450, 160), ("monkey", 960, 180, 120), ("bunny", 520, 560, 110), ("sheep", 800, 580, 170),
     ("lion", 650, 300, 140), ("pig", 190, 630, 130)],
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
    [("spider", 880, 190, 150), ("caterpillar", 560, 520, 200), ("mushroom", 230, 560, 140), ("ant", 900, 620, 130),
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
        nw, nh, _ = stickers.STICKERS[name]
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


def board_svg(n, boxes):
    theme = n // 3
    bg = backdrops.THEMES[theme](n % 3)
    out = ['<svg xmlns="http://www.w3.org/2000/svg" viewBox="-140 -120 1560 960" width="1560" height="960">',
           "  <!-- Sticker board %d (%s %d): generated by art/sticker/make_boards.py. -->" % (n, THEMES[theme], n % 3 + 1),
           '  <g id="bg.scene">%s</g>' % bg]
    for k, (name, cx, cy, w, h) in enumerate(boxes):
        nw, nh, _ = stickers.STICKERS[name]
        out.append('  <g id="area.place_%02d" data-pp-idx="%d" data-pp-sticker="%s" display="{{var:places:inline}}">'
                   '<use href="../stickers.svg#%s" transform="translate(%g %g) scale(%g)"/></g>'
                   % (k, k, name, name, cx - w / 2, cy - h / 2, w / nw))
    out.append("</svg>\n")
    return "\n".join(out)


def sticker_picture(name):
    return "Images/sticker/s/" + name


def template(n, boxes):
    theme = n // 3
    rng = random.Random(1000 + n)
    top, spacing = 36, -14
    places = []
    for k, (name, cx, cy, w, h) in enumerate(boxes):
        places.append({
            "name": "Place_%02d" % k,
            "rect": {"anchorMin": [0, 1], "anchorMax": [0, 1], "pivot": [0.5, 0.5], "anchoredPosition": [cx, -cy], "size": [w, h]},
            "components": [
                {"type": "Image", "sprite": sticker_picture(name), "color": SILHOUETTE, "raycastTarget": False},
                {"type": "BoxCollider2D", "isTrigger": True},
                {"type": "StickerTargetPuzzle", "puzzleIdx": k},
            ]})
    order = list(range(len(boxes)))
    rng.shuffle(order)
    tilts = [-6, 0, 6]
    items, heights = [], 0
    for i, k in enumerate(order):
        name, cx, cy, w, h = boxes[k]
        scale = round(min(0.74, 168.0 / w, 160.0 / h), 3)
        heights += h
        items.append({
            "name": "Sticker_%02d" % k,
            "rect": {"pivot": [0.5, 0.5], "size": [w, h]},
            "scale": [scale, scale, 1],
            "rotation": tilts[i % 3],
            "components": [
                {"type": "Image", "sprite": sticker_picture(name), "raycastTarget": False},
                {"type": "BoxCollider2D"},
                {"type": "Rigidbody2D", "bodyType": 1},
                {"type": "StickerPuzzle", "puzzleIdx": k, "scaleSpeed": 8, "touchBenTime": 0},
            ]})
    list_height = top + (heights + spacing * len(items) + top)
    root = {
        "name": "StickerBoard_%d" % n,
        "components": [
            {"type": "Canvas", "renderMode": "camera", "sortingOrder": 0},
            {"type": "CanvasScaler", "uiScaleMode": "scaleWithScreenSize", "referenceResolution": [1280, 720], "screenMatchMode": "expand"},
        ],
        "children": [
            {"name": "Backdrop", "rect": {"anchorMin": [0.5, 0.5], "anchorMax": [0.5, 0.5], "pivot": [0.5, 0.5], "size": [1560, 960]},
             "components": [{"type": "Image", "sprite": "Images/sticker/%02d/bg" % n, "raycastTarget": False}]},
            {"name": "Board", "rect": {"anchorMin": [0.5, 0.5], "anchorMax": [0.5, 0.5], "pivot": [0.5, 0.5], "size": [1280, 720]},
             "children": places},
            {"name": "Tray", "rect": {"anchorMin": [1, 0], "anchorMax": [1, 1], "pivot": [1, 0.5], "anchoredPosition": [30, 0], "size": [250, 80]},
             "components": [{"type": "Image", "sprite": "Images/sticker/ui/tray_%d" % theme, "raycastTarget": False,
                             "imageType": "sliced", "slice": [48, 48, 48, 56]}]},
            {"name": "Scroll View", "rect": {"anchorMin": [1, 0], "anchorMax": [1, 1], "pivot": [1, 0.5], "anchoredPosition": [-8, 0], "size": [204, 0]},
             "components": [
                 {"type": "Image", "color": [1, 1, 1, 0], "raycastTarget": True},
                 {"type": "RectMask2D"},
                 {"type": "ScrollRect", "content": "@list", "horizontal": False, "vertical": True, "movementType": "elastic"},
             ],
             "children": [
                 {"name": "PuzzleParent", "id": "list",
                  "rect": {"anchorMin": [0.5, 1], "anchorMax": [0.5, 1], "pivot": [0.5, 1], "anchoredPosition": [0, 0], "size": [204, list_height]},
                  "components": [{"type": "VerticalLayoutGroup", "childAlignment": "UpperCenter", "padding": [0, 0, top, 0], "spacing": spacing}],
                  "children": items}]},
            {"name": "Home", "rect": {"anchorMin": [0, 1], "anchorMax": [0, 1], "pivot": [0, 1], "anchoredPosition": [16, -16], "size": [120, 120]},
             "components": [{"type": "Image", "sprite": "Images/ui/buttons/home"}, {"type": "Button"}]},
        ]}
    return {"object": root}


def main():
    all_boxes = [place_boxes(b) for b in BOARDS]
    errors = [e for n, boxes in enumerate(all_boxes) for e in check(n, boxes)]
    if len(all_boxes) != 18:
        errors.append("%d boards, not 18" % len(all_boxes))
    if errors:
        sys.exit("\n".join(errors))

    stickers.write(os.path.join(HERE, "stickers.svg"))
    os.makedirs(os.path.join(HERE, "boards"), exist_ok=True)
    prefabs = os.path.join(ROOT, "assets", "Prefabs", "StickerPuzzle")
    os.makedirs(prefabs, exist_ok=True)
    pictures = []
    used = sorted({b[0] for boxes in all_boxes for b in boxes})
    for n, boxes in enumerate(all_boxes):
        with open(os.path.join(HERE, "boards", "%02d.svg" % n), "w", encoding="utf-8") as f:
            f.write(board_svg(n, boxes))
        with open(os.path.join(prefabs, "%d.json" % n), "w", encoding="utf-8") as f:
            json.dump(template(n, boxes), f, indent=1, ensure_ascii=False)
            f.write("\n")
        pictures.append({"path": "Images/sticker/%02d/bg" % n, "src": "sticker/boards/%02d.svg" % n, "size": [1560, 960],
                         "vars": {"places": "none"}})
    for name in used:
        w, h, _ = stickers.STICKERS[name]
        pictures.append({"path": sticker_picture(name), "src": "sticker/sticker.svg", "size": [w, h],
                         "vars": {"name": name, "w": str(w), "h": str(h)}})
    for t, tint in enumerate(TRAY_TINT):
        pictures.append({"path": "Images/sticker/ui/tray_%d" % t, "src": "ui/jigsaw/tray.svg", "size": [300, 400],
                         "slice": [48, 48, 48, 56], "vars": {"color": tint}})
    pictures.append({"path": "Images/sticker/fx/bubble", "src": "sticker/bubble.svg", "size": [64, 64]})
    with open(os.path.join(ROOT, "art", "manifests", "sticker.json"), "w", encoding="utf-8") as f:
        json.dump({"pictures": pictures}, f, indent=1)
        f.write("\n")
    total = sum(len(b) for b in all_boxes)
    print("sticker boards: %d boards, %d places, %d sticker drawings used" % (len(all_boxes), total, len(used)))


if __name__ == "__main__":
    main()
