#pragma once
// Where sound goes: the SDL mixer in a window, or the headless recorder. Owned by Audio (Audio.h);
// sources talk to it through voice ids. Main thread, except pushStream.
//
// A voice is one play of a clip. Its clock (position()) runs on frame time, advanced once per frame
// by advance(dt) in the PreUpdate phase, never on the audio device's clock (the dummy device's
// clock drifts). A voice started during frame N's update is at position k*dt in frame N+k.
// A non-looping voice ends:
//   headless  when its position reaches the clip's length (frame N+k with k*dt >= length);
//   mixer     when the mixer has played its last sample.
// Ended and stopped voices are forgotten: every query on them answers "not playing", position 0.
//
// Every start (voices and stream starts) is recorded: in starts() and in the engine trace as
// kind "sound" with {"clip": resource path, "volume": v, "loop": b}.
#include <cstdint>
#include <deque>
#include <memory>
#include <string>
#include <unordered_map>

namespace eng {

class AudioClip;

using VoiceId = uint64_t;  // 0: no voice

struct SoundStart {
    std::string clip;  // the clip's resource path (its name when it has none; the file for a video)
    float volume = 1;
    bool loop = false;
    uint64_t frame = 0;  // Time::frameCount() at the start
};

// Format of a stream's samples: signed 16-bit interleaved. frequency 0: the backend takes no
// samples (headless), so a producer need not decode them.
struct StreamFormat {
    int frequency = 0;
    int channels = 0;
};

class AudioBackend {
public:
    virtual ~AudioBackend();
    virtual const char* name() const = 0;

    // Starts `clip` from its beginning at `volume` (0..1). 0 when it cannot start (logged).
    VoiceId start(const std::shared_ptr<AudioClip>& clip, float volume, bool loop);
    void stop(VoiceId v);
    void setPaused(VoiceId v, bool paused);
    // Takes effect at once; cheap enough to call every frame (cross-fades).
    void setVolume(VoiceId v, float volume);
    // Started, not stopped, not ended and not paused.
    bool isPlaying(VoiceId v);
    // Started, not stopped and not ended (a paused voice is alive).
    bool isAlive(VoiceId v);
    // Seconds into the clip (wraps for a looping voice); 0 for an unknown voice.
    double position(VoiceId v) const;
    // The volume last set (0 for an unknown voice).
    float volume(VoiceId v) const;
    int aliveVoices() const { return static_cast<int>(voices_.size()); }
    // Advances the voices' clocks by `seconds` of frame time and ends finished voices.
    void advance(double seconds);
    void stopAll();
    // The app is in the background: every voice is held where it is (clock included) and resumes
    // with setSuspended(false). Voices stay "playing" meanwhile, so nothing polling them gives up
    // on a sound. Idempotent. Lifted by itself once no voice is left.
    void setSuspended(bool suspended);
    bool suspended() const { return suspended_; }

    // One streamed sound track at a time (the video player's). Samples are pushed in
    // streamFormat() from any thread; the stream starts paused. openStream gives 0 when no stream
    // can be opened (logged).
    virtual StreamFormat streamFormat() const { return {}; }
    virtual int openStream() { return ++nextStream_; }
    virtual void pushStream(int /*id*/, const int16_t* /*interleaved*/, size_t /*frames*/) {}
    // Frames pushed but not yet played (producers keep this small).
    virtual size_t streamBuffered(int /*id*/) const { return 0; }
    virtual void setStreamPaused(int /*id*/, bool /*paused*/) {}
    virtual void setStreamVolume(int /*id*/, float /*volume*/) {}
    // Drops what is buffered (seek, loop).
    virtual void clearStream(int /*id*/) {}
    virtual void closeStream(int /*id*/) {}

    // Recorded starts, oldest first (the last kMaxStarts).
    const std::deque<SoundStart>& starts() const { return starts_; }
    void clearStarts() { starts_.clear(); }
    void recordStart(const std::string& clip, float volume, bool loop);
    static constexpr size_t kMaxStarts = 1000;

protected:
    struct Voice {
        VoiceId id = 0;
        std::shared_ptr<AudioClip> clip;
        float volume = 1;
        bool loop = false;
        bool paused = false;
        double position = 0;  // seconds
        double length = 0;    // seconds
        int channel = -1;     // the device's slot
    };
    // Device hooks. deviceStart false: the voice is dropped.
    virtual bool deviceStart(Voice& v) = 0;
    virtual void deviceStop(Voice& v) = 0;
    virtual void devicePause(Voice& v, bool paused) = 0;
    virtual void deviceVolume(Voice& v) = 0;
    // True when the device has finished a non-looping voice (the mixer's own end); the headless
    // backend ends voices by their clock instead.
    virtual bool deviceEnded(const Voice& v) = 0;
    virtual bool endsByClock() const = 0;

private:
    Voice* find(VoiceId v);
    const Voice* find(VoiceId v) const;
    void end(VoiceId v);
    std::unordered_map<VoiceId, Voice> voices_;
    std::deque<SoundStart> starts_;
    int nextStream_ = 0;
    bool suspended_ = false;
};

}  // namespace eng
