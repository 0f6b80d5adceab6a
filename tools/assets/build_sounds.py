#!/usr/bin/env python3
"""Builds every sound of art/sound/sounds.json and art/sound/sounds.d/*.json into OUTDIR as OGG Vorbis.

The generator (tools/synth, C++) is compiled into WORKDIR/bin when its sources change. Effects are
mono 44.1 kHz, music is a stereo loop normalised to one integrated loudness, and each praise sound
gets one spoken variant per language (espeak-ng) in the "res-<code>" folder beside the plain path,
which holds the English one.

Incremental: each output remembers the hash of everything that went into it (generator sources,
its description, voice settings, encoder settings) in WORKDIR/sounds.json and is skipped while
that hash is unchanged and the file exists.
"""

import argparse
import concurrent.futures
import glob
import hashlib
import json
import os
import shutil
import subprocess
import sys

OGG_QUALITY = {"sfx": "4", "music": "5"}


def sha(*parts):
    h = hashlib.sha256()
    for p in parts:
        h.update(p if isinstance(p, bytes) else str(p).encode())
        h.update(b"\0")
    return h.hexdigest()[:24]


def read(path):
    with open(path, "rb") as f:
        return f.read()


def ogg_path(outdir, res_path, lang=None):
    d, name = os.path.split(res_path)
    if lang:
        d = os.path.join(d, "res-" + lang)
    return os.path.join(outdir, d, name + ".ogg")


def run(cmd, label):
    r = subprocess.run(cmd, capture_output=True, text=True)
    if r.returncode != 0:
        raise RuntimeError("%s: %s failed: %s" % (label, cmd[0], (r.stderr or r.stdout).strip()))
    return r.stdout


def build_synth(tools_dir, workdir):
    srcs = sorted(glob.glob(os.path.join(tools_dir, "synth", "*.cpp")) + glob.glob(os.path.join(tools_dir, "synth", "*.h")))
    digest = sha(*[os.path.basename(s).encode() + read(s) for s in srcs])
    binary = os.path.join(workdir, "bin", "ppsynth")
    stamp = binary + ".sha"
    if os.path.exists(binary) and os.path.exists(stamp) and read(stamp).decode() == digest:
        return binary, digest
    os.makedirs(os.path.dirname(binary), exist_ok=True)
    cxx = os.environ.get("CXX", "g++")
    run([cxx, "-O2", "-std=c++20", "-Wall", "-Wextra", "-o", binary + ".tmp"] + [s for s in srcs if s.endswith(".cpp")],
        "ppsynth")
    os.replace(binary + ".tmp", binary)
    with open(stamp, "w") as f:
        f.write(digest)
    print("sounds: generator compiled")
    return binary, digest


def encode(wav, targets, kind):
    first = targets[0]
    os.makedirs(os.path.dirname(first), exist_ok=True)
    run(["oggenc", "-Q", "-q", OGG_QUALITY[kind], "-o", first + ".tmp", wav], first)
    os.replace(first + ".tmp", first)
    for t in targets[1:]:
        os.makedirs(os.path.dirname(t), exist_ok=True)
        shutil.copyfile(first, t + ".tmp")
        os.replace(t + ".tmp", t)


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--art", required=True)
    ap.add_argument("--tools", required=True)
    ap.add_argument("--outdir", required=True)
    ap.add_argument("--workdir", required=True)
    ap.add_argument("-j", type=int, default=os.cpu_count() or 2)
    args = ap.parse_args()

    for tool in ("oggenc", "espeak-ng"):
        if shutil.which(tool) is None:
            sys.exit("build_sounds: %s is missing; run scripts/install-deps.sh" % tool)
    desc_path = os.path.join(args.art, "sound", "sounds.json")
    with open(desc_path, encoding="utf-8") as f:
        desc = json.load(f)
    # Each feature may keep its own list in art/sound/sounds.d/*.json ("effects", "music", "praise").
    extra_dir = os.path.join(args.art, "sound", "sounds.d")
    if os.path.isdir(extra_dir):
        for name in sorted(os.listdir(extra_dir)):
            if name.endswith(".json"):
                with open(os.path.join(extra_dir, name), encoding="utf-8") as f:
                    extra = json.load(f)
                for kind in ("effects", "music", "praise"):
                    desc[kind] = desc.get(kind, []) + extra.get(kind, [])
    synth, synth_digest = build_synth(args.tools, args.workdir)
    tmp = os.path.join(args.workdir, "wav")
    os.makedirs(tmp, exist_ok=True)
    stamp_path = os.path.join(args.workdir, "sounds.json")
    try:
        with open(stamp_path, encoding="utf-8") as f:
            stamps = json.load(f)
    except (OSError, ValueError):
        stamps = {}

    jobs = []  # (hash, targets, kind, function producing the wav path)
    for e in desc["effects"]:
        targets = [ogg_path(args.outdir, p) for p in e["paths"]]
        h = sha(synth_digest, "sfx", e["effect"], OGG_QUALITY["sfx"])

        def make(e=e, h=h):
            wav = os.path.join(tmp, h + ".wav")
            run([synth, "sfx", e["effect"], wav], e["effect"])
            return wav
        jobs.append((h, targets, "sfx", make))

    target_lufs = desc.get("musicLufs", -16)
    for m in desc["music"]:
        track = os.path.join(args.art, "sound", m["track"])
        h = sha(synth_digest, "music", read(track), target_lufs, OGG_QUALITY["music"])

        def make(m=m, h=h, track=track):
            wav = os.path.join(tmp, h + ".wav")
            run([synth, "music", track, wav, str(target_lufs)], m["track"])
            return wav
        jobs.append((h, [ogg_path(args.outdir, m["path"])], "music", make))

    espeak_version = run(["espeak-ng", "--version"], "espeak-ng").strip()
    voices = desc["voices"]
    for p in desc["praise"]:
        for lang, words in p["words"].items():
            v = voices[lang]
            targets = [ogg_path(args.outdir, p["path"], lang)]
            if lang == "en":
                targets.append(ogg_path(args.outdir, p["path"]))
            h = sha(synth_digest, "praise", p["variant"], words, json.dumps(v, sort_keys=True), espeak_version,
                    OGG_QUALITY["sfx"])

            def make(p=p, words=words, v=v, h=h):
                voice_wav = os.path.join(tmp, h + ".voice.wav")
                # Words go to espeak-ng as one argument, never through a shell.
                run(["espeak-ng", "-v", v["voice"], "-p", str(v.get("pitch", 70)), "-s", str(v.get("speed", 140)),
                     "-w", voice_wav, words], "espeak-ng")
                wav = os.path.join(tmp, h + ".wav")
                run([synth, "praise", str(p["variant"]), voice_wav, wav], p["path"])
                os.remove(voice_wav)
                return wav
            jobs.append((h, targets, "sfx", make))

    todo = [j for j in jobs if not all(stamps.get(t) == j[0] and os.path.exists(t) for t in j[1])]

    def work(job):
        h, targets, kind, make = job
        wav = make()
        encode(wav, targets, kind)
        os.remove(wav)
        return job

    errors = []
    with concurrent.futures.ThreadPoolExecutor(max_workers=max(1, args.j)) as pool:
        futs = [pool.submit(work, j) for j in todo]
        for fut in concurrent.futures.as_completed(futs):
            try:
                h, targets, _, _ = fut.result()
                for t in targets:
                    stamps[t] = h
            except RuntimeError as e:
                errors.append(str(e))
    with open(stamp_path + ".tmp", "w", encoding="utf-8") as f:
        json.dump(stamps, f, indent=0, sort_keys=True)
    os.replace(stamp_path + ".tmp", stamp_path)
    print("sounds: %d built, %d up to date" % (len(todo) - len(errors), len(jobs) - len(todo)))
    if errors:
        sys.exit("\n".join(errors))


if __name__ == "__main__":
    main()
