/*
 * Plays a component's clip through one backend voice. play() stops the old voice and keeps the new
 * one's id in voice_, where 0 means none; the volume, pause and query calls test that id before
 * using it. The backend is fetched anew on each call and may be null.
 */
#include "engine/audio/AudioSource.h"

#include <algorithm>

#include "engine/audio/Audio.h"

namespace eng {

ENG_REGISTER_COMPONENT(AudioSource);

void AudioSource::reflect(Fields& f) {
    Component::reflect(f);
    f.field("clip", clip_).field("volume", volume_).field("loop", loop_).field("mute", mute_);
    f.field("playOnAwake", playOnAwake_);
    // Fields can reach volume_ without going through setVolume(), so the range is enforced here
    // too: 1.5 becomes 1.
    volume_ = std::clamp(volume_, 0.0f, 1.0f);
}

void AudioSource::setClip(std::shared_ptr<AudioClip> clip) {
    if (clip == clip_) return;
    stop();
    clip_ = std::move(clip);
}

void AudioSource::setVolume(float volume) {
    volume_ = std::clamp(volume, 0.0f, 1.0f);
    if (voice_)
        if (AudioBackend* b = Audio::backend()) b->setVolume(voice_, effectiveVolume());
}

void AudioSource::setMute(bool mute) {
    mute_ = mute;
    if (voice_)
        if (AudioBackend* b = Audio::backend()) b->setVolume(voice_, effectiveVolume());
}

void AudioSource::play() {
    // Comes before the checks, so a play() that cannot start still ends the old sound.
    stop();
    AudioBackend* b = Audio::backend();
    if (!b || !clip_ || !isActiveAndEnabled()) return;
    voice_ = b->start(clip_, effectiveVolume(), loop_);
}

void AudioSource::stop() {
    if (!voice_) return;
    if (AudioBackend* b = Audio::backend()) b->stop(voice_);
    // Cleared even without a backend, so no stale id stays behind.
    voice_ = 0;
}

void AudioSource::pause() {
    if (AudioBackend* b = Audio::backend(); b && voice_) b->setPaused(voice_, true);
}

void AudioSource::unPause() {
    if (AudioBackend* b = Audio::backend(); b && voice_) b->setPaused(voice_, false);
}

bool AudioSource::isPlaying() const {
    AudioBackend* b = Audio::backend();
    return b && voice_ && b->isPlaying(voice_);
}

float AudioSource::time() const {
    AudioBackend* b = Audio::backend();
    return b && voice_ ? static_cast<float>(b->position(voice_)) : 0.0f;
}

void AudioSource::onEnable() {
    if (playOnAwake_ && clip_) play();
}

void AudioSource::onDisable() { stop(); }

void AudioSource::onDestroy() { stop(); }

void AudioSource::onApplicationPause(bool paused) {
    // Takes no voice: this holds the whole backend, and several sources simply repeat the same
    // request.
    if (AudioBackend* b = Audio::backend()) b->setSuspended(paused);
}

}  // namespace eng
