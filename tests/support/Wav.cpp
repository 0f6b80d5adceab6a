/*
 * Synthesises a sine tone and writes it with a hand-built 44-byte WAV header, creating the parent
 * directories first.
 */
#include "tests/support/Wav.h"

#include <cmath>
#include <cstdint>
#include <fstream>
#include <vector>

namespace testsupport {

void writeToneWav(const std::filesystem::path& file, double seconds, double frequency) {
    const uint32_t rate = 22050;
    // Fractions of a sample are dropped; 0.5 s gives 11025 samples.
    const uint32_t n = static_cast<uint32_t>(seconds * rate);
    std::vector<int16_t> samples(n);
    for (uint32_t i = 0; i < n; ++i)
        samples[i] = static_cast<int16_t>(8000 * std::sin(2 * M_PI * frequency * i / rate));
    std::filesystem::create_directories(file.parent_path());
    std::ofstream out(file, std::ios::binary);
    auto u32 = [&](uint32_t v) { out.write(reinterpret_cast<const char*>(&v), 4); };
    auto u16 = [&](uint16_t v) { out.write(reinterpret_cast<const char*>(&v), 2); };
    out.write("RIFF", 4);
    // Counts what follows this field: one second has 44100 data bytes, so 44136 is written.
    u32(36 + n * 2);
    out.write("WAVEfmt ", 8);
    u32(16);
    u16(1);
    u16(1);
    u32(rate);
    u32(rate * 2);
    u16(2);
    u16(16);
    out.write("data", 4);
    u32(n * 2);
    out.write(reinterpret_cast<const char*>(samples.data()), n * 2);
}

}  // namespace testsupport
