#pragma once
// A decoded sound (OGG or WAV): Resources::load<AudioClip>("Sounds/puzzle").
//
// The file is decoded once, at load, into signed 16-bit interleaved samples at the file's own
// rate (1 or 2 channels). A broken or empty file is logged and loads as null. Immutable after
// load, so sources and backends share it freely; the samples stay valid while any holder keeps
// the clip. Main thread (like every resource load).
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "engine/resources/Resources.h"

namespace eng {

class AudioClip : public Resource {
public:
    static const std::vector<std::string>& extensions();  // ".ogg", ".wav"
    static std::shared_ptr<AudioClip> loadFromFile(const std::filesystem::path& file);
    // A clip from samples in memory (synthesized sounds, tests). Null when the format is invalid.
    static std::shared_ptr<AudioClip> fromSamples(std::string name, int frequency, int channels,
                                                  std::vector<int16_t> interleaved);

    // The file's stem ("puzzle" for Sounds/puzzle.ogg); music is told apart by this name.
    const std::string& name() const { return name_; }
    float length() const;  // seconds
    int channels() const { return channels_; }
    int frequency() const { return frequency_; }  // samples per second per channel
    int64_t sampleFrames() const { return channels_ ? static_cast<int64_t>(samples_.size()) / channels_ : 0; }
    const std::vector<int16_t>& samples() const { return samples_; }

    // A backend's converted copy of the samples (device format), made on first play and kept with
    // the clip; only the backend interprets it.
    std::shared_ptr<void>& backendData() const { return backendData_; }

    // Longest sound a file may hold; the rest is cut (a bad file must not exhaust memory).
    static constexpr double kMaxSeconds = 600;

private:
    std::string name_;
    int frequency_ = 0;
    int channels_ = 0;
    std::vector<int16_t> samples_;
    mutable std::shared_ptr<void> backendData_;
};

}  // namespace eng
