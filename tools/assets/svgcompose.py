"""Turns an SVG source of art/ into one self-contained SVG document for rsvg-convert.

Two things happen on top of plain SVG:

1. Text directives, replaced before parsing (``vars`` come from the manifest entry, strings from
   art/strings.json in the entry's language):
     {{t:KEY}}                  the string KEY, XML-escaped
     {{font}}                   the font family that has the language's glyphs
     {{fs:KEY:WIDTH:MAX}}       a font size at which string KEY fits WIDTH units (at most MAX)
     {{rainbow:KEY}}            string KEY as <tspan>s, one palette colour per letter
     {{var:NAME}}               the entry's variable NAME
2. Shared parts: <use href="relative/file.svg#id"/> copies the element with that id from the
   other file into this document's <defs> (ids inside the copy are prefixed so copies of
   different parts never clash) and points the <use> at the copy. Parts may use parts.

The result depends only on the files read, so its hash is a sound cache key for the render.
"""

import copy
import html
import os
import re
import xml.etree.ElementTree as ET

SVG_NS = "http://www.w3.org/2000/svg"
XLINK_NS = "http://www.w3.org/1999/xlink"
ET.register_namespace("", SVG_NS)
ET.register_namespace("xlink", XLINK_NS)

HREF_KEYS = ("href", "{%s}href" % XLINK_NS)

# Noto Sans CJK faces by language: Korean needs KR (the JP face has no Hangul at all), Chinese SC.
FONTS = {
    "ko": "Noto Sans CJK KR",
    "zh": "Noto Sans CJK SC",
    "ja": "Noto Sans CJK JP",
}
DEFAULT_FONT = "Noto Sans CJK JP"

# Letter colours of the game's name, from the palette in docs/art-style.md.
RAINBOW = ["#ff6b6b", "#ffa94d", "#ffd43b", "#51cf66", "#4dabf7", "#9775fa", "#f783ac"]


class ComposeError(Exception):
    pass


def _advance(ch):
    """Rough advance of one glyph of Noto Sans CJK Bold, in em."""
    o = ord(ch)
    if o >= 0x2E80:
        return 1.0
    if ch == " ":
        return 0.26
    if ch in "!¡,.:;'|-":
        return 0.34
    if ch.isupper() or ch.isdigit():
        return 0.7
    return 0.58


def text_width_em(s):
    return sum(_advance(c) for c in s)


class Composer:
    def __init__(self, art_root, strings):
        self.art_root = os.path.abspath(art_root)
        self.strings = strings  # key -> {lang: text}
        self.read_files = set()

    def _string(self, key, lang):
        entry = self.strings.get(key)
        if entry is None:
            raise ComposeError("unknown string '%s'" % key)
        if isinstance(entry, str):
            return entry
        if lang in entry:
            return entry[lang]
        if "en" in entry:
            return entry["en"]
        raise ComposeError("string '%s' has no '%s' or 'en' text" % (key, lang))

    def _directives(self, text, lang, variables):
        def sub(m):
            parts = m.group(1).split(":")
            kind = parts[0]
            if kind == "t" and len(parts) == 2:
                return html.escape(self._string(parts[1], lang), quote=True)
            if kind == "font" and len(parts) == 1:
                return FONTS.get(lang, DEFAULT_FONT)
            if kind == "fs" and len(parts) == 4:
                s = self._string(parts[1], lang)
                width, most = float(parts[2]), float(parts[3])
                em = max(text_width_em(s), 0.5)
                return "%.1f" % min(most, width / em)
            if kind == "rainbow" and len(parts) == 2:
                s = self._string(parts[1], lang)
                out, k = [], 0
                for ch in s:
                    if ch == " ":
                        out.append(" ")
                        continue
                    out.append('<tspan fill="%s">%s</tspan>' % (RAINBOW[k % len(RAINBOW)], html.escape(ch)))
                    k += 1
                return "".join(out)
            if kind == "var" and len(parts) == 2:
                if parts[1] not in variables:
                    raise ComposeError("variable '%s' not set" % parts[1])
                return html.escape(str(variables[parts[1]]), quote=True)
            raise ComposeError("bad directive {{%s}}" % m.group(1))

        return re.sub(r"\{\{([^}]*)\}\}", sub, text)

    def _parse(self, path, lang, variables):
        self.read_files.add(path)
        try:
            with open(path, encoding="utf-8") as f:
                text = f.read()
        except OSError as e:
            raise ComposeError("cannot read %s: %s" % (path, e))
        text = self._directives(text, lang, variables)
        try:
            return ET.fromstring(text)
        except ET.ParseError as e:
            raise ComposeError("%s: %s" % (path, e))

    def compose(self, src_rel, lang=None, variables=None):
        """Returns the composed SVG text of art/<src_rel>."""
        variables = variables or {}
        self.read_files = set()
        path = os.path.join(self.art_root, src_rel)
        root = self._parse(path, lang, variables)
        defs = ET.Element("{%s}defs" % SVG_NS)
        imported = {}  # (file, id) -> new id
        self._resolve(root, path, lang, variables, defs, imported, depth=0)
        if len(defs):
            root.insert(0, defs)
        return ET.tostring(root, encoding="unicode")

    def _resolve(self, elem, base_path, lang, variables, defs, imported, depth):
        if depth > 8:
            raise ComposeError("parts nest too deeply at %s" % base_path)
        for node in list(elem.iter()):
            if node.tag != "{%s}use" % SVG_NS:
                continue
            key = next((k for k in HREF_KEYS if k in node.attrib), None)
            if key is None:
                continue
            href = node.attrib[key]
            if href.startswith("#") or "#" not in href:
                continue
            rel, frag = href.split("#", 1)
            part_path = os.path.normpath(os.path.join(os.path.dirname(base_path), rel))
            if not part_path.startswith(self.art_root + os.sep):
                raise ComposeError("%s: part %s lies outside art/" % (base_path, rel))
            ident = (part_path, frag)
            if ident not in imported:
                part_root = self._parse(part_path, lang, variables)
                found = None
                for n in part_root.iter():
                    if n.get("id") == frag:
                        found = n
                        break
                if found is None:
                    raise ComposeError("%s: no element '%s' in %s" % (base_path, frag, rel))
                prefix = "p%d_" % len(imported)
                piece = copy.deepcopy(found)
                _prefix_ids(piece, prefix)
                imported[ident] = piece.get("id")
                # parts inside the part resolve relative to the part's own file
                self._resolve(piece, part_path, lang, variables, defs, imported, depth + 1)
                defs.append(piece)
            del node.attrib[key]
            node.set("href", "#" + imported[ident])


def _prefix_ids(elem, prefix):
    ids = {n.get("id") for n in elem.iter() if n.get("id")}
    for n in elem.iter():
        if n.get("id"):
            n.set("id", prefix + n.get("id"))
        for k, v in list(n.attrib.items()):
            if k in HREF_KEYS and v.startswith("#") and v[1:] in ids:
                n.set(k, "#" + prefix + v[1:])
            elif "url(#" in v:
                n.set(k, re.sub(r"url\(#([^)]+)\)",
                                lambda m: "url(#%s%s)" % (prefix if m.group(1) in ids else "", m.group(1)), v))
