// Small DSP toolkit for the sound and music generator: signals, envelopes, filters, WAV I/O and
// integrated loudness. Everything is deterministic: the same inputs give the same samples, so the
// build can cache outputs by the hash of their inputs.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

namespace syn {

constexpr double kPi = 3.14159265358979323846;
constexpr int kRate = 44100;  // every signal here runs at this rate (samples per second)

using Sig = std::vector<float>;  // mono signal at kRate

struct Stereo {
    Sig l, r;
    explicit Stereo(size_t n = 0) : l(n, 0.f), r(n, 0.f) {}
    size_t size() const { return l.size(); }
};

inline size_t samples(double seconds) { return size_t(std::max(0.0, seconds) * kRate + 0.5); }
inline double midiHz(double note) { return 440.0 * std::pow(2.0, (note - 69.0) / 12.0); }
inline double dbToGain(double db) { return std::pow(10.0, db / 20.0); }

// Deterministic noise source (xorshift32); uniform in [-1, 1).
class Rng {
public:
    explicit Rng(uint32_t seed) : s_(seed ? seed : 0x9e3779b9u) {}
    uint32_t next() {
        s_ ^= s_ << 13;
        s_ ^= s_ >> 17;
        s_ ^= s_ << 5;
        return s_;
    }
    double uni() { return (next() >> 8) * (1.0 / 16777216.0); }            // [0, 1)
    double bi() { return uni() * 2.0 - 1.0; }                              // [-1, 1)
    int range(int lo, int hi) { return lo + int(uni() * (hi - lo + 1)); }  // inclusive
private:
    uint32_t s_;
};

// Attack (linear, seconds) then exponential decay with time constant tau (seconds);
// tau <= 0 means no decay. Release: linear fade over `rel` seconds ending at `dur`.
inline double envAD(double t, double att, double tau, double dur, double rel) {
    if (t < 0 || t >= dur) return 0.0;
    double a = att > 0 && t < att ? t / att : 1.0;
    // Raised-cosine attack: no corner at the start, so no click even at 1-2 ms.
    if (att > 0 && t < att) a = 0.5 - 0.5 * std::cos(kPi * a);
    double d = tau > 0 ? std::exp(-(t - std::min(t, att)) / tau) : 1.0;
    double r = 1.0;
    if (rel > 0 && t > dur - rel) r = (dur - t) / rel;
    return a * d * r;
}

// RBJ biquad; process() is direct form I. Coefficients normalised by a0.
struct Biquad {
    double b0 = 1, b1 = 0, b2 = 0, a1 = 0, a2 = 0;
    double x1 = 0, x2 = 0, y1 = 0, y2 = 0;
    static Biquad make(double b0, double b1, double b2, double a0, double a1, double a2) {
        Biquad q;
        q.b0 = b0 / a0;
        q.b1 = b1 / a0;
        q.b2 = b2 / a0;
        q.a1 = a1 / a0;
        q.a2 = a2 / a0;
        return q;
    }
    static Biquad lowpass(double fc, double Q = 0.7071, double fs = kRate) {
        double w = 2 * kPi * fc / fs, c = std::cos(w), al = std::sin(w) / (2 * Q);
        return make((1 - c) / 2, 1 - c, (1 - c) / 2, 1 + al, -2 * c, 1 - al);
    }
    static Biquad highpass(double fc, double Q = 0.7071, double fs = kRate) {
        double w = 2 * kPi * fc / fs, c = std::cos(w), al = std::sin(w) / (2 * Q);
        return make((1 + c) / 2, -(1 + c), (1 + c) / 2, 1 + al, -2 * c, 1 - al);
    }
    static Biquad bandpass(double fc, double Q, double fs = kRate) {  // 0 dB peak gain
        double w = 2 * kPi * fc / fs, c = std::cos(w), al = std::sin(w) / (2 * Q);
        return make(al, 0, -al, 1 + al, -2 * c, 1 - al);
    }
    static Biquad highShelf(double fc, double gainDb, double Q, double fs) {
        double A = std::pow(10.0, gainDb / 40.0), w = 2 * kPi * fc / fs, c = std::cos(w);
        double al = std::sin(w) / (2 * Q), sA = 2 * std::sqrt(A) * al;
        return make(A * ((A + 1) + (A - 1) * c + sA), -2 * A * ((A - 1) + (A + 1) * c),
                    A * ((A + 1) + (A - 1) * c - sA), (A + 1) - (A - 1) * c + sA,
                    2 * ((A - 1) - (A + 1) * c), (A + 1) - (A - 1) * c - sA);
    }
    double process(double x) {
        double y = b0 * x + b1 * x1 + b2 * x2 - a1 * y1 - a2 * y2;
        x2 = x1;
        x1 = x;
        y2 = y1;
        y1 = y;
        return y;
    }
};

inline void filter(Sig& s, Biquad q) {
    for (auto& v : s) v = float(q.process(v));
}

inline double peak(const Sig& s) {
    double p = 0;
    for (float v : s) p = std::max(p, double(std::fabs(v)));
    return p;
}

inline void gain(Sig& s, double g) {
    for (auto& v : s) v = float(v * g);
}

inline void normalizePeak(Sig& s, double peakDb) {
    double p = peak(s);
    if (p > 1e-9) gain(s, dbToGain(peakDb) / p);
}

// Mixes `src` into `dst` starting at sample `at`, scaled by g. With wrap, samples past the end
// continue at the start (used for seamless loops); otherwise dst grows as needed.
inline void mixInto(Sig& dst, const Sig& src, long at, double g, bool wrap) {
    if (wrap) {
        const long n = long(dst.size());
        for (size_t i = 0; i < src.size(); ++i) {
            long j = ((at + long(i)) % n + n) % n;
            dst[size_t(j)] += float(src[i] * g);
        }
        return;
    }
    if (at < 0) at = 0;
    if (dst.size() < size_t(at) + src.size()) dst.resize(size_t(at) + src.size(), 0.f);
    for (size_t i = 0; i < src.size(); ++i) dst[size_t(at) + i] += float(src[i] * g);
}

// Short fades at both ends: a one-shot effect must start and end at silence.
inline void fadeEdges(Sig& s, double inSec, double outSec) {
    size_t ni = std::min(s.size(), samples(inSec)), no = std::min(s.size(), samples(outSec));
    for (size_t i = 0; i < ni; ++i) s[i] *= float(double(i) / double(ni));
    for (size_t i = 0; i < no; ++i) s[s.size() - 1 - i] *= float(double(i) / double(no));
}

// Trims trailing near-silence (below -70 dBFS) and keeps a 20 ms tail.
inline void trimTail(Sig& s) {
    size_t end = s.size();
    while (end > 0 && std::fabs(s[end - 1]) < 3e-4f) --end;
    end = std::min(s.size(), end + samples(0.02));
    s.resize(end);
}

// Integrated loudness in LUFS (ITU-R BS.1770-4: K-weighting, 400 ms blocks with 75 % overlap,
// absolute gate -70 LUFS, relative gate -10 LU). `chans` holds 1 or 2 channels of equal length.
double integratedLufs(const std::vector<const Sig*>& chans, double fs = kRate);

bool writeWav(const std::string& path, const std::vector<const Sig*>& chans, int rate = kRate);
// Reads a 16-bit PCM WAV and returns its first channel resampled to kRate; empty on failure.
Sig readWavMono(const std::string& path);

}  // namespace syn
