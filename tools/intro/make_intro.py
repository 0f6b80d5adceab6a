#!/usr/bin/env python3
"""Renders the intro video: our cast on parade across our backdrop, the game's name dropping in,
our synthesized march under it, ending on the sky colour the intro scene turns to.

Reads art/intro/video/parade.json. For each layout (Landscape 1560x720, Portrait 720x1560) and
each language it writes OUTDIR/Intro/Videos/<Layout>/res-<code>/<W>x<H>.mp4, and the English one
also to the plain path OUTDIR/Intro/Videos/<Layout>/<W>x<H>.mp4 (what the loader falls back to).

The pictures are rendered once by rsvg-convert (the backdrop, each cast member, one title per
language); ffmpeg moves them (overlay expressions evaluated per frame) and encodes H.264 with AAC
sound. The music comes from tools/synth (the generator tools/assets/build_sounds.py compiles).

Incremental: each video remembers the hash of everything that went into it in
WORKDIR/videos.json and is skipped while that hash is unchanged and the file exists.
"""

import argparse
import concurrent.futures
import hashlib
import json
import os
import shutil
import subprocess
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(os.path.dirname(HERE), "assets"))
import build_sounds  # noqa: E402
import svgcompose  # noqa: E402
import render_pictures  # noqa: E402

VIDEO = ["-c:v", "libx264", "-preset", "ultrafast", "-tune", "animation", "-crf", "28", "-pix_fmt", "yuv420p",
         "-threads", "1", "-filter_threads", "1"]
AUDIO = ["-c:a", "aac", "-b:a", "96k", "-ac", "2", "-ar", "44100"]
VERSION = "1"


def sha(*parts):
    h = hashlib.sha256()
    for p in parts:
        h.update(p if isinstance(p, bytes) else str(p).encode())
        h.update(b"\0")
    return h.hexdigest()[:24]


def run(cmd, label):
    r = subprocess.run(cmd, capture_output=True, text=True)
    if r.returncode != 0:
        raise RuntimeError("%s: %s failed: %s" % (label, cmd[0], (r.stderr or r.stdout).strip()[-2000:]))
    return r.stdout


def render(composer, src, lang, w, h, out):
    """One SVG of art/ at w x h pixels (h None: keep the aspect ratio from w; w None: from h)."""
    svg = composer.compose(src, lang, {})
    tmp = out + ".svg"
    with open(tmp, "w", encoding="utf-8") as f:
        f.write(svg)
    cmd = ["rsvg-convert", "-f", "png", "-o", out]
    if w:
        cmd += ["-w", str(w)]
    if h:
        cmd += ["-h", str(h)]
    run(cmd + [tmp], src)
    os.remove(tmp)
    return svg


def filter_graph(layout, cast_count, seconds, fps, sky):
    """Inputs: 0 backdrop, 1..n cast, n+1 title."""
    w, h = layout["size"]
    frames = int(round(seconds * fps))
    parts = []
    # Each picture is decoded and converted once, then repeated from memory for every frame.
    for i in range(cast_count + 2):
        fmt = "yuv420p" if i == 0 else "yuva420p"
        parts.append("[%d:v]format=%s,loop=loop=%d:size=1:start=0,setpts=N/(%d*TB)[p%d]" % (i, fmt, frames, fps, i))
    last = "p0"
    for i in range(cast_count):
        # The train enters from the left; each member hops on the beat, a little out of step.
        x = "%d+%d*t-overlay_w/2" % (layout["start"] + (cast_count - 1 - i) * layout["spacing"], layout["speed"])
        y = "%d-overlay_h-%s-abs(sin(t*7.85+%.2f))*%d" % (layout["feet"], "LIFT%d" % i, i * 0.9, 22)
        parts.append("[%s][p%d]overlay=x='%s':y='%s':eval=frame:format=yuv420[c%d]" % (last, i + 1, x, y, i))
        last = "c%d" % i
    top = layout["title"]["top"]
    ti = cast_count + 1
    # The title drops in between 0.3 s and 1.0 s with an ease-out, then sways gently.
    ty = "%d-(%d+overlay_h)*pow(max(0,1-(t-0.3)/0.7),2)+4*sin(t*3)" % (top, top)
    parts.append("[%s][p%d]overlay=x='(main_w-overlay_w)/2':y='%s':eval=frame:format=yuv420[t]" % (last, ti, ty))
    parts.append("[t]fade=t=out:st=%.2f:d=0.45:color=0x%s,format=yuv420p[v]" % (seconds - 0.45, sky))
    return ";".join(parts)


def sound_track(synth, track, workdir, seconds):
    """The march cut to the video's length and faded out, with the fanfare as the title lands;
    encoded once, copied into every video."""
    music = os.path.join(workdir, "intro-music.wav")
    fanfare = os.path.join(workdir, "intro-fanfare.wav")
    out = os.path.join(workdir, "intro-sound.m4a")
    run([synth, "music", track, music], "intro music")
    run([synth, "sfx", "fanfare", fanfare], "intro fanfare")
    graph = ("[0:a]atrim=0:%.2f,afade=t=out:st=%.2f:d=0.7,volume=0.8[m];[1:a]adelay=900|900,volume=0.6[f];"
             "[m][f]amix=inputs=2:duration=first:normalize=0[a]" % (seconds, seconds - 0.7))
    run(["ffmpeg", "-v", "error", "-y", "-i", music, "-i", fanfare, "-filter_complex", graph, "-map", "[a]"] + AUDIO +
        ["-f", "mp4", out], "intro sound")
    return out


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--art", required=True)
    ap.add_argument("--tools", required=True)
    ap.add_argument("--outdir", required=True)
    ap.add_argument("--workdir", required=True)
    ap.add_argument("--synth-workdir", help="where tools/assets/build_sounds.py keeps the generator (default: --workdir)")
    ap.add_argument("-j", type=int, default=2)
    args = ap.parse_args()
    os.makedirs(args.workdir, exist_ok=True)
    desc_path = os.path.join(args.art, "intro", "video", "parade.json")
    with open(desc_path, encoding="utf-8") as f:
        desc = json.load(f)
    strings = render_pictures.load_strings(args.art)
    composer = svgcompose.Composer(args.art, strings)
    synth, synth_digest = build_sounds.build_synth(args.tools, args.synth_workdir or args.workdir)
    seconds, fps, sky = desc["seconds"], desc["fps"], desc["skyColor"]
    track = os.path.join(args.art, "intro", "video", "intro.track")

    state_path = os.path.join(args.workdir, "videos.json")
    state = json.load(open(state_path)) if os.path.exists(state_path) else {}
    ffmpeg_version = run(["ffmpeg", "-hide_banner", "-version"], "ffmpeg").splitlines()[0]

    jobs = []
    for name, layout in desc["layouts"].items():
        w, h = layout["size"]
        for lang in desc["languages"]:
            cast_svgs = [composer.compose(c["src"], "en", {}) for c in desc["cast"]]
            key = sha(VERSION, json.dumps(desc, sort_keys=True), name, lang, composer.compose(layout["backdrop"], "en", {}),
                      composer.compose("intro/video/title.svg", lang, {}), *cast_svgs, open(track, "rb").read(),
                      synth_digest, VIDEO, AUDIO, ffmpeg_version)
            base = os.path.join(args.outdir, "Intro", "Videos", name)
            targets = [os.path.join(base, "res-" + lang, "%dx%d.mp4" % (w, h))]
            if lang == "en":
                targets.append(os.path.join(base, "%dx%d.mp4" % (w, h)))
            jobs.append({"name": name, "layout": layout, "lang": lang, "key": key, "targets": targets})
    todo = [j for j in jobs if state.get(j["targets"][0]) != j["key"] or not all(os.path.exists(t) for t in j["targets"])]
    if not todo:
        print("intro: %d videos up to date" % len(jobs))
        return 0

    sound = sound_track(synth, track, args.workdir, seconds)

    # The pictures every language shares, once per layout that has work to do.
    shared = {}

    def prepare(name):
        layout = desc["layouts"][name]
        w, h = layout["size"]
        tmp = os.path.join(args.workdir, name)
        os.makedirs(tmp, exist_ok=True)
        pics = [os.path.join(tmp, "backdrop.png")]
        render(composer, layout["backdrop"], "en", w, h, pics[0])
        for i, c in enumerate(desc["cast"]):
            pics.append(os.path.join(tmp, "cast%d.png" % i))
            render(composer, c["src"], "en", None, int(round(c["height"] * layout["scale"])), pics[-1])
        return name, pics

    with concurrent.futures.ThreadPoolExecutor(max_workers=max(1, args.j)) as pool:
        for name, pics in pool.map(prepare, sorted({j["name"] for j in todo})):
            shared[name] = pics

    def build(job):
        layout, lang, name = job["layout"], job["lang"], job["name"]
        tmp = os.path.join(args.workdir, "%s-%s" % (name, lang))
        os.makedirs(tmp, exist_ok=True)
        inputs = list(shared[name])
        lifts = [int(round(c.get("lift", 0) * layout["scale"])) for c in desc["cast"]]
        title = os.path.join(tmp, "title.png")
        render(composer, "intro/video/title.svg", lang, layout["title"]["width"], None, title)
        inputs.append(title)
        graph = filter_graph(layout, len(desc["cast"]), seconds, fps, sky)
        for i, lift in enumerate(lifts):
            graph = graph.replace("LIFT%d" % i, str(lift))
        cmd = ["ffmpeg", "-v", "error", "-y"]
        for p in inputs:
            cmd += ["-i", p]
        cmd += ["-i", sound, "-filter_complex", graph, "-map", "[v]", "-map", "%d:a" % len(inputs),
                "-r", str(fps), "-t", str(seconds)] + VIDEO + ["-c:a", "copy", "-movflags", "+faststart"]
        first = job["targets"][0]
        os.makedirs(os.path.dirname(first), exist_ok=True)
        run(cmd + ["-f", "mp4", first + ".tmp"], "%s [%s]" % (name, lang))
        os.replace(first + ".tmp", first)
        for t in job["targets"][1:]:
            os.makedirs(os.path.dirname(t), exist_ok=True)
            shutil.copyfile(first, t + ".tmp")
            os.replace(t + ".tmp", t)
        shutil.rmtree(tmp, ignore_errors=True)
        return job

    failed = 0
    with concurrent.futures.ThreadPoolExecutor(max_workers=max(1, args.j)) as pool:
        for fut in concurrent.futures.as_completed([pool.submit(build, j) for j in todo]):
            try:
                job = fut.result()
                state[job["targets"][0]] = job["key"]
            except RuntimeError as e:
                print("intro: %s" % e, file=sys.stderr)
                failed += 1
    for name in shared:
        shutil.rmtree(os.path.join(args.workdir, name), ignore_errors=True)
    with open(state_path + ".tmp", "w") as f:
        json.dump(state, f, indent=1, sort_keys=True)
    os.replace(state_path + ".tmp", state_path)
    print("intro: %d videos rendered, %d up to date" % (len(todo) - failed, len(jobs) - len(todo)))
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
