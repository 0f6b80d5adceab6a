/*
 * Plays effects and background music through audio sources on one object and scales their volume
 * by the parents' settings. Effects borrow a source from audiosPool and give it back when they
 * end; music gets a new source each time, held in audioBGMPool and destroyed when it stops.
 * Volumes set here go through setScaledVolume, which remembers the volume asked for, so a change
 * of settings or of the music fade can be applied to sources already playing. Clips requested by
 * path are cached in memorizedClip.
 */
#include "game/services/KVSoundManager.h"

#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/Time.h"
#include "engine/core/Weak.h"
#include "game/base/ParentSettings.h"
#include "game/services/KVResourceLoader.h"

namespace Kestrova::Util {

ENG_REGISTER_COMPONENT(KVSoundManager);

void KVSoundManager::awake() {
    SingletonComponent<KVSoundManager>::awake();
    memorizedClip.clear();
    audiosPool.clear();
    audioBGMPool.clear();
    asked_.clear();
    seenRevision_ = game::parents::ParentSettings::revision();
    soundObj = object();
}

void KVSoundManager::update() {
    // Comparing revisions keeps the per-frame cost low: the sources are walked only after a
    // setting has changed.
    if (game::parents::ParentSettings::revision() != seenRevision_) ApplyParentVolumes();
}

void KVSoundManager::setScaledVolume(eng::AudioSource* source, float volume, bool music) {
    // The unscaled volume is what gets stored; storing the product would scale it again at each
    // change. Music asked for at 0.5, with a parents' volume of 0.8 and a fade of 0.5, plays at
    // 0.2, and at 0.4 once the fade is back at 1.
    asked_[source] = {volume, music};
    const float factor = music ? game::parents::ParentSettings::effectiveMusicVolume() * musicFade_
                               : game::parents::ParentSettings::effectiveEffectsVolume();
    source->setVolume(volume * factor);
}

void KVSoundManager::ApplyParentVolumes() {
    seenRevision_ = game::parents::ParentSettings::revision();
    // Walks the components the object still has and looks each one up, instead of following the
    // pointers kept in asked_, so a source that is gone is not touched.
    for (auto* s : object()->getComponents<eng::AudioSource>())
        if (auto it = asked_.find(s); it != asked_.end()) setScaledVolume(s, it->second.volume, it->second.music);
}

void KVSoundManager::SetMusicFade(float fade) {
    // Limits the fade to 0..1: 1.5 becomes 1 and -1 becomes 0. A NaN fails the first comparison
    // and becomes 0 too.
    musicFade_ = fade > 0 ? (fade < 1 ? fade : 1.0f) : 0.0f;
    ApplyParentVolumes();
}

float KVSoundManager::requestedVolume(const eng::AudioSource* source) const {
    auto it = asked_.find(source);
    // A source never given a volume here counts as asked for at full volume.
    return it == asked_.end() ? 1.0f : it->second.volume;
}

void KVSoundManager::onDestroy() {
    if (soundObj == object()) soundObj = nullptr;
    SingletonComponent<KVSoundManager>::onDestroy();
}

KVSoundManager::Clip KVSoundManager::clipFor(const std::string& path) {
    auto it = memorizedClip.find(path);
    if (it != memorizedClip.end()) return it->second;
    // A failed load is cached too, so a missing sound stays silent without loading again.
    Clip c = KVResourceLoader::Load<eng::AudioClip>(path);
    memorizedClip[path] = c;
    return c;
}

void KVSoundManager::PlaySound(const Clip& clip, float volume) { startRoutine(PlaySoundOnce(clip, volume)); }

void KVSoundManager::PlaySound(const std::string& path, float volume) { PlaySound(clipFor(path), volume); }

eng::Routine KVSoundManager::PlaySoundASync(Clip clip) {
    eng::Routine once = PlaySoundOnce(clip, 1.0f);
    co_await once;
}

// The path is taken by value because a routine runs on after its caller's statement has ended; a
// reference could then point to a string that is gone.
eng::Routine KVSoundManager::PlaySoundASync(std::string path) {
    Clip clip = clipFor(path);
    eng::Routine once = PlaySoundOnce(clip, 1.0f);
    co_await once;
}

// Only the cache entry goes: a PlaySoundOnce in progress holds its own Clip. A remembered failed
// load is forgotten as well, so the next request tries the path again.
void KVSoundManager::UnLoadSound(const std::string& path) { memorizedClip.erase(path); }

eng::AudioSource* KVSoundManager::PopFromPool() {
    // A new source is added only when none is idle, so sounds played one after another reuse the
    // same source.
    if (!audiosPool.empty()) {
        eng::AudioSource* s = audiosPool.front();
        audiosPool.pop_front();
        s->setEnabled(true);
        return s;
    }
    auto* s = soundObj->addComponent<eng::AudioSource>();
    s->setPlayOnAwake(false);
    return s;
}

void KVSoundManager::PushToPool(eng::AudioSource* source) {
    source->setClip(nullptr);
    source->setEnabled(false);
    audiosPool.push_back(source);
}

// Borrows a source, plays the clip once and returns the source when it falls silent. Disabling the
// source also ends the wait, and it is then not put back.
eng::Routine KVSoundManager::PlaySoundOnce(Clip clip, float volume) {
    eng::AudioSource* source = PopFromPool();
    source->setClip(clip);
    setScaledVolume(source, volume, false);
    source->play();
    while (source->isPlaying() && source->enabled()) co_await eng::wait::nextFrame();
    if (source->enabled()) PushToPool(source);
    co_await eng::wait::nextFrame();
}

eng::AudioSource* KVSoundManager::newMusicSource() {
    auto* s = object()->addComponent<eng::AudioSource>();
    s->setPlayOnAwake(false);
    return s;
}

void KVSoundManager::destroySource(eng::AudioSource* source) {
    // The entry must go with the source: a later source could be created at the same address and
    // would otherwise be taken for this one.
    asked_.erase(source);
    source->stop();
    source->setClip(nullptr);
    eng::SceneObject::destroy(source);
}

void KVSoundManager::PlayBGM(const std::string& path) { PlayBGM(clipFor(path)); }

void KVSoundManager::PlayBGM(const Clip& clip) {
    if (!audioBGMPool.empty()) {
        const Clip& cur = audioBGMPool.front()->clip();
        std::string curName = cur ? cur->name() : std::string();
        std::string newName = clip ? clip->name() : std::string();
        // Music is compared by clip name, so asking for the tune already in place lets it run on
        // instead of starting again. A missing clip has the empty name.
        if (curName == newName) return;
        StopBGM();
    }
    eng::AudioSource* s = newMusicSource();
    s->setClip(clip);
    s->setLoop(true);
    setScaledVolume(s, 1.0f, true);
    s->play();
    audioBGMPool.push_back(s);
}

void KVSoundManager::StopBGM() {
    while (!audioBGMPool.empty()) {
        eng::AudioSource* s = audioBGMPool.front();
        audioBGMPool.pop_front();
        destroySource(s);
    }
}

void KVSoundManager::StopAllSound() {
    StopBGM();
    while (!audiosPool.empty()) {
        eng::AudioSource* s = audiosPool.front();
        audiosPool.pop_front();
        destroySource(s);
    }
}

void KVSoundManager::MuteAllSound(bool isMute) {
    for (auto* s : audioBGMPool) s->setMute(isMute);
    for (auto* s : audiosPool) s->setMute(isMute);
}

void KVSoundManager::PauseBGM() {
    if (!audioBGMPool.empty()) audioBGMPool.front()->pause();
}

void KVSoundManager::ResumeBGM() {
    if (!audioBGMPool.empty()) audioBGMPool.front()->unPause();
}

std::string KVSoundManager::GetNameBGM() const {
    // Empty both without music and for a source without a clip. During a fade to new music this
    // already gives the new name, since CorSoundFadeInOut swaps the sources before fading.
    if (audioBGMPool.empty() || !audioBGMPool.front()->clip()) return "";
    return audioBGMPool.front()->clip()->name();
}

void KVSoundManager::PlayFadeIO(const std::string& path, bool isBGM) { startRoutine(CorSoundFadeInOut(path, isBGM)); }

eng::Routine KVSoundManager::CorSoundFadeInOut(std::string path, bool isBGM) {
    eng::AudioSource* previous = nullptr;
    if (!audioBGMPool.empty()) {
        previous = audioBGMPool.front();
        // Taken out of the pool before the fade, so StopBGM and PlayBGM no longer see the old
        // music; this routine alone must then destroy it.
        audioBGMPool.pop_front();
    }
    eng::AudioSource* next = newMusicSource();
    next->setClip(clipFor(path));
    next->setLoop(isBGM);
    // Starts silent, so nothing is heard at full volume before the first step of the fade.
    setScaledVolume(next, 0.0f, isBGM);
    next->play();
    if (isBGM)
        audioBGMPool.push_back(next);
    else
        audiosPool.push_back(next);
    // Either source may be taken over or destroyed meanwhile (StopBGM, StopAllSound).
    eng::Weak<eng::AudioSource> out = previous, in = next;
    // Counts seconds, as it grows by deltaTime, so the fade lasts about one second. At t = 0.25
    // the old source is asked for 0.75 and the new one for 0.25, each still scaled by the parents'
    // settings.
    float t = 0.0f;
    do {
        if (auto* p = out.get()) setScaledVolume(p, 1.0f - t, true);
        if (auto* n = in.get()) setScaledVolume(n, t, isBGM);
        t += eng::Time::deltaTime();
        co_await eng::wait::nextFrame();
    } while (t <= 1.0f);
    if (auto* p = out.get()) {
        asked_.erase(p);
        eng::SceneObject::destroy(p);
    }
    co_await eng::wait::nextFrame();
}

}  // namespace Kestrova::Util
