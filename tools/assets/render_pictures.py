#!/usr/bin/env python3
"""Renders every picture listed in art/manifest.json and art/manifests/*.json into OUTDIR as PNG.

A picture "Images/a/b" is written to OUTDIR/Images/a/b.png at scale x its nominal size (the UI is
laid out on a 1280x720 canvas and drawn at up to 2560x1440). A localized picture is rendered once
per language into OUTDIR/Images/a/res-<code>/b.png, and its English rendering also goes to the
plain path, which is what the resource loader falls back to.

A large picture (HALF_MIN_PIXELS or more at that scale) is also rendered at half that size into
.../b.half.png beside it: a window drawn at the layout size decodes that one, a quarter of the
pixels.

Incremental: each output remembers the hash of its composed SVG, size and renderer version in
WORKDIR/pictures.json; an output whose hash is unchanged and whose file exists is skipped.
"""

import argparse
import concurrent.futures
import hashlib
import json
import os
import subprocess
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import svgcompose  # noqa: E402


def load_json(path):
    with open(path, encoding="utf-8") as f:
        return json.load(f)


def extra_files(folder):
    """The *.json files of an optional folder, sorted, so that each feature keeps its own list."""
    if not os.path.isdir(folder):
        return []
    return [os.path.join(folder, n) for n in sorted(os.listdir(folder)) if n.endswith(".json")]


def load_manifest(art):
    """art/manifest.json plus the "pictures" of every art/manifests/*.json."""
    manifest = load_json(os.path.join(art, "manifest.json"))
    for extra in extra_files(os.path.join(art, "manifests")):
        manifest["pictures"] = manifest["pictures"] + load_json(extra).get("pictures", [])
    return manifest


def load_strings(art):
    """art/strings.json plus every art/strings/*.json (key -> {lang: text}); a key defined twice is an error."""
    strings = load_json(os.path.join(art, "strings.json"))
    for extra in extra_files(os.path.join(art, "strings")):
        for key, value in load_json(extra).items():
            if key in strings:
                sys.exit("render_pictures: string %r of %s is defined already" % (key, extra))
            strings[key] = value
    return strings


def out_file(outdir, res_path, lang, localized):
    d, name = os.path.split(res_path)
    if localized and lang is not None:
        d = os.path.join(d, "res-" + lang)
    return os.path.join(outdir, d, name + ".png")


# Pictures smaller than this (in pixels at the manifest's scale) cost little to decode whole.
HALF_MIN_PIXELS = 100000


def half_file(path):
    """.../b.png -> .../b.half.png"""
    return path[: -len(".png")] + ".half.png"


def jobs_for(manifest, composer):
    scale = manifest.get("scale", 2)
    langs = manifest["languages"]
    for pic in manifest["pictures"]:
        w, h = pic["size"]
        pw, ph = int(round(w * scale)), int(round(h * scale))
        localized = bool(pic.get("localized"))
        variables = pic.get("vars", {})
        for lang in (langs if localized else [None]):
            svg = composer.compose(pic["src"], lang or "en", variables)
            targets = []
            if localized:
                targets.append(out_file(args.outdir, pic["path"], lang, True))
                if lang == "en":
                    targets.append(out_file(args.outdir, pic["path"], None, False))
            else:
                targets.append(out_file(args.outdir, pic["path"], None, False))
            label = pic["path"] + (" [%s]" % lang if lang else "")
            yield {"svg": svg, "w": pw, "h": ph, "targets": targets, "label": label}
            if pw * ph >= HALF_MIN_PIXELS and scale > 1:
                yield {"svg": svg, "w": (pw + 1) // 2, "h": (ph + 1) // 2, "targets": [half_file(t) for t in targets],
                       "label": label + " (half size)"}


def rsvg_version():
    try:
        return subprocess.run(["rsvg-convert", "--version"], capture_output=True, text=True, check=True).stdout.strip()
    except (OSError, subprocess.CalledProcessError) as e:
        sys.exit("render_pictures: rsvg-convert is missing (%s); run scripts/install-deps.sh" % e)


def render(job, workdir):
    digest = job["hash"]
    tmp_svg = os.path.join(workdir, "svg", digest + ".svg")
    with open(tmp_svg, "w", encoding="utf-8") as f:
        f.write(job["svg"])
    first = job["targets"][0]
    os.makedirs(os.path.dirname(first), exist_ok=True)
    tmp_png = first + ".tmp"
    r = subprocess.run(["rsvg-convert", "-w", str(job["w"]), "-h", str(job["h"]), "-f", "png", "-o", tmp_png, tmp_svg],
                       capture_output=True, text=True)
    if r.returncode != 0:
        return "%s: rsvg-convert failed: %s" % (job["label"], r.stderr.strip())
    os.replace(tmp_png, first)
    for extra in job["targets"][1:]:
        os.makedirs(os.path.dirname(extra), exist_ok=True)
        with open(first, "rb") as a, open(extra + ".tmp", "wb") as b:
            b.write(a.read())
        os.replace(extra + ".tmp", extra)
    os.remove(tmp_svg)
    return None


def main():
    global args
    ap = argparse.ArgumentParser()
    ap.add_argument("--art", required=True)
    ap.add_argument("--outdir", required=True)
    ap.add_argument("--workdir", required=True)
    ap.add_argument("-j", type=int, default=os.cpu_count() or 2)
    args = ap.parse_args()

    manifest = load_manifest(args.art)
    strings = load_strings(args.art)
    composer = svgcompose.Composer(args.art, strings)
    os.makedirs(os.path.join(args.workdir, "svg"), exist_ok=True)
    stamp_path = os.path.join(args.workdir, "pictures.json")
    try:
        stamps = load_json(stamp_path)
    except (OSError, ValueError):
        stamps = {}

    version = rsvg_version()
    todo, total = [], 0
    try:
        for job in jobs_for(manifest, composer):
            total += 1
            h = hashlib.sha256(("%s|%dx%d|%s" % (version, job["w"], job["h"], job["svg"])).encode()).hexdigest()[:24]
            job["hash"] = h
            if all(stamps.get(t) == h and os.path.exists(t) for t in job["targets"]):
                continue
            todo.append(job)
    except svgcompose.ComposeError as e:
        sys.exit("render_pictures: %s" % e)

    errors = []
    with concurrent.futures.ThreadPoolExecutor(max_workers=max(1, args.j)) as pool:
        for job, err in zip(todo, pool.map(lambda j: render(j, args.workdir), todo)):
            if err:
                errors.append(err)
                continue
            for t in job["targets"]:
                stamps[t] = job["hash"]
    with open(stamp_path + ".tmp", "w", encoding="utf-8") as f:
        json.dump(stamps, f, indent=0, sort_keys=True)
    os.replace(stamp_path + ".tmp", stamp_path)
    print("pictures: %d rendered, %d up to date" % (len(todo) - len(errors), total - len(todo)))
    if errors:
        sys.exit("\n".join(errors))


if __name__ == "__main__":
    main()
