#pragma once
// The one place through which the game plays sound: looping music, one-shot effects on pooled
// sources, and a one-second linear cross-fade. Every source is a component on the manager's own
// kept object. Nothing is stored: mute state and volumes do not survive a restart.
//
// The parents' music and effects volumes (and mutes) scale what every source plays: a source's
// volume() is what the game asked for times the parents' factor for its kind (music, or effects
// with the praise voices), and a change of those choices reaches the playing sources at once
// (ApplyParentVolumes, also polled every frame). At the defaults the factors are 1.
#include <cstdint>
#include <deque>
#include <map>
#include <memory>
#include <string>

#include "game/touch/SingletonComponent.h"

namespace eng {
class AudioClip;
class AudioSource;
}  // namespace eng

namespace Kestrova::Util {

class KVSoundManager : public SingletonComponent<KVSoundManager> {
    ENG_COMPONENT(KVSoundManager)
public:
    static constexpr const char* kFullTypeName = "Kestrova.Util.KVSoundManager";
    using Clip = std::shared_ptr<eng::AudioClip>;

    std::map<std::string, Clip> memorizedClip;
    static inline eng::SceneObject* soundObj = nullptr;
    std::deque<eng::AudioSource*> audioBGMPool;
    std::deque<eng::AudioSource*> audiosPool;

    void awake() override;
    void onDestroy() override;

    void PlaySound(const Clip& clip, float volume);
    void PlaySound(const std::string& path, float volume);
    // Routines for a caller that waits for the end of the sound (volume 1).
    eng::Routine PlaySoundASync(Clip clip);
    eng::Routine PlaySoundASync(std::string path);
    void UnLoadSound(const std::string& path);
    void PlayBGM(const std::string& path);
    void PlayBGM(const Clip& clip);
    void PlayFadeIO(const std::string& path, bool isBGM);
    void PauseBGM();
    void ResumeBGM();
    void StopBGM();
    void StopAllSound();
    void MuteAllSound(bool isMute);
    std::string GetNameBGM() const;

    // Re-applies the parents' volumes to every source now (the parents' page calls it on a change).
    void ApplyParentVolumes();
    // An extra factor 0..1 on music only (the goodbye screen fades the music out with it); kept
    // across PlayBGM until set back to 1.
    void SetMusicFade(float fade);
    float musicFade() const { return musicFade_; }
    // The volume the game asked of a source of this manager (before the parents' factor).
    float requestedVolume(const eng::AudioSource* source) const;

    void update() override;

    eng::Routine CorSoundFadeInOut(std::string path, bool isBGM);

private:
    Clip clipFor(const std::string& path);
    eng::Routine PlaySoundOnce(Clip clip, float volume);
    eng::AudioSource* PopFromPool();
    void PushToPool(eng::AudioSource* source);
    void destroySource(eng::AudioSource* source);
    eng::AudioSource* newMusicSource();
    // Sets `source` to `volume` times the factor of its kind and remembers what was asked.
    void setScaledVolume(eng::AudioSource* source, float volume, bool music);
    struct Asked {
        float volume = 1;
        bool music = false;
    };
    std::map<const eng::AudioSource*, Asked> asked_;
    std::uint64_t seenRevision_ = 0;
    float musicFade_ = 1;
    std::unique_ptr<Clip> asyncClip_;  // holds a clip for the running PlaySoundASync(path)
};

}  // namespace Kestrova::Util
