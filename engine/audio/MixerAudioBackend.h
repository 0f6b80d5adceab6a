#pragma once
// The window's backend: SDL_mixer. Every voice (music included) is a chunk on a mixer channel of
// its own, so any number of sounds overlap and two looping tracks can cross-fade with per-channel
// volumes; channels are added as needed. A streamed clip (music) is decoded on the audio thread
// while its channel plays. The one pushed stream (a video's sound) goes through the mixer's music
// hook, which no voice uses. Device format: 44.1 kHz, S16, stereo; decoded clips of another format
// are converted once, on their first play.
#include <memory>
#include <vector>

#include "engine/audio/AudioBackend.h"

namespace eng {

class MixerAudioBackend : public AudioBackend {
public:
    // Opens the audio device. Without a sound card the default driver fails: the dummy driver is
    // used instead (logged once). Null when no driver opens (logged).
    static std::unique_ptr<MixerAudioBackend> open();
    ~MixerAudioBackend() override;
    const char* name() const override { return "mixer"; }

    StreamFormat streamFormat() const override { return {frequency_, channelCount_}; }
    int openStream() override;
    void pushStream(int id, const int16_t* interleaved, size_t frames) override;
    size_t streamBuffered(int id) const override;
    void setStreamPaused(int id, bool paused) override;
    void setStreamVolume(int id, float volume) override;
    void clearStream(int id) override;
    void closeStream(int id) override;

protected:
    bool deviceStart(Voice& v) override;
    void deviceStop(Voice& v) override;
    void devicePause(Voice& v, bool paused) override;
    void deviceVolume(Voice& v) override;
    bool deviceEnded(const Voice& v) override;
    bool endsByClock() const override { return false; }

private:
    MixerAudioBackend() = default;
    struct Slot {
        VoiceId voice = 0;
        std::shared_ptr<void> chunk;  // keeps the samples alive while the channel may read them
        bool streamed = false;        // chunk is the channel's decoder
    };
    struct Stream;
    bool owns(const Voice& v) const;
    bool startStreamed(Voice& v);
    int freeChannel();

    int frequency_ = 44100;
    int channelCount_ = 2;
    std::vector<Slot> slots_;
    std::unique_ptr<Stream> stream_;
    int nextStream_ = 0;
};

}  // namespace eng
