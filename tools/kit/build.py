#!/usr/bin/env python3
"""The puzzle kit's content generator (see docs/puzzle-kit.md).

Every art/**/<board>.recipe.json names an annotated SVG (by default <board>.svg beside it). The
SVG's top-level groups are named <role>.<name>; the generator measures each group with
rsvg-convert, renders the backdrop and the pictures of images, pieces and drawn areas at 2 pixels
per unit, and writes the template JSON the recipe describes:

  OUTDIR/<recipe "pictures">/bg.png, <name>.png, <name>_halo.png
  OUTDIR/<recipe "pictures">/<picture>.half.png   (pictures of HALF_MIN_PIXELS or more)
  OUTDIR/<recipe "output">.json

A large picture is also rendered at half its size beside it: a window drawn at the layout size
(a pixel a unit) decodes that one, a quarter of the pixels, instead of scaling the full one down.

Incremental: a recipe whose composed SVG, recipe text, generator source and renderer version hash
the same as last time, and whose outputs all exist, is skipped (WORKDIR/stamps.json).

  build.py --art ART --outdir OUTDIR --workdir WORKDIR [-j N] [--only PATH]
"""

import argparse
import concurrent.futures
import copy
import fnmatch
import hashlib
import json
import os
import re
import subprocess
import sys
import xml.etree.ElementTree as ET

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(os.path.dirname(HERE), "assets"))
import svgcompose  # noqa: E402
from render_pictures import HALF_MIN_PIXELS, half_file, load_strings, rsvg_version  # noqa: E402

SVG_NS = svgcompose.SVG_NS
DENSITY = 2  # pixels per layout unit
ROLES = ("bg", "image", "piece", "area", "slot")
PLACEHOLDER = re.compile(r"\{([A-Za-z0-9_.\-]+)\}")


class KitError(Exception):
    pass


def tag(name):
    return "{%s}%s" % (SVG_NS, name)


class KitComposer(svgcompose.Composer):
    """svgcompose, plus whole-file uses: <use href="../creatures/fox.svg" x y width height/> puts
    the whole file there as a nested <svg> with its own viewBox (a creature drawn once)."""

    def _resolve(self, elem, base_path, depth):
        for parent in list(elem.iter()):
            for i, node in enumerate(list(parent)):
                if node.tag != tag("use"):
                    continue
                key = next((k for k in svgcompose.HREF_KEYS if k in node.attrib), None)
                href = node.attrib.get(key, "") if key else ""
                if "#" in href or not href.endswith(".svg"):
                    continue
                path = os.path.normpath(os.path.join(os.path.dirname(base_path), href))
                if not path.startswith(self.art_root + os.sep):
                    raise svgcompose.ComposeError("%s: %s lies outside art/" % (base_path, href))
                src = copy.deepcopy(self._parse(path, self._lang, self._vars))
                nested = ET.Element(tag("svg"))
                vb = src.get("viewBox")
                if vb:
                    nested.set("viewBox", vb)
                for k, v in node.attrib.items():
                    if k != key:
                        nested.set(k, v)
                prefix = "w%d_" % len(self._parts)
                self._parts[path + "#whole%d" % i] = (src, prefix)
                svgcompose._prefix_ids(src, prefix, {n.get("id") for n in src.iter() if n.get("id")})
                for child in list(src):
                    nested.append(child)
                self._resolve(nested, path, depth + 1)
                parent.remove(node)
                parent.insert(i, nested)
        super()._resolve(elem, base_path, depth)


# ---------------------------------------------------------------- measuring and rendering


def run_rsvg(args, stdin=None):
    r = subprocess.run(["rsvg-convert"] + args, input=stdin, capture_output=True)
    return r.returncode, r.stdout, r.stderr.decode("utf-8", "replace").strip()


def ink_size(svg_text, elem_id):
    """Width and height (units) of the ink of element elem_id, or None when it draws nothing."""
    code, out, _ = run_rsvg(["-i", elem_id, "-z", "4", "-f", "svg"], svg_text.encode())
    if code != 0:
        return None
    m = re.search(rb'<svg[^>]*\bwidth="([0-9.]+)"[^>]*\bheight="([0-9.]+)"', out)
    if not m:
        return None
    w, h = float(m.group(1)) / 4, float(m.group(2)) / 4
    return (w, h) if w > 0 and h > 0 else None


def doc_with(base, elems, viewbox=None, size=None):
    """A copy of the document root's attributes and <defs> holding only `elems`."""
    root = ET.Element(base.tag, dict(base.attrib))
    for d in base:
        if d.tag == tag("defs") or d.tag == tag("style"):
            root.append(copy.deepcopy(d))
    for e in elems:
        root.append(e)
    if viewbox is not None:
        root.set("viewBox", " ".join(fmt(v) for v in viewbox))
    if size is not None:
        root.set("width", fmt(size[0]))
        root.set("height", fmt(size[1]))
    return root


def fmt(v):
    s = "%.3f" % v
    return s.rstrip("0").rstrip(".") if "." in s else s


LEAVES = ("path", "rect", "circle", "ellipse", "line", "polyline", "polygon")


def style_value(node, key):
    for part in (node.get("style") or "").split(";"):
        k, _, v = part.partition(":")
        if k.strip() == key:
            return v.strip()
    return node.get(key)


def measurable(elem):
    """A copy whose stroked shapes are unfilled. The stroke's box holds the fill's, and
    rsvg-convert counts the user-space origin into the ink of a painted fill of zero area (a line
    drawn as a path with the default fill)."""
    e = copy.deepcopy(elem)

    def walk(n, stroke):
        # A path whose points lie on one line gets a speck of area, so its fill box is not empty.
        if n.tag == tag("line"):
            n.tag = tag("path")
            n.set("d", "M%s %s L%s %s" % tuple(n.attrib.pop(k, "0") for k in ("x1", "y1", "x2", "y2")))
        elif n.tag == tag("polyline"):
            n.tag = tag("path")
            pts = n.attrib.pop("points", "").replace(",", " ").split()
            if len(pts) >= 2:
                n.set("d", "M" + " ".join(pts[:2]) + (" L" + " ".join(pts[2:]) if len(pts) > 2 else ""))
        if n.tag == tag("path") and n.get("d"):
            n.set("d", n.get("d") + " h0.01v0.01")
        own = style_value(n, "stroke")
        if own is not None:
            stroke = own
        if n.tag in tuple(tag(t) for t in LEAVES) and stroke not in (None, "none"):
            n.set("fill", "none")
            if n.get("style"):
                n.set("style", ";".join(p for p in n.get("style").split(";") if p.split(":")[0].strip() != "fill"))
        for c in n:
            walk(c, stroke)

    walk(e, None)
    return e


def bbox_of(base, vb, elem):
    """Ink box [x0, y0, x1, y1] of elem in the document's units, or None when it draws nothing."""
    elem = measurable(elem)
    # One render of the element alone gives its size; one with a speck at the viewBox origin gives
    # its far corner, since rsvg-convert crops an exported element to its ink.
    e = copy.deepcopy(elem)
    e.set("id", "kit_probe_elem")
    speck = ET.Element(tag("rect"), {"x": fmt(vb[0]), "y": fmt(vb[1]), "width": "0.001", "height": "0.001"})
    wrap = ET.Element(tag("g"), {"id": "kit_probe_wrap"})
    wrap.append(speck)
    inner = copy.deepcopy(elem)
    inner.attrib.pop("id", None)
    wrap.append(inner)
    doc = doc_with(base, [e, wrap], viewbox=vb, size=(vb[2], vb[3]))
    text = ET.tostring(doc, encoding="unicode")
    own = ink_size(text, "kit_probe_elem")
    far = ink_size(text, "kit_probe_wrap")
    if own is None or far is None:
        return None
    x1, y1 = vb[0] + far[0], vb[1] + far[1]
    return [x1 - own[0], y1 - own[1], x1, y1]


def solid(elem):
    """A copy drawn as its plain geometry: filled, unstroked, visible (for slots and shapes)."""
    e = copy.deepcopy(elem)
    for n in e.iter():
        for k in ("style", "opacity", "visibility", "display", "fill-opacity"):
            n.attrib.pop(k, None)
        if n.tag in (tag("g"), tag("svg")):
            continue
        n.set("fill", "#000")
        n.set("stroke", "none")
    return e


def snap_out(box, margin=0.5):
    """Grows a box by margin and out to the pixel grid (1 / DENSITY units)."""
    g = 1.0 / DENSITY
    x0 = (int((box[0] - margin) / g // 1)) * g
    y0 = (int((box[1] - margin) / g // 1)) * g
    x1 = -(int(-(box[2] + margin) / g // 1)) * g
    y1 = -(int(-(box[3] + margin) / g // 1)) * g
    return [x0, y0, x1, y1]


def halo(elem, width, color):
    """The group's silhouette grown by `width` units, in one colour (a held piece's glow)."""
    back = copy.deepcopy(elem)
    for n in back.iter():
        for k in ("style", "opacity", "fill-opacity", "stroke-opacity"):
            n.attrib.pop(k, None)
        if n.tag in (tag("g"), tag("svg"), tag("use")):
            continue
        n.set("fill", color)
        n.set("stroke", color)
        n.set("stroke-width", fmt(2 * width))
        n.set("stroke-linejoin", "round")
    return back


def with_halves(jobs):
    """The jobs, and beside each large picture its half-size rendering (.half.png)."""
    out = []
    for job in jobs:
        out.append(job)
        w, h = job["px"]
        if w * h >= HALF_MIN_PIXELS:
            out.append(dict(job, px=((w + 1) // 2, (h + 1) // 2), target=half_file(job["target"])))
    return out


def render_png(job):
    target = job["target"]
    os.makedirs(os.path.dirname(target), exist_ok=True)
    tmp = target + ".tmp"
    w, h = job["px"]
    code, out, err = run_rsvg(["-w", str(w), "-h", str(h), "-f", "png"], job["svg"].encode())
    if code != 0:
        return "%s: rsvg-convert failed: %s" % (target, err)
    with open(tmp, "wb") as f:
        f.write(out)
    os.replace(tmp, target)
    return None


# ---------------------------------------------------------------- recipes


def parse_groups(root, where):
    groups = []
    names = set()
    for e in root:
        if e.tag != tag("g"):
            continue
        gid = e.get("id")
        if not gid:
            raise KitError("%s: a top-level <g> has no id" % where)
        if ":" in gid:
            raise KitError("%s: group id %r has a colon (use dots)" % (where, gid))
        role, _, name = gid.partition(".")
        if role not in ROLES:
            raise KitError("%s: group %r has the unknown role %r (roles: %s)" % (where, gid, role, ", ".join(ROLES)))
        if role != "bg" and not name:
            raise KitError("%s: group %r has no name after its role" % (where, gid))
        if role != "bg" and name in names:
            raise KitError("%s: the name %r is used twice" % (where, name))
        names.add(name)
        data = {k[len("data-pp-"):]: v for k, v in e.attrib.items() if k.startswith("data-pp-")}
        groups.append({"id": gid, "role": role, "name": name, "elem": e, "data": data})
    return groups


def check_names(groups, where):
    """Numbered names are fixed-width, so that no name is contained in another."""
    named = [g["name"] for g in groups if g["role"] != "bg"]
    for a in named:
        for b in named:
            if a != b and a in b:
                stem = re.sub(r"\d+$", "", a)
                if stem and b.startswith(stem) and re.fullmatch(r"\d+", b[len(stem):]):
                    raise KitError("%s: %r is contained in %r; number names with a fixed width" % (where, a, b))


def viewbox_of(root, where):
    vb = root.get("viewBox")
    if not vb:
        raise KitError("%s: the <svg> has no viewBox" % where)
    v = [float(x) for x in vb.replace(",", " ").split()]
    if len(v) != 4 or v[2] <= 0 or v[3] <= 0:
        raise KitError("%s: bad viewBox %r" % (where, vb))
    return v


def rules_for(recipe, group):
    """The recipe rules that match a group, in recipe order (later keys win)."""
    out = []
    for rule in recipe.get("rules", []):
        pats = rule.get("match", [])
        if isinstance(pats, str):
            pats = [pats]
        for p in pats:
            if fnmatch.fnmatchcase(group["id"], p) or p == group["role"]:
                out.append(rule)
                break
    return out


def merge_rules(rules):
    merged = {}
    for r in rules:
        for k, v in r.items():
            if k == "match":
                continue
            if k == "components":
                merged[k] = merge_components(merged.get(k, []), v)
            elif k in ("data", "imageFields", "haloFields", "rect") and isinstance(v, dict):
                merged[k] = {**merged.get(k, {}), **v}
            else:
                merged[k] = v
    return merged


def merge_components(base, extra):
    """Components by type: a later one with the same type adds to or overrides the fields."""
    out = [dict(c) for c in base]
    for c in extra:
        same = next((o for o in out if o.get("type") == c.get("type")), None)
        if same is not None:
            same.update(c)
        else:
            out.append(dict(c))
    return out


def substitute(value, env):
    if isinstance(value, str):
        m = PLACEHOLDER.fullmatch(value)
        if m and m.group(1) in env and not isinstance(env[m.group(1)], str):
            return env[m.group(1)]

        def sub(m):
            if m.group(1) not in env:
                raise KitError("unknown placeholder {%s}" % m.group(1))
            return str(env[m.group(1)])

        return PLACEHOLDER.sub(sub, value)
    if isinstance(value, list):
        return [substitute(v, env) for v in value]
    if isinstance(value, dict):
        return {k: substitute(v, env) for k, v in value.items()}
    return value


def rect_json(center, size, parent_center, parent_scale):
    dx = (center[0] - parent_center[0]) / parent_scale
    dy = (parent_center[1] - center[1]) / parent_scale
    return {"anchorMin": [0.5, 0.5], "anchorMax": [0.5, 0.5], "pivot": [0.5, 0.5],
            "anchoredPosition": [round(dx, 3), round(dy, 3)], "size": [round(size[0], 3), round(size[1], 3)]}


class Board:
    def __init__(self, recipe_path, art, outdir, composer):
        self.recipe_path = recipe_path
        self.where = os.path.relpath(recipe_path, art)
        with open(recipe_path, encoding="utf-8") as f:
            self.recipe_text = f.read()
        try:
            self.recipe = json.loads(self.recipe_text)
        except ValueError as e:
            raise KitError("%s: %s" % (self.where, e))
        for key in ("output", "pictures"):
            if not isinstance(self.recipe.get(key), str) or not self.recipe[key]:
                raise KitError("%s: %r is missing" % (self.where, key))
        svg_rel = self.recipe.get("svg") or os.path.basename(recipe_path)[: -len(".recipe.json")] + ".svg"
        svg_path = os.path.join(os.path.dirname(recipe_path), svg_rel)
        self.svg_where = os.path.relpath(svg_path, art)
        try:
            self.svg_text = composer.compose(self.svg_where, "en", self.recipe.get("vars", {}))
        except svgcompose.ComposeError as e:
            raise KitError("%s: %s" % (self.where, e))
        self.root = ET.fromstring(self.svg_text)
        self.vb = viewbox_of(self.root, self.svg_where)
        self.groups = parse_groups(self.root, self.svg_where)
        check_names(self.groups, self.svg_where)
        self.outdir = outdir

    def outputs(self):
        outs = [os.path.join(self.outdir, self.recipe["output"] + ".json")]
        return outs

    def picture_path(self, name):
        return self.recipe["pictures"].rstrip("/") + "/" + name

    def build(self, jobs_out, pool):
        vb = self.vb
        root = self.root
        # Measure every group (and area shapes) in parallel.
        measures = {}
        tasks = {}
        for g in self.groups:
            e = g["elem"]
            if g["role"] == "bg":
                continue
            if g["role"] == "slot":
                tasks[(g["id"], "box")] = solid(e)
            elif g["role"] == "area":
                shape = next((c for c in e.iter() if (c.get("id") or "").endswith(".shape")), None)
                g["shape"] = shape
                if shape is not None:
                    tasks[(g["id"], "shape")] = solid(shape_in_place(e, shape))
                    rest = copy.deepcopy(e)
                    remove_by_id(rest, shape.get("id"))
                    tasks[(g["id"], "box")] = rest
                    g["rest"] = rest
                else:
                    tasks[(g["id"], "shape")] = solid(e)
                    tasks[(g["id"], "box")] = e
                    g["rest"] = e
            else:
                tasks[(g["id"], "box")] = e
        keys = list(tasks)
        for k, box in zip(keys, pool.map(lambda k: bbox_of(root, vb, tasks[k]), keys)):
            measures[k] = box
        objects = []  # (group, rule, object json)
        bg_elems = [copy.deepcopy(g["elem"]) for g in self.groups if g["role"] == "bg"]
        for g in self.groups:
            g["rule"] = merge_rules(rules_for(self.recipe, g))
        if bg_elems:
            doc = doc_with(root, bg_elems, viewbox=vb, size=(vb[2] * DENSITY, vb[3] * DENSITY))
            jobs_out.append({"svg": ET.tostring(doc, encoding="unicode"), "px": (int(vb[2] * DENSITY), int(vb[3] * DENSITY)),
                             "target": os.path.join(self.outdir, self.picture_path("bg") + ".png")})
        return measures

    def template(self, measures, jobs_out):
        vb = self.vb
        W, H = vb[2], vb[3]
        center_all = (vb[0] + W / 2, vb[1] + H / 2)
        rec = self.recipe
        root_obj = copy.deepcopy(rec.get("root", {"name": os.path.basename(rec["output"])}))
        root_obj.setdefault("name", os.path.basename(rec["output"]))
        root_obj.setdefault("children", [])
        nodes = {"": {"json": root_obj, "center": center_all, "scale": 1.0}}
        # Containers: layout-neutral objects the size of the viewBox at their parent's centre.
        for c in rec.get("containers", []):
            c = dict(c)
            name = c.get("name")
            if not name or name in nodes:
                raise KitError("%s: a container needs a new name (%r)" % (self.where, name))
            parent = c.pop("parent", "")
            if parent not in nodes:
                raise KitError("%s: container %r: unknown parent %r" % (self.where, name, parent))
            obj = {"name": name, "id": name, "rect": rect_json(center_all, (W, H), nodes[parent]["center"], nodes[parent]["scale"])}
            obj.update(c)
            obj.setdefault("children", [])
            nodes[parent]["json"]["children"].append(obj)
            nodes[name] = {"json": obj, "center": center_all, "scale": 1.0}

        bgs = [g for g in self.groups if g["role"] == "bg"]
        placed_bg = False
        for g in self.groups:
            if g["role"] == "bg":
                if placed_bg:
                    continue
                placed_bg = True
                rule = merge_rules([r for b in bgs for r in [b["rule"]]])
                env = {"name": "bg", "id": "bg", "role": "bg", "picture": self.picture_path("bg"),
                       "w": W, "h": H, "cx": center_all[0], "cy": center_all[1]}
                self.place(nodes, g, rule, env, center_all, (W, H), [
                    {"type": "Image", "sprite": self.picture_path("bg"), "raycastTarget": False, **rule.get("imageFields", {})}])
                continue
            self.place_group(nodes, g, measures, jobs_out)
        return root_obj

    def place(self, nodes, g, rule, env, center, size, generated, children=None):
        if rule.get("skip"):
            return
        parent = rule.get("parent", "")
        parent = substitute(parent, env)
        if parent not in nodes:
            raise KitError("%s: %s: unknown parent %r" % (self.where, g["id"], parent))
        scale = float(rule.get("scale", 1))
        pnode = nodes[parent]
        obj = {"name": substitute(rule.get("name", g["name"] or "bg"), env), "id": g["id"]}
        data = {**g["data"], **rule.get("data", {})}
        if "tag" in data:
            obj["tag"] = data["tag"]
        if "tag" in rule:
            obj["tag"] = substitute(rule["tag"], env)
        if str(data.get("active", "true")).lower() == "false" or rule.get("active") is False:
            obj["active"] = False
        if "layer" in rule:
            obj["layer"] = rule["layer"]
        if "rotation" in rule:
            try:
                obj["rotation"] = float(substitute(rule["rotation"], env))
            except (TypeError, ValueError):
                raise KitError("%s: %s: rotation %r is not a number" % (self.where, g["id"], rule["rotation"]))
        obj["rect"] = rect_json(center, (size[0] / scale, size[1] / scale), pnode["center"], pnode["scale"])
        extra = substitute(rule.get("rect", {}), env)
        if "pivot" in extra and "anchoredPosition" not in extra:
            # The object keeps its place: its pivot point moves to where that point is drawn.
            px, py = extra["pivot"]
            ap = obj["rect"]["anchoredPosition"]
            obj["rect"]["anchoredPosition"] = [round(ap[0] + (px - 0.5) * size[0] / pnode["scale"], 3),
                                               round(ap[1] + (py - 0.5) * size[1] / pnode["scale"], 3)]
        obj["rect"].update(extra)
        if scale != 1:
            obj["scale"] = [scale, scale, 1]
        obj["components"] = merge_components(generated, substitute(rule.get("components", []), env))
        obj["children"] = list(children or []) + substitute(rule.get("children", []), env)
        if g["role"] == "bg" and not rule.get("keepOrder"):
            pnode["json"]["children"].insert(0, obj)  # the backdrop is drawn first
        else:
            pnode["json"]["children"].append(obj)
        nodes[g["id"]] = {"json": obj, "center": center, "scale": pnode["scale"] * scale}

    def place_group(self, nodes, g, measures, jobs_out):
        role, rule = g["role"], g["rule"]
        if rule.get("skip"):
            return
        env = {"name": g["name"], "id": g["id"], "role": role, "picture": "", "halo": ""}
        env.update({"pp." + k: v for k, v in g["data"].items()})
        num = re.search(r"(\d+)$", g["name"])
        env["num"] = int(num.group(1)) if num else -1
        box = measures.get((g["id"], "box"))
        generated, children = [], []
        if role == "slot":
            if box is None:
                raise KitError("%s: slot %s has no shape" % (self.svg_where, g["id"]))
            center, size = centre_size(box)
            env.update(w=size[0], h=size[1], cx=center[0], cy=center[1])
            self.place(nodes, g, rule, env, center, size, generated)
            return
        if role == "area":
            shape = measures.get((g["id"], "shape"))
            if shape is None:
                raise KitError("%s: area %s has no shape" % (self.svg_where, g["id"]))
            s_center, s_size = centre_size(shape)
            circle = g.get("shape") is not None and g["shape"].tag == tag("circle")
            drawn = g.get("shape") is not None and box is not None and rule.get("draw", True)
            if drawn:
                pbox = snap_out(box)
                center, size = centre_size(pbox)
                self.picture_job(g, g["rest"], pbox, jobs_out, env)
                generated.append({"type": "Image", "sprite": env["picture"], "raycastTarget": False,
                                  **rule.get("imageFields", {})})
            else:
                center, size = s_center, s_size
            offset = [round(s_center[0] - center[0], 3), round(center[1] - s_center[1], 3)]
            if circle:
                generated.append({"type": "CircleCollider2D", "isTrigger": rule.get("trigger", True),
                                  "radius": round(max(s_size) / 2, 3), "offset": offset})
            else:
                col = {"type": "BoxCollider2D", "isTrigger": rule.get("trigger", True)}
                if drawn:
                    col.update(autoSizeFromRect=False, size=[round(s_size[0], 3), round(s_size[1], 3)], offset=offset)
                generated.append(col)
            env.update(w=size[0], h=size[1], cx=center[0], cy=center[1])
            self.place(nodes, g, rule, env, center, size, generated)
            return
        # image, piece
        if box is None:
            raise KitError("%s: %s draws nothing" % (self.svg_where, g["id"]))
        halo_w = float(rule.get("halo", 0))
        pbox = snap_out(box, 0.5 + halo_w)
        center, size = centre_size(pbox)
        env.update(w=size[0], h=size[1], cx=center[0], cy=center[1])
        self.picture_job(g, g["elem"], pbox, jobs_out, env)
        picture = {"type": "Image", "sprite": env["picture"], "raycastTarget": False, **rule.get("imageFields", {})}
        if halo_w > 0:
            env["halo"] = self.picture_path(g["name"] + "_halo")
            back = halo(g["elem"], halo_w, rule.get("haloColor", "#ffffff"))
            self.picture_job(g, back, pbox, jobs_out, env, suffix="_halo")
        where = rule.get("image", "self")
        if where == "child":
            if halo_w > 0:
                generated.append({"type": "Image", "sprite": env["halo"], "raycastTarget": False,
                                  **rule.get("haloFields", {})})
            children.append({"name": "picture", "rect": {"anchors": "stretch"}, "components": [picture]})
        else:
            generated.append(picture)
        if role == "piece":
            collider = rule.get("collider", "box")
            k = float(rule.get("colliderScale", 1))
            if collider == "box" and k == 1:
                generated.append({"type": "BoxCollider2D"})
            elif collider == "box":
                scale = float(rule.get("scale", 1))
                generated.append({"type": "BoxCollider2D", "autoSizeFromRect": False,
                                  "size": [round(k * size[0] / scale, 4), round(k * size[1] / scale, 4)]})
            if rule.get("body", "kinematic") == "kinematic":
                generated.append({"type": "Rigidbody2D", "bodyType": 1})  # kinematic
        self.place(nodes, g, rule, env, center, size, generated, children)

    def picture_job(self, g, elem, pbox, jobs_out, env, suffix=""):
        w, h = pbox[2] - pbox[0], pbox[3] - pbox[1]
        doc = doc_with(self.root, [copy.deepcopy(elem)], viewbox=[pbox[0], pbox[1], w, h],
                       size=(w * DENSITY, h * DENSITY))
        path = self.picture_path(g["name"] + suffix)
        if not suffix:
            env["picture"] = path
        jobs_out.append({"svg": ET.tostring(doc, encoding="unicode"), "px": (int(round(w * DENSITY)), int(round(h * DENSITY))),
                         "target": os.path.join(self.outdir, path + ".png")})


def shape_in_place(group, shape):
    """The shape child wrapped in the group's own transform, so it measures where it is drawn."""
    wrap = ET.Element(tag("g"))
    if group.get("transform"):
        wrap.set("transform", group.get("transform"))
    parents = {c: p for p in group.iter() for c in p}
    chain, n = [], shape
    while n in parents and parents[n] is not group:
        n = parents[n]
        chain.append(n)
    inner = wrap
    for p in reversed(chain):
        g = ET.SubElement(inner, tag("g"))
        if p.get("transform"):
            g.set("transform", p.get("transform"))
        inner = g
    inner.append(copy.deepcopy(shape))
    return wrap


def remove_by_id(elem, eid):
    for p in elem.iter():
        for c in list(p):
            if c.get("id") == eid:
                p.remove(c)
                return


def centre_size(box):
    return ((box[0] + box[2]) / 2, (box[1] + box[3]) / 2), (box[2] - box[0], box[3] - box[1])


def template_text(obj):
    return json.dumps({"object": obj}, indent=1, ensure_ascii=False) + "\n"


def find_recipes(art):
    found = []
    for d, _, files in os.walk(art):
        for n in files:
            if n.endswith(".recipe.json"):
                found.append(os.path.join(d, n))
    return sorted(found)


def source_hash():
    h = hashlib.sha256()
    for n in sorted(os.listdir(HERE)):
        if n.endswith(".py"):
            with open(os.path.join(HERE, n), "rb") as f:
                h.update(f.read())
    return h.hexdigest()[:16]


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--art", required=True)
    ap.add_argument("--outdir", required=True)
    ap.add_argument("--workdir", required=True)
    ap.add_argument("-j", type=int, default=os.cpu_count() or 2)
    ap.add_argument("--only", help="build only the recipe at this path")
    args = ap.parse_args()
    art = os.path.abspath(args.art)
    os.makedirs(args.workdir, exist_ok=True)
    stamp_path = os.path.join(args.workdir, "stamps.json")
    try:
        with open(stamp_path, encoding="utf-8") as f:
            stamps = json.load(f)
    except (OSError, ValueError):
        stamps = {}
    strings = load_strings(art) if os.path.exists(os.path.join(art, "strings.json")) else {}
    composer = KitComposer(art, strings)
    version = rsvg_version() + "|" + source_hash()
    recipes = [os.path.abspath(args.only)] if args.only else find_recipes(art)
    built, fresh, errors = 0, 0, []
    with concurrent.futures.ThreadPoolExecutor(max_workers=max(1, args.j)) as pool:
        for path in recipes:
            try:
                board = Board(path, art, args.outdir, composer)
                key = hashlib.sha256((version + board.recipe_text + board.svg_text).encode()).hexdigest()[:24]
                outs_ok = all(os.path.exists(o) for o in stamps.get(path + "|outputs", []))
                if stamps.get(path) == key and outs_ok and stamps.get(path + "|outputs"):
                    fresh += 1
                    continue
                jobs = []
                measures = board.build(jobs, pool)
                obj = board.template(measures, jobs)
                jobs = with_halves(jobs)
                errs = [e for e in pool.map(render_png, jobs) if e]
                if errs:
                    errors.extend(errs)
                    stamps.pop(path, None)
                    continue
                out = os.path.join(args.outdir, board.recipe["output"] + ".json")
                os.makedirs(os.path.dirname(out), exist_ok=True)
                with open(out + ".tmp", "w", encoding="utf-8") as f:
                    f.write(template_text(obj))
                os.replace(out + ".tmp", out)
                stamps[path] = key
                stamps[path + "|outputs"] = [out] + [j["target"] for j in jobs]
                built += 1
            except KitError as e:
                errors.append(str(e))
                stamps.pop(path, None)
    with open(stamp_path + ".tmp", "w", encoding="utf-8") as f:
        json.dump(stamps, f, indent=0, sort_keys=True)
    os.replace(stamp_path + ".tmp", stamp_path)
    print("kit: %d boards built, %d up to date" % (built, fresh))
    if errors:
        sys.exit("kit: " + "\nkit: ".join(errors))


if __name__ == "__main__":
    main()
