#!/usr/bin/env python3
"""Draws every creature of art/creatures/ on one labelled sheet (an SVG; render it with rsvg-convert).
    python3 tools/creatures/contact_sheet.py OUT.svg && rsvg-convert OUT.svg -o OUT.png
"""
import os
import re
import sys

root = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
folder = os.path.join(root, "art", "creatures")
names = sorted(f[:-4] for f in os.listdir(folder) if f.endswith(".svg"))
cols, cell = 6, 220
rows = (len(names) + cols - 1) // cols
parts = []
for i, n in enumerate(names):
    text = open(os.path.join(folder, n + ".svg"), encoding="utf-8").read()
    inner = re.search(r"<svg[^>]*>(.*)</svg>", text, re.S).group(1)
    x, y = (i % cols) * cell, (i // cols) * (cell + 24)
    parts.append('<g transform="translate(%d %d)"><rect width="%d" height="%d" fill="#f1f3f5"/>'
                 '<rect x="10" y="10" width="200" height="200" fill="#d3f9d8"/>'
                 '<g transform="translate(10 10)">%s</g>'
                 '<text x="110" y="232" font-family="sans-serif" font-size="18" text-anchor="middle" fill="#24305e">%s</text></g>'
                 % (x, y, cell, cell + 24, inner, n))
w, h = cols * cell, rows * (cell + 24)
with open(sys.argv[1], "w", encoding="utf-8") as f:
    f.write('<svg xmlns="http://www.w3.org/2000/svg" width="%d" height="%d" viewBox="0 0 %d %d">%s</svg>' % (w, h, w, h, "".join(parts)))
