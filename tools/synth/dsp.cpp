/*
 * Measures the loudness of signals and moves them to and from 16-bit WAV files. Samples are floats
 * with full scale at 1.0 in memory, and WAV fields are assembled byte by byte, so the files do not
 * depend on the host's byte order. Trouble is reported by value: -70 LUFS for empty or silent
 * input, false from the writer when the file cannot be opened, an empty signal from the reader.
 */
#include "dsp.h"

#include <cstdio>
#include <cstring>
#include <fstream>

namespace syn {

// Filters the channels, takes the mean square of overlapping blocks, then averages the blocks that
// pass two gates. Averaging is done on energy, not on decibels. The length comes from the first
// channel, so the others must be at least as long.
double integratedLufs(const std::vector<const Sig*>& chans, double fs) {
    if (chans.empty() || chans[0]->empty()) return -70.0;
    const size_t n = chans[0]->size();
    // K-weighting: a high shelf (+4 dB above ~1.7 kHz) then a high pass at ~38 Hz; these are the
    // analogue prototypes of the reference 48 kHz coefficients, re-derived for `fs`.
    std::vector<Sig> w;
    // Biquads carry state, so each channel gets a fresh pair.
    for (const Sig* c : chans) {
        Biquad shelf =
            Biquad::highShelf(1681.974450955533, 3.999843853973347, 0.7071752369554196, fs);
        Biquad hp = Biquad::highpass(38.13547087602444, 0.5003270373238773, fs);
        Sig k(n);
        for (size_t i = 0; i < n; ++i) k[i] = float(hp.process(shelf.process((*c)[i])));
        w.push_back(std::move(k));
    }
    const size_t block = size_t(0.4 * fs), hop = size_t(0.1 * fs);
    std::vector<double> z;  // mean square per block, summed over channels
    // Too short for one block: the whole signal is measured as a single one.
    if (n < block) {
        double s = 0;
        for (auto& k : w)
            for (float v : k) s += double(v) * v / double(n);
        z.push_back(s);
    } else {
        // A trailing partial block is left out. At 44100 Hz a block is 17640 samples and a hop
        // 4410, so 30000 samples give three blocks, starting at 0, 4410 and 8820.
        for (size_t st = 0; st + block <= n; st += hop) {
            double s = 0;
            for (auto& k : w) {
                double m = 0;
                for (size_t i = st; i < st + block; ++i) m += double(k[i]) * k[i];
                s += m / double(block);
            }
            z.push_back(s);
        }
    }
    // The floor keeps digital silence from reaching log10(0).
    auto lufs = [](double ms) { return -0.691 + 10.0 * std::log10(std::max(ms, 1e-20)); };
    double sum = 0;
    size_t cnt = 0;
    for (double v : z)
        if (lufs(v) > -70.0) {
            sum += v;
            ++cnt;
        }
    if (cnt == 0) return -70.0;
    // The second gate depends on the first: if blocks above -70 average -20 LUFS, those at -30 or
    // below are dropped next.
    const double rel = lufs(sum / double(cnt)) - 10.0;
    sum = 0;
    cnt = 0;
    for (double v : z)
        if (lufs(v) > -70.0 && lufs(v) > rel) {
            sum += v;
            ++cnt;
        }
    return cnt ? lufs(sum / double(cnt)) : -70.0;
}

namespace {
// Low byte first, as WAV requires.
void put16(std::ofstream& f, uint16_t v) {
    f.put(char(v & 0xff));
    f.put(char(v >> 8));
}
void put32(std::ofstream& f, uint32_t v) {
    put16(f, uint16_t(v & 0xffff));
    put16(f, uint16_t(v >> 16));
}
}  // namespace

// Interleaves the channels frame by frame; they must all be at least as long as the first.
bool writeWav(const std::string& path, const std::vector<const Sig*>& chans, int rate) {
    std::ofstream f(path, std::ios::binary);
    if (!f || chans.empty()) return false;
    const uint32_t nch = uint32_t(chans.size()), n = uint32_t(chans[0]->size());
    const uint32_t bytes = n * nch * 2;
    f.write("RIFF", 4);
    put32(f, 36 + bytes);
    f.write("WAVE", 4);
    f.write("fmt ", 4);
    put32(f, 16);
    put16(f, 1);
    put16(f, uint16_t(nch));
    put32(f, uint32_t(rate));
    // Bytes per second, then bytes per frame: 44100 Hz stereo gives 176400 and 4.
    put32(f, uint32_t(rate) * nch * 2);
    put16(f, uint16_t(nch * 2));
    put16(f, 16);
    f.write("data", 4);
    put32(f, bytes);
    // The fixed seed makes repeated writes of one signal identical.
    Rng dither(12345);
    for (uint32_t i = 0; i < n; ++i) {
        for (uint32_t c = 0; c < nch; ++c) {
            double v = (*chans[c])[i] * 32767.0 + (dither.uni() - dither.uni());  // TPDF dither
            // Clamped after the dither, which can push a full-scale sample past 32767 and would
            // otherwise wrap it to a negative value.
            long q = std::lround(std::clamp(v, -32768.0, 32767.0));
            put16(f, uint16_t(int16_t(q)));
        }
    }
    return bool(f);
}

// Walks the chunks from byte 12, after the RIFF header, and returns at the first data chunk. A fmt
// chunk takes effect only if it comes before that.
Sig readWavMono(const std::string& path) {
    std::ifstream f(path, std::ios::binary);
    std::vector<char> d((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
    if (d.size() < 44 || std::memcmp(d.data(), "RIFF", 4) != 0) return {};
    auto u16 = [&](size_t o) { return uint16_t(uint8_t(d[o]) | (uint8_t(d[o + 1]) << 8)); };
    auto u32 = [&](size_t o) { return uint32_t(u16(o)) | (uint32_t(u16(o + 2)) << 16); };
    size_t pos = 12;
    int nch = 1, rate = kRate, bits = 16;
    while (pos + 8 <= d.size()) {
        uint32_t len = u32(pos + 4);
        // The 24 bytes are the 8-byte chunk header and the 16 bytes of format fields read below.
        if (std::memcmp(&d[pos], "fmt ", 4) == 0 && pos + 24 <= d.size()) {
            nch = u16(pos + 10);
            rate = int(u32(pos + 12));
            bits = u16(pos + 22);
        } else if (std::memcmp(&d[pos], "data", 4) == 0) {
            if (bits != 16 || nch < 1 || rate <= 0) return {};
            // espeak-ng streams to a pipe and may leave the length field at its maximum.
            size_t end = std::min(d.size(), pos + 8 + size_t(len));
            size_t frames = (end - pos - 8) / size_t(2 * nch);
            Sig in(frames);
            // Steps over whole frames, so the other channels are skipped.
            for (size_t i = 0; i < frames; ++i)
                in[i] = float(int16_t(u16(pos + 8 + i * 2 * size_t(nch))) / 32768.0);
            if (rate == kRate) return in;
            // Linear-interpolated resampling; the voice is band-limited well below both rates.
            const double ratio = double(rate) / kRate;
            // A 22050 Hz file has ratio 0.5: 100 frames become 200, and out[1] lies halfway
            // between in[0] and in[1].
            Sig out(size_t(double(frames) / ratio));
            for (size_t i = 0; i < out.size(); ++i) {
                double x = double(i) * ratio;
                size_t k = size_t(x);
                double fr = x - double(k);
                // Indices past the end hold the last sample.
                float a = in[std::min(k, frames - 1)], b = in[std::min(k + 1, frames - 1)];
                out[i] = float(a + (b - a) * fr);
            }
            return out;
        }
        // Chunks are padded to an even size: a length of 5 moves on by 14 bytes.
        pos += 8 + len + (len & 1);
    }
    return {};
}

}  // namespace syn
