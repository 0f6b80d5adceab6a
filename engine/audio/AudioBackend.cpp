/*
 * Keeps the table of live voices and moves their clocks on frame time, leaving the sounding to the
 * virtual device hooks. A voice enters the table in start() once the device accepts it and leaves
 * through end(), which stop(), stopAll(), isAlive() and advance() share. A voice's own pause flag
 * and the backend-wide suspension are kept apart, and the device is told to play only when neither
 * holds.
 */
#include "engine/audio/AudioBackend.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "engine/audio/AudioClip.h"
#include "engine/core/Time.h"
#include "engine/core/Trace.h"

namespace eng {

namespace {
// Ids stay unique across backends, so a source holding an id from a closed backend never finds a
// stranger's voice.
VoiceId nextVoice = 0;
// Frame time is a sum of 1/60 steps; a clip of k frames must end in frame k, not k+1.
constexpr double kClockSlack = 1e-9;
}  // namespace

AudioBackend::~AudioBackend() = default;

void AudioBackend::recordStart(const std::string& clip, float volume, bool loop) {
    starts_.push_back({clip, volume, loop, Time::frameCount()});
    if (starts_.size() > kMaxStarts) starts_.pop_front();
    Trace::record("sound", {{"clip", clip}, {"volume", volume}, {"loop", loop}});
}

VoiceId AudioBackend::start(const std::shared_ptr<AudioClip>& clip, float volume, bool loop) {
    if (!clip) return 0;
    Voice v;
    v.id = ++nextVoice;
    v.clip = clip;
    v.volume = std::clamp(volume, 0.0f, 1.0f);
    v.loop = loop;
    v.length = clip->length();
    recordStart(clip->resourcePath().empty() ? clip->name() : clip->resourcePath(), v.volume, loop);
    // The start is already recorded here, so a clip of zero length or one the device refuses still
    // shows up in starts().
    if (v.length <= 0 || !deviceStart(v)) return 0;
    // Only the device is paused; the voice's own flag stays false, so lifting the suspension
    // resumes it.
    if (suspended_) devicePause(v, true);
    VoiceId id = v.id;
    voices_.emplace(id, std::move(v));
    return id;
}

AudioBackend::Voice* AudioBackend::find(VoiceId v) {
    auto it = voices_.find(v);
    return it == voices_.end() ? nullptr : &it->second;
}

const AudioBackend::Voice* AudioBackend::find(VoiceId v) const {
    auto it = voices_.find(v);
    return it == voices_.end() ? nullptr : &it->second;
}

void AudioBackend::end(VoiceId id) {
    auto it = voices_.find(id);
    if (it == voices_.end()) return;
    deviceStop(it->second);
    voices_.erase(it);
    // A suspension holds voices; with none left nothing would ever lift it (the sources that were
    // told about the pause may be gone by the time the app resumes).
    if (voices_.empty()) suspended_ = false;
}

void AudioBackend::stop(VoiceId v) { end(v); }

void AudioBackend::stopAll() {
    // The ids are copied first because end() erases from the map, which would invalidate a loop
    // running over it.
    std::vector<VoiceId> ids;
    for (auto& [id, v] : voices_) ids.push_back(id);
    for (VoiceId id : ids) end(id);
}

void AudioBackend::setSuspended(bool suspended) {
    if (suspended == suspended_) return;
    suspended_ = suspended;
    for (auto& [id, v] : voices_)
        if (!v.paused) devicePause(v, suspended);
}

void AudioBackend::setPaused(VoiceId id, bool paused) {
    if (Voice* v = find(id); v && v->paused != paused) {
        v->paused = paused;
        // During a suspension only the flag changes, and setSuspended(false) then resumes just the
        // voices whose flag is clear.
        if (!suspended_) devicePause(*v, paused);
    }
}

void AudioBackend::setVolume(VoiceId id, float volume) {
    volume = std::clamp(volume, 0.0f, 1.0f);
    if (Voice* v = find(id); v && v->volume != volume) {
        v->volume = volume;
        deviceVolume(*v);
    }
}

bool AudioBackend::isAlive(VoiceId id) {
    Voice* v = find(id);
    if (!v) return false;
    // The query itself may erase the voice, so a sound the device has finished reads as dead
    // before the next advance().
    if (!v->loop && !endsByClock() && deviceEnded(*v)) {
        end(id);
        return false;
    }
    return true;
}

bool AudioBackend::isPlaying(VoiceId id) { return isAlive(id) && !find(id)->paused; }

double AudioBackend::position(VoiceId id) const {
    const Voice* v = find(id);
    return v ? v->position : 0.0;
}

float AudioBackend::volume(VoiceId id) const {
    const Voice* v = find(id);
    return v ? v->volume : 0.0f;
}

void AudioBackend::advance(double seconds) {
    // A zero step still runs the loop, so voices the device has finished are removed even then.
    if (seconds < 0 || suspended_) seconds = 0;
    std::vector<VoiceId> ended;
    for (auto& [id, v] : voices_) {
        if (!v.paused) v.position += seconds;
        if (v.loop) {
            if (v.length > 0 && v.position >= v.length - kClockSlack) {
                // With a length of 2 s, a position of 1.9 and a step of 0.25 give 2.15, which
                // wraps to 0.15.
                v.position = std::fmod(v.position, v.length);
                // A position just under the length passes the slack test but fmod leaves it
                // unchanged, so it is set to the start.
                if (v.position >= v.length - kClockSlack) v.position = 0;
            }
        } else if (endsByClock()) {
            if (v.position >= v.length - kClockSlack) ended.push_back(id);
        } else {
            // The frame clock can run ahead of the device, so the position waits at the length
            // until the device reports the end.
            v.position = std::min(v.position, v.length);
            if (deviceEnded(v)) ended.push_back(id);
        }
    }
    for (VoiceId id : ended) end(id);
}

}  // namespace eng
