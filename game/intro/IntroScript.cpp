/*
 * Runs the start of the app as a chain of routines: video, then consent, then the change of scene.
 * The background load begins before the video is set up, and the chain meets it again at the end,
 * where the held activation is released. Without a clip the chain is entered at the consent step,
 * and with skipIntro it is bypassed altogether. The player is held weakly and fetched again after
 * waits, since it may disappear between frames.
 */
#include "game/intro/IntroScript.h"

#include <chrono>

#include "engine/core/Log.h"
#include "engine/core/Routine.h"
#include "engine/data/Preferences.h"
#include "engine/render/Camera.h"
#include "engine/render/Screen.h"
#include "engine/scene/SceneManager.h"
#include "engine/video/VideoClip.h"
#include "engine/video/VideoPlayer.h"
#include "game/base/ConsentGate.h"
#include "game/base/ParentSettings.h"
#include "game/permission/PolicyPopup.h"
#include "game/services/KVResourceLoader.h"
#include "platform/Device.h"

namespace Kestrova::Util {

ENG_REGISTER_COMPONENT(IntroScript);

namespace {

// The intro's sound track is music: the parents' music volume and mute reach it as they reach the
// game's other music, also when changed while it plays.
void followMusicVolume(eng::VideoPlayer* p) {
    // Setting the volume only when it differs lets the playing loop call this on each frame. A
    // null player is accepted.
    const float v = game::parents::ParentSettings::effectiveMusicVolume();
    if (p && p->volume() != v) p->setVolume(v);
}

double realNow() {
    using namespace std::chrono;
    // A steady clock keeps the time limits independent of frame length and of changes to the
    // system time. Only differences between two readings mean anything.
    return duration<double>(steady_clock::now().time_since_epoch()).count();
}

}  // namespace

void IntroScript::reflect(eng::Fields& f) {
    Component::reflect(f);
    f.field("skipIntro", skipIntro).field("languageUsage", languageUsage).field("defaltLanguage", defaltLanguage);
    f.field("nextSceneName", nextSceneName);
}

bool IntroScript::CheckScreenOrientation() const { return eng::Screen::width() > eng::Screen::height(); }

std::string IntroScript::GetVideoPath() {
    // The shape is read at this moment and kept in isLandscape. A 1280x720 screen gives
    // "Intro/Videos/Landscape/1560x720", an 800x800 one "Intro/Videos/Portrait/720x1560".
    isLandscape = CheckScreenOrientation();
    return std::string(Video_root) + (isLandscape ? landscape_folder : portrait_folder) +
           (isLandscape ? introName : introNamePortrait);
}

void IntroScript::awake() {
    if (!skipIntro && eng::Preferences::shared().getInt(kPolicyAgreeKey, 0) == 0) ConsentGate::Require();
}

void IntroScript::start() {
    if (skipIntro) {
        GoNextSceneImmediately();
        return;
    }
    std::string path = GetVideoPath();
    SystemLanguage language = plat::Device::language();
    if (language == SystemLanguage::Japanese) language = SystemLanguage::English;
    introClip = KVResourceLoader::Load<eng::VideoClip>(path, language);
    // Started ahead of the clip check, so that both paths below have a load to wait for in
    // GoLoadedScene.
    LoadNextSceneAsync();
    if (!introClip) {
        // The consent must not depend on the video: without one the start goes on to it directly.
        eng::Log::error("인트로 파일 경로가 존재하지 않습니다. : " + path);
        startRoutine(AskPolicyAndGo());
        return;
    }
    InitVideo();
    startRoutine(PlayVideo());
}

void IntroScript::InitVideo() {
    eng::VideoPlayer* player = object()->getComponent<eng::VideoPlayer>();
    if (!player) player = object()->addComponent<eng::VideoPlayer>();
    // PlayVideo alone decides when playback starts, after the player reports that it is prepared.
    player->setPlayOnAwake(false);
    player->setClip(introClip);
    followMusicVolume(player);
    videoPlayer = player;
}

eng::Routine IntroScript::PlayVideo() {
    co_await eng::wait::nextFrame();
    if (eng::VideoPlayer* p = videoPlayer.get()) p->prepare();
    co_await eng::wait::nextFrame();
    // The limit counts from here, after the two frames above, not from start().
    const double prepareUntil = realNow() + prepareSeconds;
    bool started = false;
    for (;;) {
        eng::VideoPlayer* p = videoPlayer.get();
        if (!p) break;
        if (p->isPrepared()) {
            followMusicVolume(p);
            p->play();
            started = true;
            // Gives the player one frame after play() before the loop below first asks
            // isPlaying(), whose false would count as the end.
            co_await eng::wait::nextFrame();
            break;
        }
        if (realNow() > prepareUntil) {
            eng::Log::warning("IntroScript: the intro video did not get ready in time; going on without it");
            break;
        }
        co_await eng::wait::nextFrame();
    }
    if (started) {
        eng::VideoPlayer* p = videoPlayer.get();
        // A 10 second clip with the default slack is cut off after 12 seconds. If the player has
        // gone, the loop below ends at its first test.
        const double playUntil = realNow() + (p ? p->length() : 0) + playSlackSeconds;
        while ((p = videoPlayer.get()) && p->isPlaying()) {
            if (realNow() > playUntil) {
                eng::Log::warning("IntroScript: the intro video ran past its length; stopped");
                break;
            }
            followMusicVolume(p);
            co_await eng::wait::nextFrame();
        }
    }
    // Reached on all outcomes: played to the end, cut off, never ready or player gone.
    if (eng::Camera* cam = eng::Camera::main()) cam->backgroundColor = {0.48f, 0.87f, 1.0f, 1.0f};
    if (eng::VideoPlayer* p = videoPlayer.get()) p->stop();
    auto next = AskPolicyAndGo();
    co_await next;
}

eng::Routine IntroScript::AskPolicyAndGo() {
    if (eng::Preferences::shared().getInt(kPolicyAgreeKey, 0) == 0) {
        // Set before the popup opens, so an answer that came at once would not be overwritten and
        // leave the loop below waiting for ever.
        isWaitPolicyAgree = true;
        eng::Weak<IntroScript> self = this;
        // The weak reference covers an answer that arrives after this object is gone. The value of
        // the answer is not looked at; its arrival ends the wait.
        PolicyPopup::Open([self](bool) {
            if (IntroScript* s = self.get()) s->isWaitPolicyAgree = false;
        });
        while (isWaitPolicyAgree) co_await eng::wait::nextFrame();
    }
    auto go = GoLoadedScene();
    co_await go;
}

void IntroScript::LoadNextSceneAsync() {
    sceneAsync = eng::SceneManager::loadSceneAsync(nextSceneName);
    // Holding activation back keeps the next scene from replacing this one during the video or the
    // consent.
    if (sceneAsync) sceneAsync->allowSceneActivation = false;
}

eng::Routine IntroScript::GoLoadedScene() {
    while (sceneAsync && !sceneAsync->failed && sceneAsync->progress < 0.9f) co_await eng::wait::nextFrame();
    // Also covers a load that never began, where sceneAsync is null and the wait above is skipped.
    if (!sceneAsync || sceneAsync->failed) {
        eng::Log::warning("IntroScript: the background load of " + nextSceneName + " failed; loading it directly");
        GoNextSceneImmediately();
        co_return;
    }
    sceneAsync->allowSceneActivation = true;
    co_await eng::wait::nextFrame();
}

void IntroScript::GoNextSceneImmediately() { eng::SceneManager::loadScene(nextSceneName); }

}  // namespace Kestrova::Util
