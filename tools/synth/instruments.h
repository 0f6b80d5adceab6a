// Our own synthesized instruments. Each renders one note as a mono signal at kRate whose length is
// the note's sounding time plus its natural ring-out. Partials above ~9 kHz are left out and those
// above ~5 kHz are softened, so nothing sounds harsh on small speakers.
#pragma once

#include <string>

#include "dsp.h"

namespace syn {

enum class Inst {
    Marimba,
    Kalimba,
    Bell,
    ToyPiano,
    Pluck,
    Pizz,
    Flute,
    Pad,
    Organ,
    Bass,
    Tuba,
    EPiano,
    Accordion,
    Chip,
    Whistle,
    // percussion: the pitch argument is ignored or used as a small tuning offset
    Kick,
    Snare,
    Clap,
    Shaker,
    Woodblock,
    Tom,
    Sleigh,
    Triangle,
};

// Returns false for an unknown name and leaves `out` untouched.
bool instFromName(const std::string& name, Inst& out);

// midi: note number (fractional allowed); dur: held time in seconds; vel: 0..1.
Sig renderNote(Inst inst, double midi, double dur, double vel, Rng& rng);

}  // namespace syn
