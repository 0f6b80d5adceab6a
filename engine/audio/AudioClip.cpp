#include "engine/audio/AudioClip.h"

#include "engine/audio/internal/FfmpegAudio.h"
#include "engine/core/Log.h"

namespace eng {

const std::vector<std::string>& AudioClip::extensions() {
    static const std::vector<std::string> e{".ogg", ".wav"};
    return e;
}

std::shared_ptr<AudioClip> AudioClip::loadFromFile(const std::filesystem::path& file) {
    detail::DecodedAudio d;
    std::string error;
    if (!detail::decodeAudioFile(file, d, error, kMaxSeconds)) {
        Log::warning("Cannot load sound " + file.string() + ": " + error);
        return nullptr;
    }
    return fromSamples(file.stem().string(), d.frequency, d.channels, std::move(d.samples));
}

std::shared_ptr<AudioClip> AudioClip::fromSamples(std::string name, int frequency, int channels,
                                                  std::vector<int16_t> interleaved) {
    if (frequency <= 0 || channels < 1 || channels > 2 || interleaved.size() % channels != 0) {
        Log::warning("Sound " + name + ": invalid sample format");
        return nullptr;
    }
    auto c = std::make_shared<AudioClip>();
    c->name_ = std::move(name);
    c->frequency_ = frequency;
    c->channels_ = channels;
    c->samples_ = std::move(interleaved);
    return c;
}

float AudioClip::length() const {
    return frequency_ > 0 ? static_cast<float>(static_cast<double>(sampleFrames()) / frequency_) : 0.0f;
}

}  // namespace eng
