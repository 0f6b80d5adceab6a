// ppsynth: the project's sound and music generator. Writes 16-bit WAV; the asset build encodes
// the result to OGG.
//
//   ppsynth sfx NAME OUT.wav                 one effect (ppsynth list prints the names)
//   ppsynth music TRACK.track OUT.wav [LUFS]  a seamless stereo loop, normalised (default -16)
//   ppsynth praise 1|2 VOICE.wav OUT.wav     praise jingle with a spoken word over it
//   ppsynth lufs IN.wav                      prints the integrated loudness of a mono WAV
//
// Exit status 0 on success, 1 on bad arguments or unusable input, 2 when the output cannot be
// written.
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>

#include "music.h"
#include "sfx.h"

using namespace syn;

static int usage() {
    std::fprintf(stderr,
                 "usage: ppsynth sfx NAME OUT.wav | music TRACK OUT.wav [LUFS] | praise 1|2 "
                 "VOICE.wav OUT.wav | list\n");
    return 1;
}

int main(int argc, char** argv) {
    if (argc < 2) return usage();
    const std::string mode = argv[1];
    if (mode == "list") {
        for (auto& n : effectNames()) std::printf("%s\n", n.c_str());
        return 0;
    }
    if (mode == "sfx" && argc == 4) {
        Sig s;
        if (!renderEffect(argv[2], s)) {
            std::fprintf(stderr, "ppsynth: unknown effect '%s'\n", argv[2]);
            return 1;
        }
        return writeWav(argv[3], {&s}) ? 0 : 2;
    }
    if (mode == "music" && (argc == 4 || argc == 5)) {
        std::ifstream f(argv[2]);
        if (!f) {
            std::fprintf(stderr, "ppsynth: cannot read %s\n", argv[2]);
            return 1;
        }
        std::stringstream ss;
        ss << f.rdbuf();
        const double target = argc == 5 ? std::stod(argv[4]) : -16.0;
        MusicResult r = renderTrack(ss.str(), target);
        if (!r.error.empty()) {
            std::fprintf(stderr, "ppsynth: %s: %s\n", argv[2], r.error.c_str());
            return 1;
        }
        if (r.seconds < 20.0 || r.seconds > 40.0)
            std::fprintf(stderr, "ppsynth: warning: %s loops after %.1f s (outside 20-40 s)\n",
                         argv[2], r.seconds);
        std::printf("%.1f s, %.2f LUFS\n", r.seconds, r.lufs);
        return writeWav(argv[3], {&r.audio.l, &r.audio.r}) ? 0 : 2;
    }
    if (mode == "praise" && argc == 5) {
        const int variant = std::atoi(argv[2]);
        if (variant != 1 && variant != 2) return usage();
        Sig voice = readWavMono(argv[3]);
        if (voice.empty())
            std::fprintf(stderr, "ppsynth: warning: no voice in %s, jingle only\n", argv[3]);
        Sig s = renderPraise(variant, voice);
        return writeWav(argv[4], {&s}) ? 0 : 2;
    }
    if (mode == "lufs" && argc == 3) {
        Sig s = readWavMono(argv[2]);
        std::printf("%.2f\n", integratedLufs({&s}));
        return 0;
    }
    return usage();
}
