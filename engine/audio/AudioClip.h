#pragma once
// A sound (Ogg Vorbis or WAV): Resources::load<AudioClip>("Sounds/puzzle").
//
// A short file is decoded once into signed 16-bit interleaved samples at the file's own rate (1 or
// 2 channels): a WAV at load, an Ogg Vorbis whose length its last page tells when samples() is
// first asked for (its first play), so a scene's effects cost nothing at load but their headers;
// its length and format are known from the file at load, and samples() always holds exactly
// sampleFrames() frames (a stream that decodes short is padded with silence and logged). A long one (music: longer than
// kStreamAfterSeconds) keeps only its encoded bytes and is decoded while it plays (streamed(); samples() is then empty,
// its length and format are known from the file). A broken or empty file is logged and loads as null. Immutable after
// load but for that one decoding (done once, under a once-flag, on whichever thread asks first), so sources and
// backends share it freely; the samples stay valid while any holder keeps the clip. Loaded on the main thread (like
// every resource).
#include <cstdint>
#include <filesystem>
#include <memory>
#include <mutex>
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

    // A streamed clip over encoded Ogg Vorbis bytes of the given format and length (tests).
    static std::shared_ptr<AudioClip> streamedForTest(std::string name, std::shared_ptr<const std::vector<uint8_t>> ogg,
                                                      int frequency, int channels, int64_t frames);

    // The file's stem ("puzzle" for Sounds/puzzle.ogg); music is told apart by this name.
    const std::string& name() const { return name_; }
    float length() const;  // seconds
    int channels() const { return channels_; }
    int frequency() const { return frequency_; }  // samples per second per channel
    int64_t sampleFrames() const { return frames_; }
    // Decoded samples (decoded now if this is their first use); empty for a streamed clip.
    const std::vector<int16_t>& samples() const;
    // True while the samples of a short clip are still only encoded (not yet played). Main thread.
    bool decodePending() const { return pending_ != nullptr; }
    // The encoded file, decoded as it plays; null unless streamed().
    bool streamed() const { return encoded_ != nullptr; }
    const std::shared_ptr<const std::vector<uint8_t>>& encoded() const { return encoded_; }

    // A backend's converted copy of the samples (device format), made on first play and kept with
    // the clip; only the backend interprets it.
    std::shared_ptr<void>& backendData() const { return backendData_; }

    // Longest sound a file may hold; the rest is cut (a bad file must not exhaust memory).
    static constexpr double kMaxSeconds = 600;
    // Files longer than this are streamed: decoded whole, a minute of music holds 10 MiB.
    static constexpr double kStreamAfterSeconds = 8;
    // Larger files are not read (a bad file must not exhaust memory).
    static constexpr int64_t kMaxFileBytes = 64LL * 1024 * 1024;

private:
    std::string name_;
    int frequency_ = 0;
    int channels_ = 0;
    int64_t frames_ = 0;
    mutable std::vector<int16_t> samples_;
    std::shared_ptr<const std::vector<uint8_t>> encoded_;
    // A short Ogg Vorbis clip's bytes until its first samples() decodes them.
    mutable std::shared_ptr<const std::vector<uint8_t>> pending_;
    mutable std::once_flag decodeOnce_;
    void decodePendingNow() const;
    mutable std::shared_ptr<void> backendData_;
};

}  // namespace eng
