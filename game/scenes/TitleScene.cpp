/*
 * Runs the title from the first picture to the next scene. start() sets up music, language and
 * cover, then starts one chain of routines: wait for the platform layer, patch, pause, next step.
 * Each stage is awaited by the one before, so the next step cannot come before the patch routine
 * has ended.
 */
#include "game/scenes/TitleScene.h"

#include "engine/audio/AudioClip.h"
#include "engine/data/Preferences.h"
#include "engine/render/Screen.h"
#include "engine/render/Texture.h"
#include "engine/scene/SceneManager.h"
#include "engine/ui/Image.h"
#include "game/host/KVApplication.h"
#include "game/patcher/KVPatcherModule.h"
#include "game/services/KVLanguageManager.h"
#include "game/services/KVNativePopupController.h"
#include "game/services/KVResourceLoader.h"
#include "game/services/KVSoundManager.h"
#include "platform/Device.h"

using Kestrova::Util::KVLanguageManager;
using Kestrova::Util::KVResourceLoader;
using Kestrova::Util::KVSoundManager;

ENG_REGISTER_COMPONENT(TitleScene);

void TitleScene::reflect(eng::Fields& f) {
    Component::reflect(f);
    f.field("bgmClip", bgmClip).field("coverImage", coverImage);
}

void TitleScene::start() {
    eng::Screen::setKeepAwake(true);
    KVSoundManager::Instance()->PlayBGM(bgmClip);
    KVLanguageManager::ApplyDeviceLanguage();
    // Loaded without a language, so the cover follows the device's language even when another
    // contents language has been chosen.
    if (auto cover = KVResourceLoader::Load<eng::Texture>("Images/title/cover"); cover && coverImage)
        coverImage->sprite = cover;
    TitleInit();
}

void TitleScene::TitleInit() { startRoutine(corInit()); }

eng::Routine TitleScene::corInit() {
    // The version file's address and the event logs depend on the platform layer, which the app's
    // host attaches in its first frame: patch only once it is there.
    auto* app = Kestrova::Util::KVApplication::Instance();
    // The wait is bounded: after 30 frames patching starts even if the platform layer is still
    // absent, so the title cannot hang here. Without an app object there is no wait.
    for (int frames = 0; app && !app->application && frames < kPlatformWaitFrames; ++frames)
        co_await eng::wait::nextFrame();
    co_await Kestrova::Util::Patcher::KVPatcherModule::KVPatchInit();
    co_await corTitleInit();
}

eng::Routine TitleScene::corTitleInit() {
    co_await eng::wait::seconds(titleSeconds);
    TitleSceneNextStep();
}

void TitleScene::TitleSceneNextStep() {
    // A missing key reads as 0, the same as a notice not yet confirmed.
    if (eng::Preferences::shared().getInt(kPermissionNoticeKey, 0) != 0)
        eng::SceneManager::loadScene("MainScene");
    else
        Kestrova::Util::KVNativePopupController::ShowPermissionNotice();
}
