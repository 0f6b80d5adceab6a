"""Turns an SVG source of art/ into one self-contained SVG document for rsvg-convert.

Two things happen on top of plain SVG:

1. Text directives, replaced before parsing (``vars`` come from the manifest entry, strings from
   art/strings.json in the entry's language):
     {{t:KEY}}                  the string KEY, XML-escaped
     {{font}}                   the font family that has the language's glyphs
     {{fs:KEY:WIDTH:MAX}}       a font size at which string KEY fits WIDTH units (at most MAX)
     {{rainbow:KEY}}            string KEY as <tspan>s, one palette colour per letter
     {{var:NAME}}               the entry's variable NAME
     {{var:NAME:DEFAULT}}       the same, DEFAULT where the entry does not set it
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
            if kind == "var" and len(parts) in (2, 3):
                if parts[1] in variables:
                    return html.escape(str(variables[parts[1]]), quote=True)
                if len(parts) == 3:
                    return parts[2]
                raise ComposeError("variable '%s' not set" % parts[1])
            raise ComposeError("bad directive {{%s}}" % m.group(1))

        # innermost first, so a directive may take another's result as its argument
        for _ in range(4):
            text, n = re.subn(r"\{\{([^{}]*)\}\}", sub, text)
            if n == 0:
                break
        return text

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
        self._lang, self._vars = lang, variables or {}
        self.read_files = set()
        self._parts = {}      # part file -> (parsed root, id prefix)
        self._imported = set()  # (part file, id) already copied into defs
        path = os.path.join(self.art_root, src_rel)
        root = self._parse(path, lang, self._vars)
        self._defs = ET.Element("{%s}defs" % SVG_NS)
        self._resolve(root, path, 0)
        if len(self._defs):
            root.insert(0, self._defs)
        return ET.tostring(root, encoding="unicode")

    def _part(self, part_path):
        if part_path not in self._parts:
            self._parts[part_path] = (self._parse(part_path, self._lang, self._vars), "p%d_" % len(self._parts))
        return self._parts[part_path]

    def _import(self, part_path, frag, depth):
        """Copies element `frag` of a part file (and whatever it references in that file) into defs."""
        root, prefix = self._part(part_path)
        if (part_path, frag) in self._imported:
            return prefix + frag
        found = next((n for n in root.iter() if n.get("id") == frag), None)
        if found is None:
            raise ComposeError("no element '%s' in %s" % (frag, part_path))
        self._imported.add((part_path, frag))
        piece = copy.deepcopy(found)
        inner = {n.get("id") for n in piece.iter() if n.get("id")}
        local_refs = set()
        for n in piece.iter():
            for k, v in n.attrib.items():
                if k in HREF_KEYS and v.startswith("#"):
                    local_refs.add(v[1:])
                local_refs.update(re.findall(r"url\(#([^)]+)\)", v))
        _prefix_ids(piece, prefix, inner | local_refs)
        for ref in sorted(local_refs - inner):
            self._import(part_path, ref, depth + 1)
        # parts inside the part resolve relative to the part's own file
        self._resolve(piece, part_path, depth + 1)
        self._defs.append(piece)
        return prefix + frag

    def _resolve(self, elem, base_path, depth):
        if depth > 12:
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
            try:
                new_id = self._import(part_path, frag, depth)
            except ComposeError as e:
                raise ComposeError("%s: %s" % (base_path, e))
            del node.attrib[key]
            node.set("href", "#" + new_id)


def _prefix_ids(elem, prefix, ids):
    """Prefixes every id in `ids` where it is defined or referenced inside `elem`."""
    for n in elem.iter():
        if n.get("id") in ids:
            n.set("id", prefix + n.get("id"))
        for k, v in list(n.attrib.items()):
            if k in HREF_KEYS and v.startswith("#") and v[1:] in ids:
                n.set(k, "#" + prefix + v[1:])
            elif "url(#" in v:
                n.set(k, re.sub(r"url\(#([^)]+)\)",
                                lambda m: "url(#%s%s)" % (prefix if m.group(1) in ids else "", m.group(1)), v))
