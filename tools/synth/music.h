// Loop composer and renderer for background music. A track description (a small text file of
// "key value..." lines, see art/sound/music/*.track) fixes tempo, key, chords, instruments and a
// seed; the composer writes the melody from those and renders a seamless stereo loop: notes and
// effect tails that run past the end continue at the start, so the last sample leads into the
// first without a click.
#pragma once

#include <string>

#include "dsp.h"

namespace syn {

struct MusicResult {
    Stereo audio;
    double seconds = 0;
    double lufs = 0;    // integrated loudness after normalisation
    std::string error;  // non-empty when the description could not be used
};

// targetLufs: integrated loudness the loop is normalised to; the peak is kept below -1 dBFS.
MusicResult renderTrack(const std::string& descriptionText, double targetLufs);

}  // namespace syn
