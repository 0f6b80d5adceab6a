#pragma once
// Writes small PCM WAV files for tests that need sound clips of a known length.
#include <filesystem>

namespace testsupport {

// A mono 16-bit 22050 Hz sine tone of `seconds` length.
void writeToneWav(const std::filesystem::path& file, double seconds, double frequency = 440.0);

}  // namespace testsupport
