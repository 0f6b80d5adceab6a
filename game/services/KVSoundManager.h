#pragma once
// The one place through which the game plays sound: looping music, one-shot effects on pooled
// sources, and a one-second linear cross-fade. Every source is a component on the manager's own
// kept object. Nothing is stored: mute state and volumes do not survive a restart.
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

    eng::Routine CorSoundFadeInOut(std::string path, bool isBGM);

private:
    Clip clipFor(const std::string& path);
    eng::Routine PlaySoundOnce(Clip clip, float volume);
    eng::AudioSource* PopFromPool();
    void PushToPool(eng::AudioSource* source);
    void destroySource(eng::AudioSource* source);
    eng::AudioSource* newMusicSource();
    std::unique_ptr<Clip> asyncClip_;  // holds a clip for the running PlaySoundASync(path)
};

}  // namespace Kestrova::Util
