/*
 * Runs what the theme menus share. On start it plays the music, finds the strip, hooks drag
 * handlers to its scroll view and then binds the buttons. A theme press goes to the subclass's
 * Choose, which can end in Leave, as the home and back buttons do; Leave plays the mover sound and
 * loads the next scene. The drag handlers share the strip's starting x and a flag for the one
 * sound per drag.
 */
#include "game/scenes/SubScene.h"

#include <charconv>

#include "engine/audio/AudioClip.h"
#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "engine/scene/SceneManager.h"
#include "engine/ui/Button.h"
#include "engine/ui/EventTrigger.h"
#include "engine/ui/ScrollRect.h"
#include "engine/ui/Text.h"
#include "game/games/common/ScrollSound.h"
#include "game/scenes/SubSceneButton.h"
#include "game/services/KVSoundManager.h"
#include "game/services/Localization.h"

using Kestrova::Util::KVSoundManager;

void SubScene::reflect(eng::Fields& f) {
    Component::reflect(f);
    f.field("m_subSceneName", m_subSceneName).field("bgmClip", bgmClip).field("moverClip", moverClip);
    f.field("scrollUpClip", scrollUpClip).field("scrollDownClip", scrollDownClip);
    f.field("homeButton", homeButton).field("backButton", backButton);
    f.field("titleText", titleText).field("titleTerm", titleTerm);
}

void SubScene::start() {
    KVSoundManager::Instance()->PlayBGM(bgmClip);
    ScrollSoundSetting();
    // Has to follow ScrollSoundSetting, which finds puzzleParent; while that is null the theme
    // buttons stay unbound.
    BindButtons();
    if (titleText && !titleTerm.empty()) {
        titleText->setText(Kestrova::Util::Localization::GetTermTranslation(titleTerm));
        titleText->language = Kestrova::Util::Localization::CurrentLanguageCode();
    }
}

void SubScene::ScrollSoundSetting() {
    eng::World* w = eng::World::current();
    if (!w) return;
    puzzleParent = w->find("Content");
    eng::SceneObject* view = w->find("Scroll View");
    scrollRect = view ? view->getComponent<eng::ScrollRect>() : nullptr;
    // puzzleParent is already set here, so with only the scroll view missing the theme buttons
    // still get bound.
    if (!puzzleParent || !view) {
        eng::Log::warning(m_subSceneName + ": no \"Content\" or \"Scroll View\"; the strip plays no scroll sounds");
        return;
    }
    auto* trigger = view->addComponent<eng::EventTrigger>();
    trigger->add(eng::UiEventType::BeginDrag, [this](eng::PointerEventData&) { BeginDrag(); });
    trigger->add(eng::UiEventType::Drag, [this](eng::PointerEventData&) { Drag(); });
    trigger->add(eng::UiEventType::EndDrag, [this](eng::PointerEventData&) { dragSoundState = true; });
}

void SubScene::BindButtons() {
    if (puzzleParent)
        for (auto* b : puzzleParent->getComponentsInChildren<SubSceneButton>(true)) {
            auto* button = b->object()->getComponent<eng::Button>();
            if (!button) continue;
            // The handler holds its own copy, so a later change to b->value does not reach it.
            std::string value = b->value;
            button->onClick.add([this, value] { Choose(value); });
        }
    if (homeButton) homeButton->onClick.add([this] { DoHome(); });
    if (backButton) backButton->onClick.add([this] { DoBack(); });
}

void SubScene::BeginDrag() {
    if (puzzleParent) oldParantPositionX = puzzleParent->localPosition().x;
}

void SubScene::Drag() {
    if (!puzzleParent) return;
    // The distance is measured from the x taken at the drag's start: from 100, a strip now at 160
    // has moved 60, past the 50 units needed for scrollDownClip.
    ScrollSound::Drag(oldParantPositionX, puzzleParent->localPosition().x, dragSoundState, scrollDownClip,
                      scrollUpClip);
}

void SubScene::EndDrag() { dragSoundState = true; }

void SubScene::Leave(const std::string& scene) {
    KVSoundManager::Instance()->PlaySound(moverClip, 1.0f);
    eng::SceneManager::loadScene(scene);
}

void SubScene::DoHome() { Leave("MainScene"); }

void SubScene::DoBack() { Leave("MainScene"); }

bool SubScene::ParseIndex(const std::string& value, int& out) {
    const char* b = value.data();
    const char* e = b + value.size();
    auto [p, ec] = std::from_chars(b, e, out);
    // The p == e test refuses trailing text: "12a" stores 12 in out but returns false, so out
    // counts only after true. A number too large for int, a leading plus sign or a leading space
    // fails as well.
    if (ec == std::errc() && p == e && !value.empty()) return true;
    eng::Log::warning("Theme button value \"" + value + "\" is not a whole number; the press is ignored");
    return false;
}
