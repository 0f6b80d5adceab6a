/*
 * Synthesises single notes as mono signals, with no recorded samples. A name is turned into an
 * Inst, and renderNote() picks that instrument's recipe, built from four sources: summed sine
 * partials, a plucked string, filtered noise and a gliding sine. Layers are combined with
 * mixInto() and the velocity is applied last. Noise and jitter come from the caller's Rng, which
 * the notes advance, so identical output needs the same seed and the same order of notes.
 */
#include "instruments.h"

#include <map>

namespace syn {

namespace {

struct Partial {
    double ratio, amp, tau;  // frequency ratio, relative amplitude, own decay (s; <= 0: none)
};

// Fades partials out between 5 and 9 kHz, so 7 kHz gets 0.5. Muting those above 9 kHz also keeps
// high notes well clear of the 22050 Hz limit, where they would alias.
double highSoftening(double hz) {
    if (hz > 9000) return 0.0;
    if (hz > 5000) return 1.0 - (hz - 5000) / 4000.0;
    return 1.0;
}

// Sum of sine partials over a common envelope; optional vibrato (rate Hz, depth as a frequency
// fraction) fading in after `vibDelay` seconds.
Sig additive(double f, double length, double att, double tau, double dur, double rel,
             std::initializer_list<Partial> parts, double vibRate = 0, double vibDepth = 0,
             double vibDelay = 0.15, double detuneCents = 0) {
    Sig s(samples(length));
    std::vector<Partial> ps(parts);
    std::vector<double> phase(ps.size(), 0.0), amp(ps.size());
    // The softening is fixed once from the nominal pitch; detune and vibrato are too small to
    // matter here.
    for (size_t k = 0; k < ps.size(); ++k) amp[k] = ps[k].amp * highSoftening(f * ps[k].ratio);
    // There are 1200 cents to the octave, so 7 cents multiply the frequency by about 1.004.
    const double det = std::pow(2.0, detuneCents / 1200.0);
    for (size_t i = 0; i < s.size(); ++i) {
        double t = double(i) / kRate;
        double e = envAD(t, att, tau, dur, rel);
        // This must skip, not stop: with an attack the very first sample has a zero envelope too.
        if (e <= 0) continue;
        double vib = 1.0;
        if (vibRate > 0 && t > vibDelay) {
            // Vibrato depth grows over 0.2 s, so the pitch does not start to wobble abruptly.
            double ramp = std::min(1.0, (t - vibDelay) / 0.2);
            vib = 1.0 + vibDepth * ramp * std::sin(2 * kPi * vibRate * t);
        }
        double v = 0;
        for (size_t k = 0; k < ps.size(); ++k) {
            if (amp[k] <= 0) continue;
            // Phase is accumulated step by step, not computed from t, so a changing frequency
            // bends the wave without jumps.
            phase[k] += 2 * kPi * f * ps[k].ratio * det * vib / kRate;
            // A partial's own decay multiplies the common envelope, which lets bright overtones
            // die while the fundamental rings on.
            double pe = ps[k].tau > 0 ? std::exp(-t / ps[k].tau) : 1.0;
            v += amp[k] * pe * std::sin(phase[k]);
        }
        s[i] = float(v * e);
    }
    return s;
}

// Plucked string: harmonics 1/n^tilt, higher ones dying faster, like a soft nylon string.
Sig pluck(double f, double dur, double tau, double tilt, double rel = 0.08) {
    // The release ends exactly at len, so the fade begins 0.02 s after dur.
    const double len = dur + rel + 0.02;
    Sig s(samples(len));
    const int nh = 10;
    double amps[nh], taus[nh], ph[nh] = {};
    for (int n = 1; n <= nh; ++n) {
        // With tilt 1.3 the second harmonic starts at about 0.41 of the first. The tenth decays
        // 6.4 times faster than the first.
        amps[n - 1] = highSoftening(f * n) / std::pow(double(n), tilt);
        taus[n - 1] = tau / (1.0 + 0.6 * (n - 1));
    }
    for (size_t i = 0; i < s.size(); ++i) {
        double t = double(i) / kRate;
        // Tau 0 turns off the envelope's decay, because the harmonics below have their own.
        double e = envAD(t, 0.002, 0, len, rel);
        double v = 0;
        for (int n = 0; n < nh; ++n) {
            ph[n] += 2 * kPi * f * (n + 1) / kRate;
            v += amps[n] * std::exp(-t / taus[n]) * std::sin(ph[n]);
        }
        s[i] = float(v * e * 0.6);
    }
    return s;
}

// White noise through a filter, shaped by an envelope with a 10 ms release. The filter is a copy,
// so its state does not carry over between bursts, while rng is a reference and moves on by one
// draw per sample.
Sig noiseBurst(double length, double att, double tau, Biquad q, Rng& rng, double g = 1.0) {
    Sig s(samples(length));
    for (size_t i = 0; i < s.size(); ++i) {
        double t = double(i) / kRate;
        s[i] = float(q.process(rng.bi()) * envAD(t, att, tau, length, 0.01) * g);
    }
    return s;
}

// Sine whose frequency glides exponentially from f0 to f1 with time constant `glide`.
Sig droppingSine(double f0, double f1, double glide, double length, double att, double tau) {
    Sig s(samples(length));
    double ph = 0;
    for (size_t i = 0; i < s.size(); ++i) {
        double t = double(i) / kRate;
        // After one glide time about 37 % of the distance is left: a drop from 130 to 48 Hz has
        // reached about 78 Hz.
        double f = f1 + (f0 - f1) * std::exp(-t / glide);
        // Summing the phase keeps the sine continuous while its frequency moves.
        ph += 2 * kPi * f / kRate;
        s[i] = float(std::sin(ph) * envAD(t, att, tau, length, 0.01));
    }
    return s;
}

}  // namespace

// Names must match exactly, in lower case. On an unknown name out is left untouched.
bool instFromName(const std::string& name, Inst& out) {
    static const std::map<std::string, Inst> m = {
        {"marimba", Inst::Marimba},
        {"kalimba", Inst::Kalimba},
        {"bell", Inst::Bell},
        {"toypiano", Inst::ToyPiano},
        {"pluck", Inst::Pluck},
        {"pizz", Inst::Pizz},
        {"flute", Inst::Flute},
        {"pad", Inst::Pad},
        {"organ", Inst::Organ},
        {"bass", Inst::Bass},
        {"tuba", Inst::Tuba},
        {"epiano", Inst::EPiano},
        {"accordion", Inst::Accordion},
        {"chip", Inst::Chip},
        {"whistle", Inst::Whistle},
        {"kick", Inst::Kick},
        {"snare", Inst::Snare},
        {"clap", Inst::Clap},
        {"shaker", Inst::Shaker},
        {"woodblock", Inst::Woodblock},
        {"tom", Inst::Tom},
        {"sleigh", Inst::Sleigh},
        {"triangle", Inst::Triangle},
    };
    auto it = m.find(name);
    if (it == m.end()) return false;
    out = it->second;
    return true;
}

// dur is the time the note is held. Sustained recipes add a tail, so the result is longer than
// dur, while struck ones such as marimba, bell and the drums ignore it and ring for their own
// time. Of the unpitched percussion, the tom and the woodblock still follow midi.
Sig renderNote(Inst inst, double midi, double dur, double vel, Rng& rng) {
    const double f = midiHz(midi);
    Sig s;
    switch (inst) {
    case Inst::Marimba: {
        // Higher notes ring shorter: tau is 0.42 s at 440 Hz and about 0.33 s an octave up. The
        // length follows tau, so the tail scales with it.
        double tau = 0.42 * std::pow(440.0 / f, 0.35);
        s = additive(f, 1.6 * tau + 0.1, 0.003, tau, 1.6 * tau + 0.1, 0.05,
                     {{1, 1.0, 0}, {3.93, 0.22, 0.06}, {9.2, 0.05, 0.015}, {2.0, 0.05, 0.1}});
        break;
    }
    case Inst::Kalimba: {
        double tau = 0.55 * std::pow(440.0 / f, 0.25);
        s = additive(f, 2.2 * tau, 0.002, tau, 2.2 * tau, 0.05,
                     {{1, 1.0, 0}, {5.4, 0.18, 0.04}, {2.0, 0.08, 0.2}, {11.2, 0.03, 0.01}});
        break;
    }
    case Inst::Bell: {
        double tau = 0.7;
        s = additive(f, 2.4, 0.002, tau, 2.4, 0.3,
                     {{1, 1.0, 0}, {2.76, 0.3, 0.35}, {5.4, 0.12, 0.12}, {8.93, 0.04, 0.05}});
        break;
    }
    case Inst::ToyPiano: {
        // Very short notes are stretched to 0.25 s before the tail, so the tone has time to speak.
        s = additive(f, std::max(dur, 0.25) + 0.5, 0.002, 0.32, std::max(dur, 0.25) + 0.5, 0.1,
                     {{1, 1.0, 0}, {2.0, 0.45, 0.2}, {3.02, 0.28, 0.12}, {4.1, 0.12, 0.06}});
        break;
    }
    case Inst::Pluck: s = pluck(f, std::max(dur, 0.15) + 0.4, 0.55, 1.3); break;
    case Inst::Pizz: s = pluck(f, std::max(dur, 0.1) + 0.15, 0.16, 1.1, 0.06); break;
    case Inst::Flute: {
        double len = dur + 0.12;
        s = additive(f, len, 0.05, 0, len, 0.1,
                     {{1, 1.0, 0}, {2, 0.22, 0}, {3, 0.08, 0}, {4, 0.03, 0}}, 5.2, 0.005, 0.18);
        // a breath of lowpassed noise at the start gives the soft "tu"
        Sig b = noiseBurst(0.08, 0.01, 0.03, Biquad::bandpass(f * 2, 1.5), rng, 0.15);
        mixInto(s, b, 0, 1.0, false);
        break;
    }
    case Inst::Pad: {
        // Two layers 14 cents apart drift in and out of phase, about 3.6 times a second at 440 Hz,
        // which gives the pad its width. The envelopes end at dur + 0.6, leaving 0.1 s of silence
        // in the buffer.
        double len = dur + 0.7;
        Sig a = additive(f, len, 0.35, 0, dur + 0.6, 0.6,
                         {{1, 1.0, 0}, {2, 0.35, 0}, {3, 0.16, 0}, {4, 0.08, 0}, {5, 0.04, 0}}, 0.3,
                         0.002, 0.0, -7);
        Sig b =
            additive(f, len, 0.4, 0, dur + 0.6, 0.6,
                     {{1, 1.0, 0}, {2, 0.3, 0}, {3, 0.12, 0}, {4, 0.06, 0}}, 0.23, 0.002, 0.0, 7);
        s = a;
        mixInto(s, b, 0, 1.0, false);
        // Halved because two layers of nearly full level were summed.
        gain(s, 0.5);
        break;
    }
    case Inst::Organ: {
        double len = dur + 0.08;
        s = additive(f, len, 0.015, 0, len, 0.06,
                     {{1, 1.0, 0}, {2, 0.5, 0}, {3, 0.25, 0}, {4, 0.18, 0}, {6, 0.05, 0}}, 6.0,
                     0.002, 0.05);
        break;
    }
    case Inst::Bass: {
        double len = std::max(dur, 0.12) + 0.08;
        s = additive(f, len, 0.006, 0.55, len, 0.06,
                     {{1, 1.0, 0}, {2, 0.35, 0.25}, {3, 0.12, 0.12}});
        break;
    }
    case Inst::Tuba: {
        double len = std::max(dur, 0.12) + 0.08;
        s = additive(f, len, 0.035, 0.8, len, 0.07,
                     {{1, 1.0, 0}, {2, 0.55, 0}, {3, 0.3, 0}, {4, 0.14, 0}, {5, 0.06, 0}});
        break;
    }
    case Inst::EPiano: {
        // Two-operator FM with a decaying index: bell-like attack, round sustain.
        double len = std::max(dur, 0.2) + 0.6;
        s = Sig(samples(len));
        double pc = 0, pm = 0;
        for (size_t i = 0; i < s.size(); ++i) {
            double t = double(i) / kRate;
            // The index falls from 1.65 towards 0.25, so the overtones fade faster than the note.
            double idx = 0.25 + 1.4 * std::exp(-t / 0.12);
            // Modulator and carrier share one frequency, which puts the sidebands on harmonics of
            // the note.
            pm += 2 * kPi * f / kRate;
            pc += 2 * kPi * f / kRate;
            s[i] = float(std::sin(pc + idx * std::sin(pm)) * envAD(t, 0.003, 0.9, len, 0.3));
        }
        break;
    }
    case Inst::Accordion: {
        double len = dur + 0.08;
        // The same detuning idea as the pad, but at 4 cents either way and with vibrato off (rate
        // 0).
        Sig a = additive(
            f, len, 0.03, 0, len, 0.06,
            {{1, 1.0, 0}, {2, 0.5, 0}, {3, 0.33, 0}, {4, 0.22, 0}, {5, 0.12, 0}, {6, 0.07, 0}}, 0,
            0, 0, -4);
        Sig b = additive(f, len, 0.03, 0, len, 0.06,
                         {{1, 1.0, 0}, {2, 0.5, 0}, {3, 0.33, 0}, {4, 0.22, 0}, {5, 0.12, 0}}, 0, 0,
                         0, 4);
        s = a;
        mixInto(s, b, 0, 1.0, false);
        gain(s, 0.5);
        break;
    }
    case Inst::Chip: {
        // A rounded square: odd harmonics only, gently rolled off.
        double len = dur + 0.05;
        s = additive(f, len, 0.008, 1.2, len, 0.04,
                     {{1, 1.0, 0}, {3, 0.3, 0}, {5, 0.12, 0}, {7, 0.05, 0}}, 5.5, 0.004, 0.2);
        break;
    }
    case Inst::Whistle: {
        double len = dur + 0.1;
        s = additive(f, len, 0.04, 0, len, 0.08, {{1, 1.0, 0}, {2, 0.06, 0}}, 6.0, 0.008, 0.1);
        break;
    }
    case Inst::Kick: s = droppingSine(130, 48, 0.03, 0.35, 0.002, 0.12); break;
    case Inst::Tom:
        // Dividing by 24 halves the usual pitch steps: midi 60 starts at 140 Hz and 72 at about
        // 198 Hz, and both fall towards 80 Hz.
        s = droppingSine(140 * std::pow(2.0, (midi - 60) / 24.0), 80, 0.05, 0.5, 0.002, 0.18);
        break;
    case Inst::Snare: {
        s = noiseBurst(0.22, 0.001, 0.06, Biquad::bandpass(1800, 0.8), rng, 0.8);
        // A short low tone under the noise gives the drum its body.
        Sig body = droppingSine(230, 180, 0.02, 0.15, 0.001, 0.04);
        mixInto(s, body, 0, 0.5, false);
        break;
    }
    case Inst::Clap: {
        s = Sig(samples(0.25));
        // Three bursts at 0, 11 and 22 ms imitate several hands; the last decays more slowly and
        // forms the tail.
        for (int k = 0; k < 3; ++k) {
            Sig b = noiseBurst(0.2, 0.001, k == 2 ? 0.05 : 0.008, Biquad::bandpass(1300, 1.2), rng);
            mixInto(s, b, long(samples(0.011 * k)), 1.0, false);
        }
        break;
    }
    case Inst::Shaker: {
        Biquad bp = Biquad::bandpass(5200, 1.2);
        s = noiseBurst(0.09, 0.012, 0.025, bp, rng, 0.7);
        // Takes the hiss above the band down further than the bandpass does alone.
        filter(s, Biquad::lowpass(7000));
        break;
    }
    case Inst::Woodblock:
        // Midi 72 gives 900 Hz, and an octave higher gives 1800 Hz.
        s = additive(f > 0 ? 900 * std::pow(2.0, (midi - 72) / 12.0) : 900, 0.12, 0.001, 0.025,
                     0.12, 0.02, {{1, 1.0, 0}, {2.7, 0.3, 0.01}});
        break;
    case Inst::Sleigh: {
        s = Sig(samples(0.18));
        // Four small bells from 3100 to 4360 Hz. Each starts up to 6 ms late at random, so
        // repeated hits differ; the latest still ends by 0.168 s, inside the 0.18 s buffer.
        for (int k = 0; k < 4; ++k) {
            Sig b = additive(3100 + 420 * k, 0.15, 0.002, 0.05, 0.15, 0.03,
                             {{1, 1.0, 0}, {1.47, 0.5, 0}});
            mixInto(s, b, long(samples(0.006 * rng.uni() + 0.004 * k)), 0.25, false);
        }
        break;
    }
    case Inst::Triangle:
        // The upper partial lies at 5760 Hz, so highSoftening() reduces it to 0.81 of its listed
        // level.
        s = additive(2400, 1.2, 0.002, 0.45, 1.2, 0.2, {{1, 1.0, 0}, {2.4, 0.3, 0.2}});
        break;
    }
    // Velocity is a plain linear gain; it does not change the tone colour.
    gain(s, vel);
    return s;
}

}  // namespace syn
