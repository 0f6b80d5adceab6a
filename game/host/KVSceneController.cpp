#include "game/host/KVSceneController.h"

#include <functional>

#include "engine/core/Frame.h"
#include "engine/core/Time.h"
#include "engine/core/World.h"
#include "engine/input/Input.h"
#include "engine/resources/Resources.h"
#include "engine/scene/SceneManager.h"
#include "engine/scene/Template.h"
#include "engine/ui/Canvas.h"
#include "game/services/KVListDataManager.h"
#include "game/services/KVNativePopupController.h"
#include "game/services/KVPopupManager.h"
#include "game/services/KVResourceLoader.h"
#include "game/services/KVSoundManager.h"
#include "game/services/Localization.h"
#include "game/touch/KVBaseFramework.h"

namespace Kestrova::Util {

ENG_REGISTER_COMPONENT(KVSceneController);

void KVSceneController::awake() {
    SingletonComponent<KVSceneController>::awake();
    startRoutine(BackKeyRoutine());
    startRoutine(MemoryReleaseRoutine());
    if (!loadingObj) {
        auto t = KVResourceLoader::Load<eng::Template>(
            KVListDataManager::GetResourceCommonBasePath(ResourceTypes::PREFABS) + "LoadingCanvas");
        if (t) {
            loadingObj = t->instantiate(object());
            if (loadingObj) loadingObj->setActive(false);
        }
    }
}

void KVSceneController::onDestroy() {
    _isLoading = false;
    SingletonComponent<KVSceneController>::onDestroy();
}

void KVSceneController::showLoading(bool show) {
    if (loadingObj) loadingObj->setActive(show);
}

void KVSceneController::LoadingScene(const std::string& sceneName) {
    if (_isLoading) return;
    if (auto* c = Instance()) c->startRoutine(c->CorLoadingScene(sceneName));
}

void KVSceneController::LoadingGameScene(const std::string& contentsName) {
    KVListDataManager::activityName = ActivityNames::GAMES;
    KVListDataManager::contentsName = contentsName;
    KVSoundManager::Instance()->StopBGM();
    LoadingScene("Activity");
}

void KVSceneController::LoadingVideoScene(int index) {
    KVListDataManager::activityName = ActivityNames::VIDEO;
    KVListDataManager::nContentsIndex(index);
    KVSoundManager::Instance()->StopBGM();
    LoadingScene("VideoScene");
}

void KVSceneController::LoadingVideoZoneScene() {
    KVSoundManager::Instance()->StopBGM();
    LoadingScene("VideoZone");
}

void KVSceneController::LoadingMainScene() {
    KVListDataManager::activityName = ActivityNames::MAIN;
    LoadingScene("MainScene");
}

void KVSceneController::OnBack() {
    if (eng::SceneManager::activeSceneName() == "VideoScene") {
        KVSoundManager::Instance()->StopBGM();
        KVSoundManager::Instance()->StopAllSound();
        LoadingVideoZoneScene();
        return;
    }
    LoadingMainScene();
}

namespace {
// Runs `fn` after the next scene switch; stops watching when it goes (the routine that owns it ends
// or is stopped with its object).
class SceneSwitchWatch {
public:
    explicit SceneSwitchWatch(std::function<void()> fn) {
        id_ = eng::SceneManager::addSceneLoadedHandler([this, fn = std::move(fn)](const std::string&) {
            if (fired_) return;
            fired_ = true;
            fn();
        });
    }
    ~SceneSwitchWatch() { eng::SceneManager::removeSceneLoadedHandler(id_); }
    SceneSwitchWatch(const SceneSwitchWatch&) = delete;
    SceneSwitchWatch& operator=(const SceneSwitchWatch&) = delete;

private:
    int id_ = 0;
    bool fired_ = false;
};
}  // namespace

eng::Routine KVSceneController::CorLoadingScene(std::string sceneName) {
    _isLoading = true;
    KVBaseFramework::isTouchBen = true;
    eng::Canvas* uiRoot = nullptr;
    if (auto* w = eng::World::current())
        if (eng::SceneObject* c = w->find("Canvas")) uiRoot = c->getComponent<eng::Canvas>();
    if (uiRoot) {
        uiRoot->setRenderMode(eng::RenderMode::ScreenSpaceCamera);
        showLoading(true);
    }
    float elapsed = 0;
    showLoading(true);
    auto op = eng::SceneManager::loadSceneAsync(sceneName);
    op->allowSceneActivation = false;
    while (op->progress < 0.9f && !op->failed) {
        elapsed += eng::Time::deltaTime();
        co_await eng::wait::nextFrame();
    }
    if (elapsed <= 1.0f) co_await eng::wait::seconds(1.0);
    op->allowSceneActivation = true;
    // The old scene's canvas still exists until the switch at the end of a coming frame.
    if (uiRoot && eng::World::current()) {
        for (auto* c : eng::World::current()->findObjectsOfType<eng::Canvas>(true))
            if (c == uiRoot) uiRoot->setRenderMode(eng::RenderMode::ScreenSpaceOverlay);
    }
    // The switch happens at the end of a coming frame. Until then the old scene would show and take
    // input, so the screen stays up and the ban holds; right after the switch (before that frame is
    // drawn) both go, so the first frame without the screen is the new scene's.
    auto finish = [this] {
        showLoading(false);
        _isLoading = false;
        KVBaseFramework::isTouchBen = false;
    };
    SceneSwitchWatch watch(finish);
    while (!op->isDone) co_await eng::wait::nextFrame();
    if (op->failed) finish();
}

bool KVSceneController::backReleased() {
    return eng::Input::getKeyUp(eng::Key::Escape) || eng::Input::getKeyUp(eng::Key::Back);
}

eng::Routine KVSceneController::BackKeyRoutine() {
    for (;;) {
        co_await eng::wait::until([] { return backReleased(); });
        if (_isLoading) continue;
        std::string scene = eng::SceneManager::activeSceneName();
        // The start-up scenes lead to the main menu by themselves: the back key must not skip the
        // consent, the patching or the permission notice.
        if (scene == "IntroScene" || scene == "TitleScene") continue;
        bool closed = Kestrova::Dev::KVPopupManager::RemovePopup();
        if (!closed && scene == "MainScene") {
            co_await eng::wait::nextFrame();
            double start = eng::Time::time();
            KVNativePopupController::ShowToast(Localization::GetTermTranslation("exit_program"), false);
            while (eng::Time::time() - start < 2.0) {
                if (backReleased() && !_isLoading) {
                    if (auto* e = eng::Frame::current()) e->quit(0);
                    break;
                }
                co_await eng::wait::nextFrame();
            }
        } else {
            OnBack();
        }
    }
}

eng::Routine KVSceneController::MemoryReleaseRoutine() {
    for (;;) {
        eng::Resources::releaseUnused();
        co_await eng::wait::seconds(3.0);
    }
}

}  // namespace Kestrova::Util
