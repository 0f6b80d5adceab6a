/*
 * Sets up the main menu and keeps what must outlast it. awake starts the music and wires the
 * buttons, then start loads the shared clips, offers the event popup on the first entry, places
 * the strip and sets the title picture. Clips and strip positions are static, so the menu buttons
 * reach them without a pointer to this component. onDisable releases the two shared clips, and the
 * next start loads them again.
 */
#include "game/scenes/MainScene.h"

#include "engine/audio/AudioClip.h"
#include "engine/core/Assert.h"
#include "engine/core/Log.h"
#include "engine/core/Weak.h"
#include "engine/render/Texture.h"
#include "engine/scene/SceneManager.h"
#include "engine/scene/Template.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "game/base/GameData.h"
#include "game/eventpopup/EventPopupController.h"
#include "game/services/KVLanguageManager.h"
#include "game/services/KVResourceLoader.h"
#include "game/services/KVSoundManager.h"
#include "game/telemetry/KVFirebaseManager.h"
#include "platform/AccountService.h"

using Kestrova::Util::KVLanguageManager;
using Kestrova::Util::KVResourceLoader;
using Kestrova::Util::KVSoundManager;

ENG_REGISTER_COMPONENT(MainScene);

void MainScene::reflect(eng::Fields& f) {
    Component::reflect(f);
    f.field("titleImage", titleImage).field("Content", Content).field("moverClip", moverClip).field("bgmClip", bgmClip);
    f.field("subSceneButtons", subSceneButtons).field("subSceneNames", subSceneNames).field("infoButton", infoButton);
}

void MainScene::awake() {
    KVSoundManager::Instance()->PlayBGM(bgmClip);
    // Buttons and names are paired by index, so the shorter list sets the limit: 4 buttons with 3
    // names wire the first 3.
    size_t n = std::min(subSceneButtons.size(), subSceneNames.size());
    if (subSceneButtons.size() != subSceneNames.size())
        eng::Log::warning("MainScene: " + std::to_string(subSceneButtons.size()) + " theme buttons for " +
                          std::to_string(subSceneNames.size()) + " scene names; the extra ones do nothing");
    for (size_t i = 0; i < n; ++i) {
        if (!subSceneButtons[i]) continue;
        // The handler captures its own copy of the name, so it does not depend on this loop's
        // variable.
        std::string name = subSceneNames[i];
        subSceneButtons[i]->onClick.add([this, name] { DoSubScene(name); });
    }
    if (infoButton) infoButton->onClick.add([this] { InfoBtn(); });
}

void MainScene::start() {
    if (!choiceClip) choiceClip = KVResourceLoader::Load<eng::AudioClip>("Sounds/puzzle");
    if (!scaleClip) scaleClip = KVResourceLoader::Load<eng::AudioClip>("Sounds/scaleClip");
    if (GameData::firstMainSceneEnter) {
        // Cleared before the popup is requested, so later entries to the menu skip it.
        GameData::firstMainSceneEnter = false;
        Kestrova::Util::EventPopupController::Instance()->ShowEventPopup();
    }
    SetupPuzzlePosition();
    SettingLanguage();
}

void MainScene::onDisable() {
    choiceClip.reset();
    scaleClip.reset();
}

// oldContentsPos is the place recorded by the last board choice and contentsPos the place last
// applied. If a choice recorded x = -300, the next start copies it and moves the strip there; on a
// later return the two are equal but not zero, so the strip is set to -300 again.
void MainScene::SetupPuzzlePosition() {
    eng::Vec3 d = oldContentsPos - contentsPos;
    // Compares the squared distance, which saves a root; positions less than about 0.00001 units
    // apart count as equal.
    bool equal = d.x * d.x + d.y * d.y + d.z * d.z < 9.99999944e-11f;
    if (equal) {
        // Nothing recorded yet in this run: the strip keeps its scene position.
        if (oldContentsPos == eng::Vec3{0, 0, 0} && contentsPos == eng::Vec3{0, 0, 0}) return;
    } else {
        contentsPos = oldContentsPos;
    }
    if (Content) Content->setLocalPosition(contentsPos);
}

void MainScene::SettingLanguage() {
    // The contents language, so a choice in the information popup renames the menu at once.
    auto title = KVResourceLoader::Load<eng::Texture>("Images/main/title", KVLanguageManager::ContentsLanguage());
    if (!ENG_ASSERT(titleImage, "the main scene wires titleImage")) return;
    titleImage->sprite = title;
    // Has to follow the sprite assignment, since the native size comes from the picture.
    titleImage->setNativeSize();
}

void MainScene::DoSubScene(const std::string& _sceneName) {
    KVSoundManager::Instance()->PlaySound(moverClip, 1.0f);
    eng::SceneManager::loadScene(_sceneName);
}

void MainScene::InfoBtn() {
    Kestrova::Util::KVFirebaseManager::SendEventLog("info_tap");
    KVSoundManager::Instance()->PlaySound(moverClip, 1.0f);
    eng::Weak<MainScene> self = this;  // a late gate answer after the menu went does nothing
    // A shared copy keeps the clip alive until the gate answers and spares the callback from
    // reading it through the component.
    Clip mover = moverClip;
    plat::AccountService::ParentalGate([self, mover](plat::GateResult r) {
        // A refused gate opens nothing; the tap sound above has played by then, and a second one
        // marks the passed gate.
        if (!r.result || !self) return;
        KVSoundManager::Instance()->PlaySound(mover, 1.0f);
        if (auto t = KVResourceLoader::Load<eng::Template>(kInfoPopupTemplate)) t->instantiate();
    });
}
