#pragma once
// Plays a sound clip on its scene object. Any number of sources play at once, each with its own
// volume (music is a looping source; two of them cross-fade by changing volumes every frame).
// Main thread.
//
// Frame timing (dt = frame time), for play() during frame N:
//   frame N        isPlaying() true, time() 0
//   frame N+k      time() k*dt (wrapping when looping); a non-looping source reports isPlaying()
//                  false from the first frame with k*dt >= clip length (headless; in a window,
//                  from when the mixer has played the last sample)
// Disabling the component or deactivating its object stops it; enabling it again plays from the
// beginning when playOnAwake is set. When the app goes to the background, sound is held and
// resumes after; sources keep reporting isPlaying() meanwhile.
#include <memory>

#include "engine/audio/AudioBackend.h"
#include "engine/audio/AudioClip.h"
#include "engine/core/Component.h"

namespace eng {

class AudioSource : public Component {
    ENG_COMPONENT(AudioSource)
public:
    const std::shared_ptr<AudioClip>& clip() const { return clip_; }
    // Another clip stops what is playing (null clears). The same clip leaves it playing.
    void setClip(std::shared_ptr<AudioClip> clip);
    float volume() const { return volume_; }
    // 0..1 (clamped), applied at once to a playing sound.
    void setVolume(float volume);
    bool loop() const { return loop_; }
    // Applies from the next play().
    void setLoop(bool loop) { loop_ = loop; }
    bool mute() const { return mute_; }
    // A muted source keeps playing (and its time runs), silently.
    void setMute(bool mute);
    // Play when the component becomes enabled and active (at creation, by default).
    bool playOnAwake() const { return playOnAwake_; }
    void setPlayOnAwake(bool p) { playOnAwake_ = p; }

    // Plays the clip from its beginning (restarting a playing or paused one). Without a clip, or
    // while the component is not active and enabled, nothing plays.
    void play();
    void stop();
    // Holds a playing sound where it is; unPause() continues it. isPlaying() is false while paused.
    void pause();
    void unPause();
    bool isPlaying() const;
    // Seconds into the clip; 0 when stopped or ended.
    float time() const;
    // The backend voice this source plays (0: none); for tests and tools.
    VoiceId voice() const { return voice_; }

    void reflect(Fields& f) override;
    void onEnable() override;
    void onDisable() override;
    void onDestroy() override;
    void onApplicationPause(bool paused) override;

private:
    float effectiveVolume() const { return mute_ ? 0.0f : volume_; }

    std::shared_ptr<AudioClip> clip_;
    float volume_ = 1;
    bool loop_ = false;
    bool mute_ = false;
    bool playOnAwake_ = true;
    VoiceId voice_ = 0;
};

}  // namespace eng
