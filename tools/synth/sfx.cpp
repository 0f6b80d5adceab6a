/*
 * Every sound here is synthesised from scratch. Tones come from a sum of sine harmonics, noise
 * from a moving band-pass, and notes from the instrument renderer, and the layers are mixed at
 * offsets given in seconds. A name looked up in the table leads to a builder function that stacks
 * its layers and passes the sum through one closing step for trimming, edge fades and peak level.
 * Because of that last step, gains inside a builder matter only relative to each other. The random
 * generators are seeded with constants inside the calls, so no effect depends on what was rendered
 * before it. Praise jingles take a separate path that also cleans up a voice recording and lays it
 * on top.
 */
#include "sfx.h"

#include <functional>
#include <map>

#include "instruments.h"

namespace syn {

namespace {

using FreqFn = std::function<double(double)>;  // frequency in Hz at time t (seconds)

// Harmonic tone following a frequency curve, with attack/decay/release envelope.
Sig voiced(double dur, const FreqFn& f, double att, double tau, double rel,
           std::vector<double> harm, const std::function<double(double)>& am = nullptr) {
    // harm[0] is the level of the fundamental, harm[1] of the second harmonic and so on. The
    // levels are not scaled to a sum of 1, so the result may exceed full scale until a later peak
    // normalisation.
    Sig s(samples(dur));
    std::vector<double> ph(harm.size(), 0.0);
    for (size_t i = 0; i < s.size(); ++i) {
        double t = double(i) / kRate, fr = f(t), v = 0;
        for (size_t k = 0; k < harm.size(); ++k) {
            // Phase is accumulated per harmonic instead of computed as sin(2*pi*f*t), because with
            // a moving f that product would jump and give the wrong pitch. Adding one small step
            // per sample keeps the wave continuous however f(t) changes.
            ph[k] += 2 * kPi * fr * double(k + 1) / kRate;
            double hz = fr * double(k + 1);
            // Harmonics fade out linearly between 5 and 9 kHz, which avoids harsh highs and
            // aliasing. For example, the 12th harmonic of 520 Hz is 6240 Hz and gets 1 - 1240/4000
            // = 0.69. The test is per sample, so a rising glide loses its upper harmonics
            // gradually.
            double soft = hz > 9000 ? 0.0 : hz > 5000 ? 1.0 - (hz - 5000) / 4000.0 : 1.0;
            v += harm[k] * soft * std::sin(ph[k]);
        }
        double e = envAD(t, att, tau, dur, rel);
        if (am) e *= am(t);
        s[i] = float(v * e);
    }
    return s;
}

// Noise through a band-pass whose centre follows `fc(t)`.
Sig sweptNoise(double dur, const FreqFn& fc, double q, double att, double tau, double rel,
               uint32_t seed) {
    Sig s(samples(dur));
    Rng rng(seed);
    Biquad bp;
    for (size_t i = 0; i < s.size(); ++i) {
        double t = double(i) / kRate;
        // The filter is redesigned only once per 32 samples to save work. Sample 0 is included, so
        // bp has valid coefficients before its first use.
        if (i % 32 == 0) {
            Biquad n = Biquad::bandpass(fc(t), q);
            // Only the coefficients are copied. Assigning the whole filter would also replace its
            // running state and cause a click at each update.
            bp.b0 = n.b0;
            bp.b1 = n.b1;
            bp.b2 = n.b2;
            bp.a1 = n.a1;
            bp.a2 = n.a2;
        }
        s[i] = float(bp.process(rng.bi()) * envAD(t, att, tau, dur, rel));
    }
    return s;
}

// Glides by equal ratios in equal times, which the ear hears as an even slide, then holds f1 once
// t reaches T. From 420 to 780 Hz, the halfway point is about 572 Hz, not 600. Both frequencies
// must be positive and T non-zero.
FreqFn expGlide(double f0, double f1, double T) {
    return [=](double t) { return f0 * std::pow(f1 / f0, std::min(1.0, t / T)); };
}

// Converts the start time from seconds to a sample position and mixes src in at gain g. Builders
// start from an empty dst or add layers that end after it, so they rely on the mix lengthening dst
// as needed.
void add(Sig& dst, const Sig& src, double at, double g) {
    mixInto(dst, src, long(samples(at)), g, false);
}

// Each entry is start time in seconds, instrument, MIDI note, duration in seconds and gain. The
// gain is applied when mixing; the renderer gets 1.0 for each note. Entries are placed by their
// own start time, so the list need not be chronological.
Sig notes(std::initializer_list<std::tuple<double, Inst, double, double, double>> list,
          uint32_t seed = 7) {
    Rng rng(seed);
    Sig s;
    for (auto& [at, inst, midi, dur, g] : list)
        add(s, renderNote(inst, midi, dur, 1.0, rng), at, g);
    return s;
}

// The order matters: trimming first puts the fade-out on the real end of the sound, and
// normalising last makes peakDb hold for the signal after the fades. The signal is taken by value,
// so a caller's copy stays as it was.
Sig finish(Sig s, double peakDb) {
    trimTail(s);
    fadeEdges(s, 0.002, 0.015);
    normalizePeak(s, peakDb);
    return s;
}

// ---- interface sounds --------------------------------------------------------------------

Sig mover() {
    // The glide ends at 780 Hz, close to MIDI note 79 (about 784 Hz), so the quiet marimba tap
    // blends with the tone's final pitch.
    Sig s = voiced(0.2, expGlide(420, 780, 0.09), 0.004, 0.06, 0.04, {1, 0.2, 0.05});
    add(s, notes({{0.02, Inst::Marimba, 79, 0.1, 0.35}}), 0, 1);
    return finish(s, -5);
}

Sig choice() {
    return finish(notes({{0, Inst::Marimba, 76, 0.1, 1}, {0.075, Inst::Marimba, 81, 0.2, 1}}), -4);
}

// A C major arpeggio (C, E, G), topped by a quieter bell on the C above.
Sig puzzle() {
    Sig s = notes({{0, Inst::Kalimba, 72, 0.1, 1},
                   {0.07, Inst::Kalimba, 76, 0.1, 1},
                   {0.14, Inst::Kalimba, 79, 0.1, 1},
                   {0.22, Inst::Bell, 84, 0.3, 0.35}});
    return finish(s, -4);
}

Sig pickup() {
    Sig s = voiced(0.12, expGlide(300, 720, 0.06), 0.003, 0.05, 0.03, {1, 0.25});
    return finish(s, -6);
}

Sig drop() {
    Sig s = voiced(0.18, expGlide(520, 250, 0.08), 0.002, 0.06, 0.04, {1, 0.3, 0.08});
    add(s, notes({{0, Inst::Tom, 55, 0.1, 0.5}}), 0, 1);
    return finish(s, -5);
}

Sig right() {
    Sig s = notes({{0, Inst::Marimba, 72, 0.1, 1},
                   {0.06, Inst::Marimba, 76, 0.1, 1},
                   {0.12, Inst::Marimba, 79, 0.1, 1},
                   {0.18, Inst::Marimba, 84, 0.3, 1},
                   {0.18, Inst::Bell, 91, 0.3, 0.18},
                   {0.3, Inst::Bell, 96, 0.3, 0.1}});
    return finish(s, -4);
}

Sig wrong() {
    // Two falling tones, 330 to 310 Hz and then 262 to 232 Hz. The divisors 0.17 and 0.28 repeat
    // the durations, so each slide ends exactly with its tone; change them together.
    Sig a =
        voiced(0.17, [](double t) { return 330 - 20 * t / 0.17; }, 0.015, 0.2, 0.05, {1, 0.3, 0.1});
    Sig b =
        voiced(0.28, [](double t) { return 262 - 30 * t / 0.28; }, 0.015, 0.25, 0.1, {1, 0.3, 0.1});
    Sig s;
    add(s, a, 0, 1);
    // The first tone lasts 0.17 s, so starting at 0.19 leaves a 20 ms gap between the two.
    add(s, b, 0.19, 1);
    filter(s, Biquad::lowpass(2500));
    return finish(s, -6);
}

Sig start() {
    Sig s = notes({{0, Inst::ToyPiano, 67, 0.1, 0.9},
                   {0.11, Inst::ToyPiano, 72, 0.1, 0.9},
                   {0.22, Inst::ToyPiano, 76, 0.1, 0.9},
                   {0.33, Inst::ToyPiano, 79, 0.4, 1},
                   {0.33, Inst::Marimba, 67, 0.4, 0.6},
                   {0.33, Inst::Marimba, 72, 0.4, 0.6},
                   {0.33, Inst::Pad, 60, 0.5, 0.5},
                   {0.33, Inst::Pad, 64, 0.5, 0.5}});
    return finish(s, -4);
}

Sig scroll(bool up) {
    // The direction only swaps the ends of the noise sweep and of the faint tone below, so the two
    // always move the same way.
    double a = up ? 600 : 2200, b = up ? 2200 : 600;
    Sig s = sweptNoise(0.26, expGlide(a, b, 0.22), 1.4, 0.06, 0, 0.12, up ? 5 : 6);
    add(s, voiced(0.22, expGlide(up ? 500 : 900, up ? 900 : 500, 0.2), 0.03, 0, 0.1, {1, 0.15}), 0,
        0.25);
    filter(s, Biquad::lowpass(6000));
    return finish(s, -9);
}

Sig scaleClip() {
    // The amplitude curve swings between 0.7 and 1.0 eleven times a second, giving a flutter on
    // the rising tone.
    Sig s = voiced(0.34, expGlide(350, 900, 0.28), 0.01, 0, 0.1, {1, 0.25, 0.06},
                   [](double t) { return 0.85 + 0.15 * std::sin(2 * kPi * 11 * t); });
    return finish(s, -7);
}

Sig pageTurn() {
    Sig s = sweptNoise(0.36, expGlide(1400, 3800, 0.25), 0.9, 0.07, 0.1, 0.12, 11);
    // The second, falling sweep starts at 0.16 and lasts 0.2 s, so it ends together with the first
    // at 0.36. It has its own seed, so the two layers do not share the same noise.
    add(s, sweptNoise(0.2, expGlide(2500, 1200, 0.2), 1.2, 0.02, 0.05, 0.05, 12), 0.16, 0.6);
    add(s, notes({{0.2, Inst::Tom, 50, 0.1, 0.25}}), 0, 1);
    filter(s, Biquad::lowpass(6500));
    return finish(s, -8);
}

Sig fanfare() {
    Sig s = notes({{0, Inst::ToyPiano, 72, 0.12, 0.8},
                   {0.14, Inst::ToyPiano, 72, 0.12, 0.8},
                   {0.28, Inst::ToyPiano, 72, 0.12, 0.8},
                   {0.42, Inst::ToyPiano, 76, 0.5, 1},
                   {0.42, Inst::Marimba, 67, 0.5, 0.7},
                   {0.42, Inst::Pad, 60, 1.0, 0.5},
                   {0.42, Inst::Pad, 64, 1.0, 0.5},
                   {0.42, Inst::Pad, 67, 1.0, 0.5},
                   {0.8, Inst::Bell, 84, 0.4, 0.3},
                   {0.9, Inst::Bell, 88, 0.4, 0.25},
                   {1.0, Inst::Bell, 91, 0.4, 0.2}});
    return finish(s, -4);
}

Sig cheer() {
    // The sine covers only 0.9 of a half turn: the pitch rises from 500 Hz to 1200 Hz at about
    // 0.39 s, then falls back to about 716 Hz rather than all the way.
    Sig s = voiced(
        0.7, [](double t) { return 500 + 700 * std::sin(kPi * std::min(1.0, t / 0.7) * 0.9); },
        0.03, 0, 0.2, {1, 0.12}, [](double t) { return 0.8 + 0.2 * std::sin(2 * kPi * 7 * t); });
    Rng rng(3);
    // Claps start at 0.10, 0.23 and so on up to 0.75, so the last one begins after the 0.7 s voice
    // has ended and extends the effect.
    for (int k = 0; k < 6; ++k)
        add(s, renderNote(Inst::Clap, 60, 0.1, 1.0, rng), 0.1 + 0.13 * k, 0.5);
    return finish(s, -5);
}

// ---- road-finding endings: three short themed jingles, each about two seconds ---------------

// Ocean: a rolling marimba wave up the scale, bubbles of kalimba, a bell on top.
Sig endingOcean() {
    // The run notes last 0.14 s but start 0.12 s apart, so neighbours overlap slightly and the
    // line sounds connected. All of them belong to G major, matching the G, B, D pad that enters
    // with the top note.
    Sig s = notes({{0.00, Inst::Marimba, 67, 0.14, 0.8},
                   {0.12, Inst::Marimba, 69, 0.14, 0.8},
                   {0.24, Inst::Marimba, 71, 0.14, 0.8},
                   {0.36, Inst::Marimba, 74, 0.14, 0.85},
                   {0.48, Inst::Marimba, 76, 0.14, 0.85},
                   {0.60, Inst::Marimba, 79, 0.6, 1},
                   {0.60, Inst::Pad, 67, 1.2, 0.45},
                   {0.60, Inst::Pad, 71, 1.2, 0.4},
                   {0.60, Inst::Pad, 74, 1.2, 0.4},
                   {0.66, Inst::Kalimba, 86, 0.2, 0.35},
                   {0.78, Inst::Kalimba, 91, 0.2, 0.3},
                   {0.90, Inst::Kalimba, 88, 0.2, 0.3},
                   {1.05, Inst::Bell, 91, 0.7, 0.35}});
    return finish(s, -4);
}

// School town: a toy-piano march with claps, ending on a bright chord.
Sig endingTown() {
    Sig s = notes({{0.00, Inst::ToyPiano, 72, 0.16, 0.8},
                   {0.20, Inst::ToyPiano, 76, 0.16, 0.8},
                   {0.40, Inst::ToyPiano, 79, 0.16, 0.8},
                   {0.60, Inst::ToyPiano, 84, 0.7, 1},
                   {0.60, Inst::Pizz, 60, 0.5, 0.6},
                   {0.60, Inst::Pad, 64, 1.0, 0.4},
                   {0.60, Inst::Pad, 67, 1.0, 0.4},
                   {0.00, Inst::Clap, 60, 0.1, 0.45},
                   {0.40, Inst::Clap, 60, 0.1, 0.45},
                   {0.60, Inst::Clap, 60, 0.1, 0.5},
                   {0.70, Inst::Clap, 60, 0.1, 0.5},
                   {0.95, Inst::Triangle, 60, 0.6, 0.3}});
    return finish(s, -4);
}

// Space: a chip arpeggio that climbs, then a shimmering bell chord over a soft pad.
Sig endingSpace() {
    // The arpeggio uses only C and G; the chord becomes major when the bell on E (88) enters at
    // 0.50.
    Sig s = notes({{0.00, Inst::Chip, 60, 0.1, 0.5},
                   {0.09, Inst::Chip, 67, 0.1, 0.5},
                   {0.18, Inst::Chip, 72, 0.1, 0.5},
                   {0.27, Inst::Chip, 79, 0.1, 0.5},
                   {0.36, Inst::Chip, 84, 0.12, 0.55},
                   {0.50, Inst::Bell, 84, 0.9, 0.6},
                   {0.50, Inst::Bell, 88, 0.9, 0.45},
                   {0.50, Inst::Bell, 91, 0.9, 0.4},
                   {0.50, Inst::Pad, 60, 1.3, 0.45},
                   {0.50, Inst::Pad, 67, 1.3, 0.4},
                   {0.80, Inst::Bell, 96, 0.5, 0.25},
                   {1.00, Inst::Bell, 100, 0.5, 0.2}});
    return finish(s, -4);
}

// ---- object puzzle -----------------------------------------------------------------------

// A cartoon roar: a buzzing low voice through two mouth formants, with a breathy growl.
Sig lion() {
    const double dur = 1.5;
    // The pitch climbs from 90 to 130 Hz in 0.3 s, sinks to 85 Hz by 1.4 s and holds there.
    auto f = [](double t) {
        return t < 0.3 ? 90 + 40 * (t / 0.3) : 130 - 45 * std::min(1.0, (t - 0.3) / 1.1);
    };
    std::vector<double> h;
    // Levels of 1/n give a sawtooth-like buzz. Many harmonics are needed because the band-passes
    // below can only bring out energy that is already there: at 90 Hz, the 7th (630 Hz) and 13th
    // (1170 Hz) lie near their centres.
    for (int n = 1; n <= 28; ++n) h.push_back(1.0 / n);
    Sig v = voiced(dur, f, 0.12, 0, 0.45, h,
                   [](double t) { return 0.65 + 0.35 * std::sin(2 * kPi * 27 * t); });
    // Both copies are taken before filtering, since filter works in place; the formants are
    // parallel, not chained. A little of the raw voice is mixed back afterwards.
    Sig f1 = v, f2 = v;
    filter(f1, Biquad::bandpass(650, 2.0));
    filter(f2, Biquad::bandpass(1150, 3.0));
    Sig s;
    add(s, f1, 0, 1.0);
    add(s, f2, 0, 0.6);
    add(s, v, 0, 0.15);
    Sig breath = sweptNoise(
        dur, [](double) { return 800.0; }, 0.8, 0.1, 0, 0.5, 21);
    add(s, breath, 0, 0.25);
    filter(s, Biquad::lowpass(3500));
    return finish(s, -3);
}

Sig alligator() {
    // The seeds are fixed inside the lambda, so both snaps are identical.
    auto snap = [] {
        Sig s = voiced(0.09, expGlide(340, 180, 0.05), 0.001, 0.025, 0.02, {1, 0.4, 0.2});
        add(s,
            sweptNoise(
                0.06, [](double) { return 1600.0; }, 1.5, 0.001, 0.012, 0.02, 31),
            0, 0.9);
        Rng rng(4);
        add(s, renderNote(Inst::Woodblock, 62, 0.1, 1.0, rng), 0, 0.8);
        return s;
    };
    Sig s;
    // Each rising sweep ends just as a snap begins: 0 + 0.25 = 0.25 and 0.45 + 0.2 = 0.65. Move a
    // sweep and its snap together.
    add(s, sweptNoise(0.25, expGlide(500, 1500, 0.25), 1.0, 0.1, 0, 0.05, 32), 0,
        0.2);  // jaws open
    add(s, snap(), 0.25, 1);
    add(s, sweptNoise(0.2, expGlide(500, 1500, 0.2), 1.0, 0.08, 0, 0.05, 33), 0.45, 0.15);
    add(s, snap(), 0.65, 1);
    return finish(s, -3);
}

Sig rabbit() {
    auto boing = [](double base) {
        return voiced(0.55,
                      [base](double t) {
                          // The first factor is a spring-like wobble of up to 45 percent at 8.5 Hz
                          // that dies away with a time constant of 0.22 s; the second raises the
                          // pitch steadily, by 33 percent at the end of 0.55 s.
                          return base *
                                 (1 + 0.45 * std::sin(2 * kPi * 8.5 * t) * std::exp(-t / 0.22)) *
                                 (1 + 0.6 * t);
                      },
                      0.004, 0.25, 0.08, {1, 0.28, 0.06});
    };
    Sig s;
    // Hops start 0.45 s apart but last 0.55 s, so they overlap by 0.1 s, each higher and softer
    // than the one before.
    add(s, boing(300), 0, 1);
    add(s, boing(360), 0.45, 0.9);
    add(s, boing(420), 0.9, 0.8);
    return finish(s, -4);
}

Sig elephant() {
    const double dur = 1.25;
    auto f = [](double t) {
        // A rise from 280 to 520 Hz, a hold, then a fall to 380 Hz exactly at 1.25 s, the value of
        // dur. Neighbouring pieces meet at the same frequency, so there is no pitch jump.
        double base = t < 0.22   ? 280 + 240 * (t / 0.22)
                      : t < 0.95 ? 520
                                 : 520 - 140 * (t - 0.95) / 0.3;
        // The 2 percent vibrato grows over the first 0.3 s, leaving the attack steady.
        return base * (1 + 0.02 * std::sin(2 * kPi * 6 * t) * std::min(1.0, t / 0.3));
    };
    std::vector<double> h;
    // The -0.8 power falls more slowly than 1/n, for a brassier tone: the 8th harmonic gets about
    // 0.19 instead of 0.125.
    for (int n = 1; n <= 12; ++n) h.push_back(std::pow(double(n), -0.8));
    Sig v = voiced(dur, f, 0.05, 0, 0.2, h);
    Sig br = v;
    filter(br, Biquad::bandpass(1300, 1.0));
    add(v, br, 0, 0.8);
    filter(v, Biquad::lowpass(4200));
    return finish(v, -3);
}

Sig penguin() {
    Sig s;
    Rng rng(8);
    for (int k = 0; k < 4; ++k) {
        double base = k % 2 ? 950 : 1150;
        // Each call arches up by 35 percent and returns to its base; from 1150 Hz it peaks near
        // 1553 Hz at 0.065 s. High and low calls alternate, starting with the high one.
        Sig q =
            voiced(0.13, [base](double t) { return base * (1 + 0.35 * std::sin(kPi * t / 0.13)); },
                   0.01, 0, 0.04, {1, 0.18});
        add(s, q, 0.22 * k, 0.8);
        add(s, renderNote(Inst::Tom, 48, 0.1, 1.0, rng), 0.22 * k + 0.1,
            0.25);  // soft pat of a foot
    }
    return finish(s, -4);
}

Sig bus() {
    auto honk = [] {
        std::vector<double> h = {1, 0.5, 0.33, 0.25, 0.2, 0.16, 0.14};
        // The two horn tones, 330 and 415 Hz, are roughly a major third apart and are mixed before
        // the low-pass so that both are dulled alike.
        Sig a = voiced(
            0.32, [](double) { return 330.0; }, 0.02, 0, 0.06, h);
        Sig b = voiced(
            0.32, [](double) { return 415.0; }, 0.02, 0, 0.06, h);
        add(a, b, 0, 1);
        filter(a, Biquad::lowpass(2800));
        return a;
    };
    Sig s;
    add(s, honk(), 0, 1);
    add(s, honk(), 0.42, 1);
    return finish(s, -3);
}

Sig helicopter() {
    const double dur = 2.2;
    Sig s(samples(dur));
    Rng rng(41);
    // Two filters in series give a steeper cut than one. Each needs its own object because it
    // keeps its own running state.
    Biquad lp = Biquad::lowpass(650), lp2 = Biquad::lowpass(650);
    for (size_t i = 0; i < s.size(); ++i) {
        double t = double(i) / kRate;
        // ph is the position within one blade beat, from 0 to 1, at 11.5 beats a second. The level
        // jumps to 1.0 at each beat and decays to about 0.21 before the next; the 0.22 is a
        // fraction of a beat, not seconds.
        double ph = std::fmod(t * 11.5, 1.0);
        double chop = std::exp(-ph / 0.22) * 0.8 + 0.2;
        double v = lp2.process(lp.process(rng.bi())) * 3.0 * chop;
        // The 82 Hz hum pulses with the blades while the 164 Hz one stays steady. Both frequencies
        // are constant, so computing the sine directly from t is enough here.
        v += 0.25 * std::sin(2 * kPi * 82 * t) * chop + 0.1 * std::sin(2 * kPi * 164 * t);
        s[i] = float(v * envAD(t, 0.5, 0, dur, 0.6));
    }
    return finish(s, -3);
}

Sig policeCar() {
    const double dur = 2.4;
    auto f = [](double t) {
        // The tones alternate every 0.4 s, half of the 0.8 s cycle. The 0.4 in edge must stay half
        // of this period, or the glides would no longer fall on the tone changes.
        double ph = std::fmod(t / 0.8, 1.0);
        double hi = ph < 0.5 ? 1.0 : 0.0;
        double edge = std::min(std::fmod(t, 0.4) / 0.03, 1.0);  // quick glide between the tones
        double target = hi ? 880 : 660, other = hi ? 660 : 880;
        // Moves from the previous tone to the current one in 30 ms; halfway through a rise, at 15
        // ms, it gives 770 Hz. The very first tone also glides up from 660 Hz.
        return other + (target - other) * edge;
    };
    Sig s = voiced(dur, f, 0.03, 0, 0.15, {1, 0.12, 0.05});
    filter(s, Biquad::lowpass(3000));
    return finish(s, -4);
}

Sig excavator() {
    const double dur = 2.4;
    std::vector<double> h;
    for (int n = 1; n <= 16; ++n) h.push_back(1.0 / n);
    // The engine pitch drifts between 42 and 50 Hz. Squaring the 0 to 1 pulse narrows its peaks,
    // so the level throbs between 0.6 and 1.0 eight times a second.
    Sig s = voiced(
        dur, [](double t) { return 46 + 4 * std::sin(2 * kPi * 0.7 * t); }, 0.2, 0, 0.4, h,
        [](double t) { return 0.6 + 0.4 * std::pow(0.5 + 0.5 * std::sin(2 * kPi * 8 * t), 2); });
    // The engine is filtered and boosted before the beeps are added. Filtering afterwards would
    // dull the 880 Hz beeps, and the later gain would change their balance.
    filter(s, Biquad::lowpass(500));
    gain(s, 2.5);
    for (int k = 0; k < 3; ++k)
        add(s, voiced(0.28, [](double) { return 880.0; }, 0.015, 0, 0.04, {1, 0.05}),
            0.35 + 0.55 * k, 0.35);
    return finish(s, -3);
}

Sig fireTruck() {
    const double dur = 2.6;
    // The -pi/2 offset starts the siren at its lowest pitch, 360 Hz; it reaches 880 Hz at 0.65 s
    // and is back at 1.3 s, so 2.6 s holds two whole wails.
    Sig s = voiced(dur, [](double t) { return 620 + 260 * std::sin(2 * kPi * t / 1.3 - kPi / 2); },
                   0.1, 0, 0.3, {1, 0.1, 0.04});
    filter(s, Biquad::lowpass(3000));
    gain(s, 0.7);
    Rng rng(9);
    for (int k = 0; k < 3; ++k)
        add(s, renderNote(Inst::Bell, 88, 0.2, 1.0, rng), 0.15 + 0.3 * k, 0.5);
    return finish(s, -3);
}

// Built once, on first use, and shared by lookup and listing, so a new effect needs only its
// builder and an entry here. Scroll takes an argument, hence the two lambdas that fix its
// direction.
const std::map<std::string, std::function<Sig()>>& table() {
    static const std::map<std::string, std::function<Sig()>> t = {
        {"mover", mover},
        {"choice", choice},
        {"puzzle", puzzle},
        {"pickup", pickup},
        {"drop", drop},
        {"right", right},
        {"wrong", wrong},
        {"start", start},
        {"scrollUp", [] { return scroll(true); }},
        {"scrollDown", [] { return scroll(false); }},
        {"scaleClip", scaleClip},
        {"pageTurn", pageTurn},
        {"fanfare", fanfare},
        {"cheer", cheer},
        {"endingOcean", endingOcean},
        {"endingTown", endingTown},
        {"endingSpace", endingSpace},
        {"lion", lion},
        {"alligator", alligator},
        {"rabbit", rabbit},
        {"elephant", elephant},
        {"penguin", penguin},
        {"bus", bus},
        {"helicopter", helicopter},
        {"policeCar", policeCar},
        {"excavator", excavator},
        {"fireTruck", fireTruck},
    };
    return t;
}

}  // namespace

// Renders afresh on each call; nothing is cached. For an unknown name, out is left untouched.
bool renderEffect(const std::string& name, Sig& out) {
    auto it = table().find(name);
    if (it == table().end()) return false;
    out = it->second();
    return true;
}

// The names come out in the map's sorted key order, starting with "alligator", not in the order
// written in the table.
std::vector<std::string> effectNames() {
    std::vector<std::string> n;
    for (auto& [k, v] : table()) n.push_back(k);
    return n;
}

// Any variant other than 1 selects the second jingle; no value is rejected.
Sig renderPraise(int variant, const Sig& voiceIn) {
    Sig jingle;
    if (variant == 1) {
        jingle = notes({{0, Inst::Marimba, 72, 0.1, 1},
                        {0.1, Inst::Marimba, 76, 0.1, 1},
                        {0.2, Inst::Marimba, 79, 0.1, 1},
                        {0.3, Inst::Marimba, 84, 0.5, 1},
                        {0.3, Inst::Pad, 60, 1.3, 0.7},
                        {0.3, Inst::Pad, 64, 1.3, 0.7},
                        {0.3, Inst::Pad, 67, 1.3, 0.7},
                        {0.5, Inst::Bell, 91, 0.3, 0.2},
                        {0.62, Inst::Bell, 96, 0.3, 0.15},
                        {1.2, Inst::Marimba, 79, 0.1, 0.6},
                        {1.3, Inst::Marimba, 84, 0.4, 0.7}});
    } else {
        jingle = notes({{0, Inst::ToyPiano, 67, 0.08, 0.9},
                        {0.08, Inst::ToyPiano, 69, 0.08, 0.9},
                        {0.16, Inst::ToyPiano, 71, 0.08, 0.9},
                        {0.24, Inst::ToyPiano, 74, 0.08, 0.9},
                        {0.32, Inst::ToyPiano, 76, 0.08, 0.9},
                        {0.4, Inst::ToyPiano, 79, 0.6, 1},
                        {0.4, Inst::Pad, 55, 1.3, 0.7},
                        {0.4, Inst::Pad, 59, 1.3, 0.7},
                        {0.4, Inst::Pad, 62, 1.3, 0.7},
                        {0.4, Inst::Clap, 60, 0.1, 0.3},
                        {0.6, Inst::Clap, 60, 0.1, 0.3},
                        {0.8, Inst::Clap, 60, 0.1, 0.3},
                        {1.1, Inst::Bell, 91, 0.3, 0.2}});
    }
    // The jingle is set 7.5 dB below the voice peak of -2.5 dB, so speech stands out by a factor
    // of about 2.4. This must happen before mixing, as the final step can only scale the two
    // together.
    normalizePeak(jingle, -10);
    // The filters and fades work in place, so they run on a copy. With an empty voice the whole
    // block is skipped and the jingle alone is raised to the final level.
    Sig voice = voiceIn;
    if (!voice.empty()) {
        filter(voice, Biquad::highpass(140));
        // espeak-ng's sibilants reach 16 kHz; two stages give 24 dB/octave above 5.5 kHz
        filter(voice, Biquad::lowpass(5500));
        filter(voice, Biquad::lowpass(5500));
        trimTail(voice);
        fadeEdges(voice, 0.01, 0.03);
        normalizePeak(voice, -2.5);
        // The voice enters 50 ms after the jingle's held chord, which starts at 0.3 s in variant 1
        // and at 0.4 s in the other.
        add(jingle, voice, variant == 1 ? 0.35 : 0.45, 1.0);
    }
    return finish(jingle, -2);
}

}  // namespace syn
